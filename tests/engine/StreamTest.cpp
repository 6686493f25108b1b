// Stream tests: read window limits and refills, windows moving on, the open modes, the write window
// with its flushes and failures, and streams sharing one caller-supplied handle.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/MidiStream.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// Every byte tells its offset (mod 251), so a window shows where it was read from.
Bytes Numbered(size_t size)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i % 251);
    return bytes;
}

class RecordingStream : public MidiStream {
public:
    using MidiStream::MidiStream;
    void Error(const char* message) override { errors.push_back(message); }
    std::vector<std::string> errors;
};

class StreamTest : public testing::Test {
protected:
    std::string Write(const Bytes& bytes, const std::string& name = "f.bin")
    {
        std::string path = dir.File(name);
        SmfBuilder::WriteFileBytes(path, bytes);
        return path;
    }
    TempDir dir;
};

TEST_F(StreamTest, ReadWindowLimits)
{
    std::string path = Write(Numbered(3000));
    MidiStream stream(path.c_str(), nullptr, MidiStream::ReadWindowed);
    ASSERT_NE(stream.File(), nullptr);
    EXPECT_EQ(stream.FileSize(), 3000);
    EXPECT_EQ(stream.BufferSize(), 1024u);
    struct Case {
        int offset;
        unsigned count;
        bool available;
    } cases[] = {
        {0, 1024, true}, {1976, 1024, true}, {2999, 1, true},  {2999, 2, false},  {0, 1025, false},
        {-1, 1, false},  {3000, 0, true},    {3000, 1, false}, {1000, 100, true},  // before the current window: a refill
        {1023, 2, true}, {0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        const unsigned char* window = stream.Window(c.offset, c.count);
        EXPECT_EQ(window != nullptr, c.available);
        if (window && c.count > 0) {
            EXPECT_EQ(window[0], c.offset % 251);
            EXPECT_EQ(window[c.count - 1], (c.offset + c.count - 1) % 251);
        }
    }
    EXPECT_EQ(stream.Available(-5), 0u);
    EXPECT_EQ(stream.Available(0), 1024u);
    EXPECT_EQ(stream.Available(2500), 500u);
    EXPECT_EQ(stream.Available(3000), 0u);
}

// A window moving on from where the handle stands keeps the bytes it already holds; one whose handle
// was moved in between reads from the right place all the same.
TEST_F(StreamTest, ReadWindowMovesOn)
{
    std::string path = Write(Numbered(5000));
    MidiStream stream(path.c_str(), nullptr, MidiStream::ReadWindowed);
    ASSERT_NE(stream.File(), nullptr);
    struct Case {
        int offset;
        unsigned count;
        long moveHandleTo;  // -1: the handle stays
    } cases[] = {
        {0, 10, -1},       {1000, 100, -1}, {1900, 1024, -1}, {2924, 8, -1},   {3000, 1000, 17},
        {3900, 200, 4024}, {4500, 500, -1}, {4400, 600, -1},  {4999, 1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.count));
        if (c.moveHandleTo >= 0)
            std::fseek(stream.File(), c.moveHandleTo, SEEK_SET);
        const unsigned char* window = stream.Window(c.offset, c.count);
        ASSERT_NE(window, nullptr);
        for (unsigned i = 0; i < c.count; ++i)
            ASSERT_EQ(window[i], (c.offset + i) % 251) << i;
    }
}

TEST_F(StreamTest, OpenModes)
{
    std::string empty = Write({}, "empty.bin");
    MidiStream windowed(empty.c_str(), nullptr, MidiStream::ReadWindowed);
    EXPECT_NE(windowed.File(), nullptr);
    EXPECT_EQ(windowed.FileSize(), 0);
    EXPECT_EQ(windowed.Available(0), 0u);
    EXPECT_EQ(windowed.Window(0, 1), nullptr);
    // No buffer of size 0 for an empty whole file.
    MidiStream wholeEmpty(empty.c_str(), nullptr, MidiStream::WholeFile);
    EXPECT_EQ(wholeEmpty.BufferSize(), 1024u);

    std::string path = Write(Numbered(5000));
    MidiStream whole(path.c_str(), nullptr, MidiStream::WholeFile);
    EXPECT_EQ(whole.BufferSize(), 5000u);
    const unsigned char* all = whole.Window(0, 5000);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[4999], 4999 % 251);

    MidiStream missing(dir.File("absent.bin").c_str(), nullptr, MidiStream::ReadWindowed);
    EXPECT_EQ(missing.File(), nullptr);
    EXPECT_EQ(missing.Window(0, 1), nullptr);

    // Constructed with nothing: only the inline buffer, nothing to release.
    MidiStream detached(nullptr, nullptr, MidiStream::ReadWindowed);
    EXPECT_EQ(detached.File(), nullptr);
    EXPECT_EQ(detached.BufferSize(), 16u);
    EXPECT_TRUE(detached.Open(path.c_str(), nullptr, MidiStream::ReadWindowed));
    EXPECT_EQ(detached.FileSize(), 5000);
}

