// The format probe: a plain reader on the path, the header alone or the whole file.
#include "FormatProbe.h"

#include <vector>

#include "MidiReader.h"

namespace {

// Every probe reads through the 1024-byte window; the file is never loaded whole.
constexpr int kWindowed = MidiStream::ReadWindowed;
constexpr unsigned kTrackTag = 0x4D54726B;  // "MTrk"
constexpr int kTagSize = 4;

// The whole-file read, which also tells a file whose writing never finished: the writer fills in
// the track count and each track's length only at the end, so a cut-off write reads cleanly as
// fewer (or emptier) tracks than it holds.
class WholeFileReader : public MidiReader {
public:
    explicit WholeFileReader(const std::string& path) : MidiReader(path.c_str(), nullptr, kWindowed) {}

    bool ReadWhole() { return ReadFile() && !LooksUnfinished(); }

    void OnTrackStart(int, unsigned length, int) override
    {
        if (length == 0)
            emptyTracks_.push_back(position);
    }

private:
    // A track chunk right after the last counted one: the count was never filled in. An empty
    // track followed by bytes that start no chunk: its length was never filled in.
    bool LooksUnfinished()
    {
        if (TrackTagAt(position))
            return true;
        for (const int after : emptyTracks_)
            if (after < FileSize() && !TrackTagAt(after))
                return true;
        return false;
    }
    bool TrackTagAt(int offset)
    {
        if (offset < 0 || offset > FileSize() - kTagSize)
            return false;
        Seek(offset);
        return Read32() == kTrackTag;
    }

    std::vector<int> emptyTracks_;  // where each track of length 0 ends
};

}  // namespace

int ProbeFormat(std::string path, bool checkFormat)
{
    WholeFileReader reader(path);
    if (!reader.File() || !reader.ReadHeader())
        return kNotMidi;
    const int format = reader.format;
    if (checkFormat && !reader.ReadWhole())
        return kFormatError;
    return format;
}

bool IsReadable(const std::string& path)
{
    return WholeFileReader(path).ReadWhole();
}

int ProbeTrackCount(const std::string& path)
{
    MidiReader reader(path.c_str(), nullptr, kWindowed);
    if (!reader.File() || !reader.ReadHeader())
        return 0;
    return reader.trackCount;
}
