// The format probe: a plain reader on the path, the header alone or the whole file.
#include "FormatProbe.h"

#include "MidiReader.h"

namespace {

// Every probe reads through the 1024-byte window; the file is never loaded whole.
constexpr int kWindowed = MidiStream::ReadWindowed;

}  // namespace

int ProbeFormat(std::string path, bool checkFormat)
{
    MidiReader reader(path.c_str(), nullptr, kWindowed);
    if (!reader.File() || !reader.ReadHeader())
        return kNotMidi;
    const int format = reader.format;
    if (checkFormat && !reader.ReadFile())
        return kFormatError;
    return format;
}

bool IsReadable(const std::string& path)
{
    MidiReader reader(path.c_str(), nullptr, kWindowed);
    return reader.ReadFile();
}

int ProbeTrackCount(const std::string& path)
{
    MidiReader reader(path.c_str(), nullptr, kWindowed);
    if (!reader.File() || !reader.ReadHeader())
        return 0;
    return reader.trackCount;
}
