// MidiReader: placeholder bodies so the library links while the reading operations are written.
#include "MidiReader.h"

// These bodies define the same members as the working reader, so a program can link only one of
// the two sets.
MidiReader::MidiReader(const char* path, FILE* file, int mode) : MidiStream(nullptr, nullptr, mode)
{
    MidiReader::Open(path, file, mode);
}
// The file really is opened, so a true result says nothing about whether it can be read as MIDI.
bool MidiReader::Open(const char* path, FILE* file, int mode) { return MidiStream::Open(path, file, mode); }
void MidiReader::Close() { MidiStream::Close(); }
void MidiReader::Error(const char* message) { MidiStream::Error(message); }
void MidiReader::Warning(const char* message) { MidiStream::Warning(message); }
// Fails without calling Error or any callback, so a caller learns of it only from the result.
bool MidiReader::ReadFile() { return false; }
bool MidiReader::ReadHeader() { return false; }
bool MidiReader::ReadTrack(int) { return false; }
int MidiReader::ReadEvent(int) { return 0; }
// Works in full, as it needs nothing but the base class's window.
const unsigned char* MidiReader::Peek(unsigned count) { return Window(position, count); }
unsigned MidiReader::Read16() { return 0; }
unsigned MidiReader::Read24() { return 0; }
unsigned MidiReader::Read32() { return 0; }
bool MidiReader::Skip(int) { return false; }
int MidiReader::FindHeader() { return -1; }
unsigned MidiReader::ReadSysexLength(unsigned) { return 0; }
int MidiReader::ScanTrackChannel(unsigned) { return -1; }
bool MidiReader::MatchSysex(const unsigned char*, const unsigned char*, unsigned) { return false; }
const unsigned char* MidiReader::GetOutsideWindow(unsigned) { return nullptr; }
unsigned MidiReader::ReadVarLenByBytes() { return 0; }
