// trakmerg's run state: the tables, the owned readers and writer, and their release.
#include "converters/trakmerg/TrackMergeState.h"

#include <new>

#include "converters/trakmerg/TrackMergeReader.h"
#include "converters/trakmerg/TrackMergeScanner.h"
#include "engine/MidiWriter.h"

std::array<ChannelState, MidiBytes::kChannels> channelStates;
std::array<uint64_t, MidiBytes::kChannels> channelChanges;
TrackMergeState mergeState;

// Constructor and destructor are defined here because destroying the unique_ptr members needs the
// complete writer, reader and scanner types, which the header only forward-declares.
TrackMergeState::TrackMergeState() = default;
TrackMergeState::~TrackMergeState() = default;

bool TrackMergeState::CreateTables(int count)
{
    try {
        trackEnd.assign(count, 0);
        trackPos.assign(count, 0);
        trackTime.assign(count, 0);
        // A resize alone would keep readers already in the vector; clearing first leaves every
        // slot null.
        trackReaders.clear();
        trackReaders.resize(count);
    } catch (const std::bad_alloc&) {
        // trackCount still holds its earlier value here, though some tables may already have the
        // new size.
        return false;
    }
    trackCount = count;
    return true;
}

void TrackMergeState::Release()
{
    writer.reset();
    trackReaders.clear();
    trackEnd.clear();
    trackPos.clear();
    trackTime.clear();
    trackCount = 0;
    scanner.reset();
}

void TrackMergeState::Reset()
{
    Release();
    quiet = false;
    exact = false;
    bytesDone = 0;
    bytesTotal = 0;
    // Has to follow Release, since destroying the writer there can set this flag again.
    writeFailed = false;
    for (ChannelState& state : channelStates) {
        state.Clear();
    }
    channelChanges.fill(0);
}
