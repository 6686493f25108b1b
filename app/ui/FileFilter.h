// File dialog filters: from the resource form "name|pattern|...||" to QFileDialog's form.
#pragma once

#include <QString>

// "Midi Files (*.mid)|*.mid|All Files (*.*)|*.*||" gives "Midi Files (*.mid);;All Files (*)".
// The patterns come from the pattern fields; "*.*" means every file.
QString QtFileFilter(const QString& resourceFilter);
