// The format probe: a plain reader on the path, the header alone or the whole file.
#include "FormatProbe.h"

#include "MidiReader.h"
#include "UnfinishedWrite.h"

namespace {

// Every probe reads through the 1024-byte window; the file is never loaded whole.
constexpr int kWindowed = MidiStream::ReadWindowed;
constexpr unsigned kTrackTag = 0x4D54726B;  // "MTrk"
constexpr int kTagSize = 4;

// The whole-file read, which also tells a file whose writing never finished.
class WholeFileReader : public MidiReader {
public:
    explicit WholeFileReader(const std::string& path) : MidiReader(path.c_str(), nullptr, kWindowed) {}

    bool ReadWhole()
    {
        return ReadFile() &&
               unfinished_.Find(position, FileSize(), [this](long long at) { return TrackTagAt(at); }).sign ==
                   UnfinishedWrite::kNone;
    }

    void OnTrackStart(int, unsigned length, int) override { unfinished_.OnTrackStart(length, position); }

private:
    bool TrackTagAt(long long offset)
    {
        if (offset < 0 || offset > FileSize() - kTagSize)
            return false;
        Seek(static_cast<int>(offset));
        return Read32() == kTrackTag;
    }

    UnfinishedWrite unfinished_;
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
