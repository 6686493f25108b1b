// MidiReader: the default callbacks. Specific controllers forward to OnController, the pitch-bend
// range is given back as the controllers it was made of, a huge pause warns; the rest do nothing.
#include "engine/MidiReader.h"

#include "engine/MidiBytes.h"

using namespace MidiBytes;

namespace {
// These bodies run when a derived class leaves a callback alone. A controller arrives at its own
// callback first and, where that is not overridden, ends in OnController, so a listener can take
// one controller by itself or many in one place. OnPitchBendRange works one level higher: it calls
// the RPN, delta and data entry callbacks, and the controllers among them forward in turn.
const char kHugePause[] = "Unrealistic large pause found";
}

void MidiReader::OnHeader(int, int, int) {}
void MidiReader::OnTrackStart(int, unsigned, int) {}
void MidiReader::OnTrackEnd(int) {}
void MidiReader::OnDeltaTime(unsigned) {}
void MidiReader::OnLongEventInFile(int, FILE*, int, unsigned) {}
void MidiReader::OnRawEvent(int, unsigned, const unsigned char*) {}
void MidiReader::OnMetaInFile(int, FILE*, int, unsigned) {}
void MidiReader::OnMetaEvent(int, unsigned, const unsigned char*) {}
void MidiReader::OnTextEvent(int, unsigned, const char*, const unsigned char*) {}
void MidiReader::OnEndOfTrack() {}
void MidiReader::OnChannelPrefix(int) {}
void MidiReader::OnPortPrefix(int) {}
void MidiReader::OnSequenceNumber(int) {}
void MidiReader::OnSmpteOffset(int, int, int, int, int, int) {}
void MidiReader::OnTimeSignature(int, int, int, int) {}
void MidiReader::OnTempo(unsigned) {}
void MidiReader::OnKeySignature(int, int) {}
void MidiReader::OnProgramChange(int, int) {}
void MidiReader::OnController(int, int, int) {}

// An override of this or of any callback down to OnRpnMsb takes its controller away from
// OnController unless it forwards too. Keep these bodies to the bare forward: for a final class
// that inherits them, DeliverControllerTo skips all but OnRpnMsb and calls OnController directly,
// so anything added here would be lost there.
void MidiReader::OnBankSelect(int channel, int value)
{
    OnController(channel, kCcBankSelect, value);
}
void MidiReader::OnModulation(int channel, int value)
{
    OnController(channel, kCcModulation, value);
}
void MidiReader::OnBreath(int channel, int value)
{
    OnController(channel, kCcBreath, value);
}
void MidiReader::OnFootController(int channel, int value)
{
    OnController(channel, kCcFootController, value);
}
void MidiReader::OnPortamentoTime(int channel, int value)
{
    OnController(channel, kCcPortamentoTime, value);
}
void MidiReader::OnDataEntry(int channel, int value)
{
    OnController(channel, kCcDataEntry, value);
}
void MidiReader::OnVolume(int channel, int value)
{
    OnController(channel, kCcVolume, value);
}
void MidiReader::OnPan(int channel, int value)
{
    OnController(channel, kCcPan, value);
}
void MidiReader::OnExpression(int channel, int value)
{
    OnController(channel, kCcExpression, value);
}
void MidiReader::OnBankSelectLsb(int channel, int value)
{
    OnController(channel, kCcBankSelectLsb, value);
}
void MidiReader::OnSustain(int channel, int value)
{
    OnController(channel, kCcSustain, value);
}
void MidiReader::OnReverb(int channel, int value)
{
    OnController(channel, kCcReverb, value);
}
void MidiReader::OnChorus(int channel, int value)
{
    OnController(channel, kCcChorus, value);
}
void MidiReader::OnDataIncrement(int channel, int value)
{
    OnController(channel, kCcDataIncrement, value);
}
void MidiReader::OnDataDecrement(int channel, int value)
{
    OnController(channel, kCcDataDecrement, value);
}
void MidiReader::OnRpnLsb(int channel, int value)
{
    OnController(channel, kCcRpnLsb, value);
}
void MidiReader::OnRpnMsb(int channel, int value)
{
    OnController(channel, kCcRpnMsb, value);
}

// DeliverRpnMsb has by then consumed all three controllers, so they are replayed in file order: a
// range of 12 gives RPN MSB 0, RPN LSB 0 and data entry 12. The delta before the first one was
// already delivered.
void MidiReader::OnPitchBendRange(int channel, int semitones)
{
    OnRpnMsb(channel, 0);
    // Stands for the zero delta that DeliverRpnMsb checked and consumed, so that a listener still
    // gets one delta for each event.
    OnDeltaTime(0);
    OnRpnLsb(channel, 0);
    OnDeltaTime(0);
    OnDataEntry(channel, semitones);
}

void MidiReader::OnNoteOn(int, int, int) {}
// Also gets a note-on whose velocity is 0, since DispatchTo turns that into a note-off.
void MidiReader::OnNoteOff(int, int, int) {}
void MidiReader::OnPitchBend(int, int) {}
void MidiReader::OnPolyPressure(int, int, int) {}
void MidiReader::OnChannelPressure(int, int) {}
void MidiReader::OnSongPosition(int) {}
void MidiReader::OnSongSelect(int) {}
void MidiReader::OnTuneRequest() {}
void MidiReader::OnClock() {}
void MidiReader::OnStart() {}
void MidiReader::OnContinue() {}
void MidiReader::OnStop() {}
void MidiReader::OnActiveSensing() {}
void MidiReader::OnSysexInFile(FILE*, int, unsigned) {}
void MidiReader::OnSysex(unsigned, const unsigned char*) {}
void MidiReader::OnXgReset() {}
void MidiReader::OnGmReset() {}
void MidiReader::OnGsReset() {}
void MidiReader::OnGsExit() {}
void MidiReader::OnFileEnd() {}
// ReadTrackEvents sets trackStop after this returns, so the track ends whatever an override does
// here.
void MidiReader::OnHugeDelta(unsigned)
{
    Warning(kHugePause);
}
void MidiReader::OnProgress(int) {}
