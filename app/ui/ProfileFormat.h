// The profile's file format: an INI file as the classic profile functions write it, sections and
// keys in plain words ("[Recent File List]"), where QSettings' own INI format would escape them.
#pragma once

#include <QSettings>

// The format, registered with QSettings on first use.
QSettings::Format ProfileFormat();
