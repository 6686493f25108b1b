// Format probe: whether a path holds a Standard MIDI File, and of which format.
#pragma once

#include <string>

// Format codes. A list stores them in one unsigned byte, so every stored value from 3 up means
// "error" (a stored kNotMidi reads back as kFormatError).
constexpr int kFormat0 = 0;
constexpr int kFormat1 = 1;
constexpr int kFormat2 = 2;
constexpr int kFormatError = 255;  // the header is valid, the full read failed
constexpr int kNotMidi = -1;       // cannot be opened for reading, or no valid header

// The format code of the file at path. Only with checkFormat on is the whole file read.
int ProbeFormat(std::string path, bool checkFormat);

// True when the whole file (header and every track) reads without error.
bool IsReadable(const std::string& path);

// What one probe found out about a file, for the list's columns and tooltips.
struct ProbeDetails {
    int code = kNotMidi;    // as ProbeFormat gives it
    long long bytes = -1;   // the file's size; -1 when it cannot be opened
    int tracks = -1;        // the tracks read; -1 unless the whole file was read
    double seconds = -1;    // the playing time; -1 unless the whole file was read
    std::string readError;  // why the whole file could not be read ("" when it could or was not tried)
};

// ProbeFormat's answer with the details it meets on the way: the size always, and with
// checkFormat on the tracks and the playing time of a file read to its end, or the reader's
// message and offset for one that is not.
ProbeDetails ProbeFile(const std::string& path, bool checkFormat);

// The reader's words for why the whole file cannot be read; empty when it can.
std::string ReadFailure(const std::string& path);

// The number of tracks the header declares (for a format 2 file, its songs); 0 without a valid
// header.
int ProbeTrackCount(const std::string& path);
