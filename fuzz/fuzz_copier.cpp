// Fuzz target: a fuzzed file copied by the copier into a writer, decoded and raw, and the copy of a
// source that reads to its end read back to its end too. A block copy writes the very bytes of the
// event-by-event one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/BlockCopier.h"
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

class QuietBlockCopier final : public BlockCopier<QuietBlockCopier> {
public:
    explicit QuietBlockCopier(FILE* source) : BlockCopier(nullptr, source) {}
    void Error(const char*) override {}
    void Warning(const char*) override {}
};

template <class Copier> bool CopyWith(Copier& copier, FILE* destination)
{
    Quiet<MidiWriter> writer(nullptr);
    writer.Open(nullptr, destination, MidiStream::WriteFile);
    copier.SetWriter(&writer);
    return copier.ReadFile();
}

bool Copy(FILE* source, unsigned flags, FILE* destination)
{
    Quiet<FlagCopier> copier(source, flags);
    return CopyWith(copier, destination);
}

std::vector<unsigned char> Contents(FILE* file)
{
    std::vector<unsigned char> bytes;
    std::rewind(file);
    for (int byte; (byte = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<unsigned char>(byte));
    return bytes;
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
    if (!copy)
        return 0;
    const bool copied = Copy(source.get(), 0, copy.get());
    if (copied) {
        Quiet<MidiReader> reader(nullptr, copy.get(), MidiStream::ReadWindowed);
        if (!reader.ReadFile()) {
            std::fprintf(stderr, "the copy of a readable file does not read\n");
            std::abort();
        }
    }

    File blocks = TemporaryFile();
    if (blocks) {
        QuietBlockCopier copier(source.get());
        if (CopyWith(copier, blocks.get()) != copied || Contents(blocks.get()) != Contents(copy.get())) {
            std::fprintf(stderr, "the block copy differs from the event-by-event one\n");
            std::abort();
        }
    }
    return 0;
}
