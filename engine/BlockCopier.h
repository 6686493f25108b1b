// BlockCopier: the base of a final copier class that leaves every channel message to MidiCopier.
// Its track loop copies a run of common events as one block of bytes wherever the writer would
// write them again exactly as the source holds them, which is so for most of a file this engine
// wrote. Any other event is copied as MidiCopier copies it, so the output is the same byte for byte.
//
//     class SongCopier final : public BlockCopier<SongCopier> {
//     public:
//         using BlockCopier::BlockCopier;
//         void OnHeader(int format, int trackCount, int division) override;
//     };
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/MidiBytes.h"
#include "engine/MidiCopier.h"
#include "engine/MidiReaderDispatch.h"
#include "engine/MidiWriter.h"
#include "engine/OwnBytesRun.h"

template <class Self> class BlockCopier : public MidiCopier {
public:
    using MidiCopier::MidiCopier;

protected:
    QuickStep ReadQuickEvents(int trackEnd) final
    {
        static_assert(std::is_final<Self>::value, "a BlockCopier class must be final");
        static_assert(LeavesChannelMessagesToCopier(),
                      "a block copy skips the channel callbacks, so a BlockCopier class may not override them");
        Self& self = static_cast<Self&>(*this);
        // Each event's delta must reach the writer alone for its bytes to stay as they are.
        if (!writer || writer->pendingDelta != 0)
            return ReadQuickEventsOf(self, trackEnd);
        return CopyQuickEvents(self, trackEnd);
    }

private:
    // True for a callback that Self takes from MidiCopier or MidiReader.
    template <class Owner, class Result, class... Arguments>
    static constexpr bool FromCopier(Result (Owner::*)(Arguments...))
    {
        return std::is_base_of<Owner, MidiCopier>::value;
    }
    static constexpr bool LeavesChannelMessagesToCopier()
    {
        return FromCopier(&Self::OnDeltaTime) && FromCopier(&Self::OnNoteOff) && FromCopier(&Self::OnNoteOn) &&
               FromCopier(&Self::OnPolyPressure) && FromCopier(&Self::OnController) &&
               FromCopier(&Self::OnProgramChange) && FromCopier(&Self::OnChannelPressure) &&
               FromCopier(&Self::OnPitchBend) && FromCopier(&Self::OnBankSelect) && FromCopier(&Self::OnModulation) &&
               FromCopier(&Self::OnBreath) && FromCopier(&Self::OnFootController) &&
               FromCopier(&Self::OnPortamentoTime) && FromCopier(&Self::OnDataEntry) && FromCopier(&Self::OnVolume) &&
               FromCopier(&Self::OnPan) && FromCopier(&Self::OnExpression) && FromCopier(&Self::OnBankSelectLsb) &&
               FromCopier(&Self::OnSustain) && FromCopier(&Self::OnReverb) && FromCopier(&Self::OnChorus) &&
               FromCopier(&Self::OnDataIncrement) && FromCopier(&Self::OnDataDecrement) && FromCopier(&Self::OnRpnLsb);
    }

    static constexpr unsigned kAllChannels = (1u << kChannels) - 1;
    // The channels whose events keep their channel.
    unsigned UnmappedChannels() const
    {
        unsigned channels = 0;
        for (int channel = 0; channel < kChannels; ++channel)
            channels |= unsigned{channelMap[channel] == channel} << channel;
        return channels;
    }

    // The quick loop's events, as ReadQuickEventsOf takes them, with the writer's choices worked out
    // for each: while they give the source's own bytes, the event joins the block; else the block is
    // written and the event copied through its callbacks. MidiCopier's channel callbacks touch only
    // the writer, so nothing they do can move the reader. Where it can, the loop first takes a run of
    // events with TakeOwnBytes, which checks only what can differ there, into the block.
    QuickStep CopyQuickEvents(Self& self, int trackEnd)
    {
        using namespace MidiBytes;
        const QuickRun run = StartQuickRun(trackEnd);
        if (run.stop < 0)
            return QuickStep::Declined;
        const unsigned unmapped = UnmappedChannels();
        const bool shortensNotes = MidiWriter::UseRunningStatus;
        // Own-bytes runs check only what can differ in a copy that keeps every channel, with running
        // status on.
        const bool ownRuns = shortensNotes && unmapped == kAllChannels;
        int at = position;
        int running = runningStatus;
        int written = writer->runningStatus;
        int blockStart = at;
        uint32_t blockTicks = 0;
        // The reader's state after the last event, stored once at the end.
        unsigned lastSize = varLenSize;
        int lastEventAt = eventStart;
        QuickStep step = QuickStep::Declined;
        for (;;) {
            if (ownRuns && written == running && IsChannelStatus(running)) {
                const OwnBytesRun own = TakeOwnBytes(run.Bytes(at), run.Bytes(run.stop), running);
                if (own.lastEvent) {
                    at += static_cast<int>(own.end - run.Bytes(at));
                    lastSize = 1;
                    lastEventAt = at - static_cast<int>(own.end - own.lastEvent);
                    blockTicks += own.ticks;
                    running = own.status;
                    written = running;
                }
            }
            if (at >= run.stop) {
                if (at >= trackEnd)
                    step = QuickStep::Finished;
                break;
            }
            const unsigned char* bytes = run.Bytes(at);
            const QuickEvent e = DecodeQuickEvent(bytes, running);
            if (!e.common)
                break;
            const int status = e.status;
            const unsigned data0 = e.data0;
            const unsigned data1 = e.data1;
            // May start a pitch-bend-range sequence, which the general loop reads ahead for and gives
            // to OnPitchBendRange, a callback Self may take.
            if (IsRpnMsbOfItsOwn(status, data0, run.flags))
                break;

            // The writer's status (StatusToWrite, with no branch); a note status equal to the last one
            // is left out.
            int channel = status & kChannelMask;
            int writtenStatus = MidiWriter::StatusToWrite(status, static_cast<int>(data1), written);
            bool leftOut = shortensNotes & (writtenStatus == written) & (writtenStatus <= (kNoteOn | kChannelMask));
            bool asInSource = (writtenStatus == status) & (leftOut == (e.statusBytes == 0)) & (bytes[0] != kStatusBit) &
                              ((unmapped >> channel) & 1);

            int eventAt = at + static_cast<int>(e.deltaSize);
            int next = eventAt + e.statusBytes + static_cast<int>(e.dataCount);
            lastSize = e.deltaSize;
            lastEventAt = eventAt;
            running = status;
            if (asInSource) {
                blockTicks += e.delta;
                written = status;  // the same as writtenStatus, without waiting for it
            } else {
                WriteBlock(blockStart, at, blockTicks, written);
                varLenSize = e.deltaSize;
                eventStart = eventAt;
                runningStatus = status;
                position = eventAt;
                self.OnDeltaTime(e.delta);
                position = next;
                DispatchTo(self, status, data0, data1);
                written = writer->runningStatus;
                blockStart = next;
                blockTicks = 0;
                // A dropped event left its delta pending, which the next event's bytes would carry.
                if (writer->pendingDelta != 0) {
                    at = next;
                    step = QuickStep::Moved;
                    break;
                }
            }
            at = next;
        }
        WriteBlock(blockStart, at, blockTicks, written);
        varLenSize = lastSize;
        eventStart = lastEventAt;
        runningStatus = running;
        position = at;
        return step;
    }

    // The source bytes [start, end) of the window, events whose last status the writer takes as its own.
    void WriteBlock(int start, int end, uint32_t ticks, int lastStatus)
    {
        if (start == end)
            return;
        writer->WriteBytes(static_cast<unsigned>(end - start), buffer + (start - windowOffset));
        writer->trackTime += ticks;
        writer->runningStatus = lastStatus;
    }
};
