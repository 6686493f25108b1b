// MidiReader: the quick loop over a track's common events and the delivery of a decoded channel
// message, as templates on the class whose callbacks they call. MidiReader itself instantiates them
// with virtual calls; DirectCallbacks instantiates them for a final class, whose calls are direct.
// TakeQuickEvents is the quick loop of a final class that writes the common events itself.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/MidiBytes.h"
#include "engine/MidiReader.h"

// The common iterations of the track loop, one after another: a short delta and a decoded channel
// message with sound data bytes, both inside the window, while the percentage stays. The reader's
// state is kept in registers: each callback may move it, so after each one the members are compared
// with the registers (a branch the processor predicts), and any change ends the run (Moved). After
// a callback that inlines and leaves the reader alone, the compiler folds those comparisons away.
// Each event is decoded before its delta's callback; should that callback move the reader, the event
// is read again the general way.
// Each run decodes in the way its pick gives (see StatusPick).
template <class Self> MidiReader::QuickStep MidiReader::ReadQuickEventsOf(Self& self, int trackEnd)
{
    const QuickRun run = StartQuickRun(trackEnd);
    if (run.stop < 0 || trackStop)
        return QuickStep::Declined;
    switch (NextPick(run)) {
    case StatusPick::Given:
        return ReadQuickEventsAs<StatusPick::Given>(self, trackEnd);
    case StatusPick::Running:
        return ReadQuickEventsAs<StatusPick::Running>(self, trackEnd);
    default:
        return ReadQuickEventsAs<StatusPick::Read>(self, trackEnd);
    }
}

template <MidiReader::StatusPick pick, class Self>
MidiReader::QuickStep MidiReader::ReadQuickEventsAs(Self& self, int trackEnd)
{
    // Made and tested here, not passed: then the compiler sees that no callback can reach the run,
    // and that what the test tells holds (trackStop is false, as the track loop checks, and the
    // percentage is reported), which lets it drop the checks after callbacks that change nothing.
    const QuickRun run = StartQuickRun(trackEnd);
    if (run.stop < 0 || trackStop)
        return QuickStep::Declined;
    const QuickPlace place{run, trackEnd, progressLow};
    int at = position;
    QuickStep step = QuickStep::Declined;
    for (;;) {
        if (at >= run.stop)
            return at >= trackEnd ? QuickStep::Finished : QuickStep::Declined;
        // From the member, not carried over: then the compiler sees it unchanged by callbacks that
        // do not write it.
        const int running = runningStatus;
        const unsigned char* bytes = run.Bytes(at);
        // The usual form has a way of its own, in which its size is a constant.
        bool more = HasUsualForm<pick>(bytes, running)
                        ? DeliverQuickEvent(self, UsualEvent<pick>(bytes, running), running, place, at, step)
                        : DeliverQuickEvent(self, DecodeQuickEventByDelta(bytes, running), running, place, at, step);
        if (!more)
            return step;
    }
}

template <class Self>
[[gnu::always_inline]] inline bool MidiReader::DeliverQuickEvent(Self& self, const QuickEvent& e, int running,
                                                                 const QuickPlace& place, int& at, QuickStep& step)
{
    const QuickRun& run = place.run;
    step = QuickStep::Declined;
    if (!e.common)
        return false;
    // RPN MSB may read on for a pitch-bend range: the general way takes it, so that the run calls
    // nothing but the callbacks, and those the compiler sees leave the checks below to fold away.
    if (IsRpnMsbOfItsOwn(e.status, e.data0, run.flags))
        return false;

    int eventAt = at + static_cast<int>(e.deltaSize);
    varLenSize = e.deltaSize;
    position = eventAt;
    self.OnDeltaTime(e.delta);
    step = QuickStep::Failed;
    if (abort)
        return false;
    if (Moved(eventAt, running, run)) {
        if (ReadEvent(place.trackEnd) <= 0) {
            trackStop = false;
            return false;
        }
        step = abort ? QuickStep::Failed : QuickStep::Moved;
        return false;
    }
    eventStart = eventAt;
    at = eventAt + e.statusBytes + static_cast<int>(e.dataCount);
    position = at;
    runningStatus = e.status;
    DispatchTo(self, e.status, e.data0, e.data1);
    if (abort)
        return false;
    step = QuickStep::Moved;
    return !(trackStop || progress != progressPercent || progressLow != place.low || Moved(at, e.status, run));
}

template <class Take> MidiReader::QuickStep MidiReader::TakeQuickEvents(int trackEnd, Take take)
{
    const QuickRun run = StartQuickRun(trackEnd);
    if (run.stop < 0)
        return QuickStep::Declined;
    int at = position;
    int running = runningStatus;
    // The reader's state after the last event taken.
    unsigned lastSize = varLenSize;
    int lastEventAt = eventStart;
    while (at < run.stop) {
        const QuickEvent e = DecodeQuickEvent(run.Bytes(at), running);
        if (!e.common || IsRpnMsbOfItsOwn(e.status, e.data0, run.flags) || !take(e))
            break;
        lastSize = e.deltaSize;
        lastEventAt = at + static_cast<int>(e.deltaSize);
        running = e.status;
        at = lastEventAt + e.statusBytes + static_cast<int>(e.dataCount);
    }
    varLenSize = lastSize;
    eventStart = lastEventAt;
    runningStatus = running;
    position = at;
    return at >= trackEnd ? QuickStep::Finished : QuickStep::Declined;
}