// A handle the stream opens to read in windows gets a read-ahead of the file's size, at least a window
// and at most the largest; a supplied or whole-file one has none.
TEST_F(StreamTest, ReadAheadSizes)
{
    constexpr unsigned kLargest = MidiStream::kReadAheadSize;
    std::string small = Write(Numbered(5000), "small.bin");
    std::string exact = Write(Numbered(kLargest), "exact.bin");
    std::string large = Write(Numbered(3 * kLargest + 17), "large.bin");
    std::string empty = Write({}, "empty.bin");
    struct Case {
        const std::string& path;
        int mode;
        unsigned readAhead;
    } cases[] = {
        {small, MidiStream::ReadWindowed, 5000},     {exact, MidiStream::ReadWindowed, kLargest},
        {large, MidiStream::ReadWindowed, kLargest}, {empty, MidiStream::ReadWindowed, 1024},
        {large, MidiStream::WholeFile, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " mode " + std::to_string(c.mode));
        MidiStream stream(c.path.c_str(), nullptr, c.mode);
        ASSERT_NE(stream.File(), nullptr);
        EXPECT_EQ(stream.ReadAheadSize(), c.readAhead);
        EXPECT_EQ(stream.BufferSize(), c.mode == MidiStream::WholeFile ? 3 * kLargest + 17 : 1024u);
    }
    FILE* file = std::fopen(large.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(MidiStream(nullptr, file, MidiStream::ReadWindowed).ReadAheadSize(), 0u);
    std::fclose(file);
}

// Windows read on through the read-ahead, keeping the bytes they share, jump back, find their place
// after the handle was moved by someone else, and read a file cut short up to its new end.
TEST_F(StreamTest, ReadAheadWindows)
{
    constexpr int kSize = 3 * MidiStream::kReadAheadSize + 17;
    std::string path = Write(Numbered(kSize));
    MidiStream stream(path.c_str(), nullptr, MidiStream::ReadWindowed);
    ASSERT_EQ(stream.ReadAheadSize(), MidiStream::kReadAheadSize);
    auto expectWindow = [&stream](int offset, unsigned count) {
        SCOPED_TRACE(offset);
        const unsigned char* window = stream.Window(offset, count);
        ASSERT_NE(window, nullptr);
        for (unsigned i = 0; i < count; ++i)
            ASSERT_EQ(window[i], (offset + i) % 251) << i;
    };
    for (int offset = 0; offset + 1024 <= kSize; offset += 1000)
        expectWindow(offset, 1024);
    expectWindow(kSize - 1, 1);
    struct Jump {
        int offset;
        long moveHandleTo;  // -1: the handle stays
    } jumps[] = {{100, -1}, {70000, 5}, {70500, -1}, {140000, 190000}, {kSize - 1024, -1}, {0, 0}};
    for (const Jump& jump : jumps) {
        if (jump.moveHandleTo >= 0)
            std::fseek(stream.File(), jump.moveHandleTo, SEEK_SET);
        expectWindow(jump.offset, 1024);
    }

    std::filesystem::resize_file(path, 100000);
    expectWindow(98900, 1024);  // the read beyond the window's own bytes comes up short
    EXPECT_EQ(stream.Window(100000, 1), nullptr);
}

TEST_F(StreamTest, WriteWindowAppendsPatchesAndFlushes)
{
    constexpr int kSize = 70000;  // more than one write window
    static_assert(kSize > static_cast<int>(MidiStream::kWriteWindowSize), "the patch at 10 lies before the window");
    std::string path = dir.File("out.bin");
    {
        RecordingStream stream(path.c_str(), nullptr, MidiStream::WriteFile);
        ASSERT_NE(stream.File(), nullptr);
        EXPECT_EQ(stream.BufferSize(), MidiStream::kWriteWindowSize);
        EXPECT_EQ(stream.Window(1, 1), nullptr);  // no gap after the end
        for (int offset = 0; offset < kSize; offset += 100) {
            unsigned char* window = stream.Window(offset, 100);
            ASSERT_NE(window, nullptr);
            for (int i = 0; i < 100; ++i)
                window[i] = static_cast<unsigned char>((offset + i) % 251);
        }
        EXPECT_EQ(stream.FileSize(), kSize);
        EXPECT_EQ(stream.Window(kSize + 1, 1), nullptr);
        EXPECT_EQ(stream.Window(kSize, MidiStream::kWriteWindowSize + 1), nullptr);
        // A patch inside the window is made there.
        unsigned char* near = stream.Window(kSize - 50, 1);
        ASSERT_NE(near, nullptr);
        near[0] = 0xDD;
        // Patching an earlier offset flushes what was collected; the next append flushes the patch.
        unsigned char* patch = stream.Window(10, 2);
        ASSERT_NE(patch, nullptr);
        patch[0] = 0xAA;
        patch[1] = 0xBB;
        unsigned char* tail = stream.Window(kSize, 1);
        ASSERT_NE(tail, nullptr);
        tail[0] = 0xCC;
        EXPECT_EQ(stream.FileSize(), kSize + 1);
        EXPECT_TRUE(stream.errors.empty());
    }
    Bytes expected = Numbered(kSize);
    expected[10] = 0xAA;
    expected[11] = 0xBB;
    expected[kSize - 50] = 0xDD;
    expected.push_back(0xCC);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), expected);
}

