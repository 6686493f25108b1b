// General MIDI names: the 128 melodic instruments, the percussion channel, key signatures.
#pragma once

#include <string>

constexpr int kPercussionChannel = 9;  // channel 10 as shown

// The General MIDI level 1 instrument of program 0 to 127; "" outside that range.
const char* GeneralMidiInstrument(int program);

// What a program change selects on channel (0 to 15): the instrument, or on the percussion
// channel the drum kit ("percussion kit 1" for program 0).
std::string ProgramName(int channel, int program);

// "Eb major", "C# minor": sharps (positive) or flats (negative) -7 to 7, minor 0 or 1.
std::string KeySignatureName(int sharpsOrFlats, int minor);
