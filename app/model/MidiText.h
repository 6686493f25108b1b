// MidiText: the bytes of a MIDI text event as UTF-8. Files do not say how their texts are encoded:
// valid UTF-8 is taken as it is, and every other byte as the Latin-1 character of that value, so
// nothing is lost and older files (mostly Latin-1) read as they were meant.
#pragma once

#include <string>

std::string MidiTextToUtf8(const std::string& bytes);