TEST_F(StreamTest, WriteFailures)
{
    // Creating the path failed: windows come from the inline buffer and nothing is reported.
    RecordingStream nowhere(dir.File("no/such/dir.bin").c_str(), nullptr, MidiStream::WriteFile);
    EXPECT_EQ(nowhere.File(), nullptr);
    EXPECT_EQ(nowhere.BufferSize(), 16u);
    EXPECT_NE(nowhere.Window(0, 16), nullptr);
    EXPECT_EQ(nowhere.Window(16, 17), nullptr);
    nowhere.Close();
    EXPECT_TRUE(nowhere.errors.empty());

    // A device that takes no bytes: the failed write is reported once, with the system's reason.
    RecordingStream full("/dev/full", nullptr, MidiStream::WriteFile);
    ASSERT_NE(full.File(), nullptr);
    for (int offset = 0; offset < 8192; offset += 1024)
        ASSERT_NE(full.Window(offset, 1024), nullptr);
    full.Close();
    EXPECT_EQ(full.errors, std::vector<std::string>{"write error on /dev/full: No space left on device"});
    EXPECT_TRUE(full.WriteFailed());
}

TEST_F(StreamTest, StreamsShareOneHandle)
{
    std::string path = Write(Numbered(4000));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    {
        MidiStream first(nullptr, file, MidiStream::ReadWindowed);
        MidiStream second(nullptr, file, MidiStream::ReadWindowed);
        EXPECT_EQ(first.FileSize(), 4000);
        // Interleaved reads, with the handle moved by someone else in between.
        for (int step = 0; step < 6; ++step) {
            int a = step * 600;
            int b = 3999 - step * 650;
            const unsigned char* fromFirst = first.Window(a, 10);
            std::fseek(file, 17, SEEK_SET);
            const unsigned char* fromSecond = second.Window(b, 1);
            ASSERT_NE(fromFirst, nullptr);
            ASSERT_NE(fromSecond, nullptr);
            EXPECT_EQ(fromFirst[9], (a + 9) % 251);
            EXPECT_EQ(fromSecond[0], b % 251);
        }
        first.Close();
        EXPECT_EQ(first.File(), file);  // a supplied handle stays
    }
    // Still open after both streams are gone.
    EXPECT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(file), 0);
    std::fclose(file);
}

}  // namespace
