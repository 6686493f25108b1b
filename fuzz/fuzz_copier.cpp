// Fuzz target: a fuzzed file copied by the copier into a writer, decoded and raw, and the copy of a
// source that reads to its end read back to its end too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/MidiCopier.h"
#include "engine/MidiWriter.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

File TemporaryFile()
{
    return File(std::tmpfile(), &std::fclose);
}

// Reports of damaged input only slow the fuzzer down.
template <typename Base> class Quiet : public Base {
public:
    using Base::Base;
    void Error(const char*) override {}
    void Warning(const char*) override {}
};

class FlagCopier : public MidiCopier {
public:
    FlagCopier(FILE* source, unsigned readerFlags) : MidiCopier(nullptr, source) { flags = readerFlags; }
};

// Every event undecoded, so the writer's raw and file-range paths are driven as well.
constexpr unsigned kEverythingRaw = GenericSysex | RawNotes | RawPolyPressure | RawControllers | RawProgramChange |
                                    RawChannelPressure | RawPitchBend | RawSystem;

bool Copy(FILE* source, unsigned flags, FILE* destination)
{
    Quiet<FlagCopier> copier(source, flags);
    Quiet<MidiWriter> writer(nullptr);
    writer.Open(nullptr, destination, MidiStream::WriteFile);
    copier.SetWriter(&writer);
    return copier.ReadFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    File source = TemporaryFile();
    if (!source || std::fwrite(data, 1, size, source.get()) != size)
        return 0;

    File raw = TemporaryFile();
    if (raw)
        Copy(source.get(), kEverythingRaw, raw.get());

    File copy = TemporaryFile();
    if (copy && Copy(source.get(), 0, copy.get())) {
        Quiet<MidiReader> reader(nullptr, copy.get(), MidiStream::ReadWindowed);
        if (!reader.ReadFile()) {
            std::fprintf(stderr, "the copy of a readable file does not read\n");
            std::abort();
        }
    }
    return 0;
}