inline bool MidiReader::IsRpnMsbOfItsOwn(int status, unsigned data0, unsigned readerFlags)
{
    using namespace MidiBytes;
    // The kind and the controller in one comparison: a controller kind alone would be a branch that
    // the random mix of kinds defeats.
    constexpr unsigned kRpnMsbPair = unsigned{kController} << 8 | kCcRpnMsb;
    bool rpnMsb = (static_cast<unsigned>(status & kMessageMask) << 8 | data0) == kRpnMsbPair;
    return rpnMsb && !(readerFlags & GenericControllers);
}

// A decoded channel message to its callback; data1 is 0 for one-byte messages. Always inline: in
// the quick loop of a final class the callbacks then inline too, and the loop keeps its registers.
template <class Self>
[[gnu::always_inline]] inline void MidiReader::DispatchTo(Self& self, int status, unsigned data0, unsigned data1)
{
    using namespace MidiBytes;
    int channel = status & kChannelMask;
    int first = static_cast<int>(data0);
    int second = static_cast<int>(data1);
    switch (status & kMessageMask) {
    case kNoteOff:
        return self.OnNoteOff(channel, first, second);
    case kNoteOn:
        if (second == 0)
            return self.OnNoteOff(channel, first, second);
        return self.OnNoteOn(channel, first, second);
    case kPolyPressure:
        return self.OnPolyPressure(channel, first, second);
    case kController:
        if (flags & GenericControllers)
            return self.OnController(channel, first, second);
        return DeliverControllerTo(self, channel, first, second);
    case kProgramChange:
        return self.OnProgramChange(channel, first);
    case kChannelPressure:
        return self.OnChannelPressure(channel, first);
    default:
        return self.OnPitchBend(channel, second * 128 + first);
    }
}

// True when Self is final and takes its callback from MidiReader, whose default only passes the
// controller on to OnController: then the controller goes there at once, with no call in between
// that the compiler cannot see through (which would make a quick run reload the reader's state).
template <class Self, class Owner> constexpr bool TakesDefaultOf(void (Owner::*)(int, int))
{
    return std::is_final<Self>::value && std::is_same<Owner, MidiReader>::value;
}

// A controller to its own callback where it has one, else to OnController. RPN MSB of its own does
// not come here (see IsRpnMsbOfItsOwn).
template <class Self>
[[gnu::always_inline]] inline void MidiReader::DeliverControllerTo(Self& self, int channel, int controller, int value)
{
    using namespace MidiBytes;
    switch (controller) {
    case kCcBankSelect:
        return TakesDefaultOf<Self>(&Self::OnBankSelect) ? self.OnController(channel, controller, value)
                                                         : self.OnBankSelect(channel, value);
    case kCcModulation:
        return TakesDefaultOf<Self>(&Self::OnModulation) ? self.OnController(channel, controller, value)
                                                         : self.OnModulation(channel, value);
    case kCcBreath:
        return TakesDefaultOf<Self>(&Self::OnBreath) ? self.OnController(channel, controller, value)
                                                     : self.OnBreath(channel, value);
    case kCcFootController:
        return TakesDefaultOf<Self>(&Self::OnFootController) ? self.OnController(channel, controller, value)
                                                             : self.OnFootController(channel, value);
    case kCcPortamentoTime:
        return TakesDefaultOf<Self>(&Self::OnPortamentoTime) ? self.OnController(channel, controller, value)
                                                             : self.OnPortamentoTime(channel, value);
    case kCcDataEntry:
        return TakesDefaultOf<Self>(&Self::OnDataEntry) ? self.OnController(channel, controller, value)
                                                        : self.OnDataEntry(channel, value);
    case kCcVolume:
        return TakesDefaultOf<Self>(&Self::OnVolume) ? self.OnController(channel, controller, value)
                                                     : self.OnVolume(channel, value);
    case kCcPan:
        return TakesDefaultOf<Self>(&Self::OnPan) ? self.OnController(channel, controller, value)
                                                  : self.OnPan(channel, value);
    case kCcExpression:
        return TakesDefaultOf<Self>(&Self::OnExpression) ? self.OnController(channel, controller, value)
                                                         : self.OnExpression(channel, value);
    case kCcBankSelectLsb:
        return TakesDefaultOf<Self>(&Self::OnBankSelectLsb) ? self.OnController(channel, controller, value)
                                                            : self.OnBankSelectLsb(channel, value);
    case kCcSustain:
        return TakesDefaultOf<Self>(&Self::OnSustain) ? self.OnController(channel, controller, value)
                                                      : self.OnSustain(channel, value);
    case kCcReverb:
        return TakesDefaultOf<Self>(&Self::OnReverb) ? self.OnController(channel, controller, value)
                                                     : self.OnReverb(channel, value);
    case kCcChorus:
        return TakesDefaultOf<Self>(&Self::OnChorus) ? self.OnController(channel, controller, value)
                                                     : self.OnChorus(channel, value);
    case kCcDataIncrement:
        return TakesDefaultOf<Self>(&Self::OnDataIncrement) ? self.OnController(channel, controller, value)
                                                            : self.OnDataIncrement(channel, value);
    case kCcDataDecrement:
        return TakesDefaultOf<Self>(&Self::OnDataDecrement) ? self.OnController(channel, controller, value)
                                                            : self.OnDataDecrement(channel, value);
    case kCcRpnLsb:
        return TakesDefaultOf<Self>(&Self::OnRpnLsb) ? self.OnController(channel, controller, value)
                                                     : self.OnRpnLsb(channel, value);
    default:
        return self.OnController(channel, controller, value);
    }
}
