// The format probe: a plain reader on the path, the header alone or the whole file.
#include "app/model/FormatProbe.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/model/UnfinishedWrite.h"
#include "engine/DirectCallbacks.h"
#include "engine/MidiBytes.h"

namespace {

// Every probe reads through the 1024-byte window; the file is never loaded whole.
constexpr int kWindowed = MidiStream::ReadWindowed;

// The whole-file read, which also tells a file whose writing never finished. Self is the final
// reader class, whose callbacks the track loop calls directly.
template <class Self> class WholeFileReader : public DirectCallbacks<Self> {
public:
    explicit WholeFileReader(const std::string& path) : DirectCallbacks<Self>(path.c_str(), nullptr, kWindowed) {}

    bool ReadWhole()
    {
        return this->ReadFile() &&
               m_unfinished.Find(this->position, this->FileSize(), [this](long long at) { return TrackTagAt(at); })
                       .sign == UnfinishedWrite::kNone;
    }

    void OnTrackStart(int, unsigned length, int) override { m_unfinished.OnTrackStart(length, this->position); }

private:
    bool TrackTagAt(long long offset)
    {
        if (offset < 0 || offset > this->FileSize() - MidiBytes::kTagSize)
            return false;
        this->Seek(static_cast<int>(offset));
        return this->Read32() == MidiBytes::kTrackTag;
    }

    UnfinishedWrite m_unfinished;
};

// The whole-file read alone: the full check of the format.
class CheckingReader final : public WholeFileReader<CheckingReader> {
public:
    using WholeFileReader::WholeFileReader;
};

// The whole-file read with the tracks counted, the time of their ends, and the first error kept
// rather than printed, for the list's details of a file read in full.
class DetailsReader final : public WholeFileReader<DetailsReader> {
public:
    explicit DetailsReader(const std::string& path) : WholeFileReader(path) {}

    // Why the whole file does not read; empty when it does.
    std::string ReadWholeFailure()
    {
        if (ReadWhole())
            return std::string();
        if (!firstError.empty())
            return firstError;
        return abort ? "the file ends before its last track" : "the file was never written to its end";
    }

    void Error(const char* message) override
    {
        if (!firstError.empty())
            return;
        char offset[32];
        std::snprintf(offset, sizeof offset, " at offset 0x%04X", static_cast<unsigned>(eventStart));
        firstError = message + std::string(offset);
    }
    void Warning(const char*) override {}

    void OnTrackStart(int track, unsigned length, int channel) override
    {
        WholeFileReader::OnTrackStart(track, length, channel);
        ++tracksRead;
        ticks = 0;
        if (format == kFormat2)
            tempos.clear();
    }
    void OnDeltaTime(unsigned delta) override { ticks += delta; }
    void OnTempo(unsigned microsecondsPerQuarter) override { tempos.emplace_back(ticks, microsecondsPerQuarter); }
    void OnTrackEnd(int) override
    {
        // The songs of a format 2 file play one after another, each with its own tempo; the
        // tracks of the other formats play together under one tempo map.
        if (format == kFormat2)
            seconds += Seconds(ticks);
        else
            endTicks = std::max(endTicks, ticks);
    }

    double TotalSeconds() { return format == kFormat2 ? seconds : Seconds(endTicks); }

    int tracksRead = 0;
    std::string firstError;

private:
    double Seconds(unsigned long long until)
    {
        const unsigned unit = static_cast<unsigned>(division) & 0xFFFF;
        if (unit & MidiBytes::kSmpteDivision) {
            const int framesPerSecond = -static_cast<signed char>(unit >> 8);
            const double ticksPerSecond = framesPerSecond * static_cast<double>(unit & 0xFF);
            return ticksPerSecond > 0 ? until / ticksPerSecond : 0;
        }
        if (unit == 0)
            return 0;
        // Tempo changes of several tracks arrive track by track; in time order they make the map.
        std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        double total = 0;
        unsigned long long at = 0;
        unsigned tempo = kDefaultTempo;
        for (const auto& [tick, next] : tempos) {
            if (tick >= until)
                break;
            total += static_cast<double>(tick - at) * tempo / unit;
            at = tick;
            tempo = next;
        }
        total += static_cast<double>(until - at) * tempo / unit;
        return total / 1e6;
    }

    unsigned long long ticks = 0;
    unsigned long long endTicks = 0;
    double seconds = 0;
    std::vector<std::pair<unsigned long long, unsigned>> tempos;
};

}  // namespace

int ProbeFormat(std::string path, bool checkFormat)
{
    CheckingReader reader(path);
    if (!reader.File() || !reader.ReadHeader())
        return kNotMidi;
    const int format = reader.format;
    if (checkFormat && !reader.ReadWhole())
        return kFormatError;
    return format;
}

ProbeDetails ProbeFile(const std::string& path, bool checkFormat)
{
    ProbeDetails details;
    DetailsReader reader(path);
    if (!reader.File())
        return details;
    details.bytes = reader.FileSize();
    if (!reader.ReadHeader())
        return details;
    details.code = reader.format;
    if (!checkFormat)
        return details;
    details.readError = reader.ReadWholeFailure();
    if (!details.readError.empty()) {
        details.code = kFormatError;
        return details;
    }
    details.tracks = reader.tracksRead;
    details.seconds = reader.TotalSeconds();
    return details;
}

std::string ReadFailure(const std::string& path)
{
    DetailsReader reader(path);
    if (!reader.File())
        return "the file cannot be opened";
    return reader.ReadWholeFailure();
}

bool IsReadable(const std::string& path)
{
    return CheckingReader(path).ReadWhole();
}

int ProbeTrackCount(const std::string& path)
{
    MidiReader reader(path.c_str(), nullptr, kWindowed);
    if (!reader.File() || !reader.ReadHeader())
        return 0;
    return reader.trackCount;
}
