// ReaderFlags: the delivery options of a MidiReader, combined as a mask in its flags field
// (0 = full decoding).
#pragma once

enum ReaderFlags : unsigned {
    GenericControllers = 0x001,  // every control change to OnController, no pitch-bend-range recognition
    SkipTrackEvents = 0x002,     // tracks are framed, their events not read
    GenericMeta = 0x004,         // meta events (but end of track) to OnMetaEvent / OnMetaInFile; tempo untouched
    GenericSysex = 0x008,        // no reset recognition: system exclusive to OnSysex (OnRawEvent with RawSystem)
    RawNotes = 0x010,            // note off / note on to OnRawEvent
    RawPolyPressure = 0x020,     // polyphonic key pressure to OnRawEvent
    RawControllers = 0x040,      // control change to OnRawEvent (before GenericControllers)
    RawProgramChange = 0x080,    // program change to OnRawEvent
    RawChannelPressure = 0x100,  // channel pressure to OnRawEvent
    RawPitchBend = 0x200,        // pitch bend to OnRawEvent
    RawSystem = 0x400,           // system messages and whole meta events raw; long ones to OnLongEventInFile
};

// Any of the flags that deliver channel messages undecoded.
inline constexpr unsigned kRawChannelMessages =
    RawNotes | RawPolyPressure | RawControllers | RawProgramChange | RawChannelPressure | RawPitchBend;
