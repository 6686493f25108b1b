// ReadAheadSource: its handle reads as a plain handle of the same file does, whatever the reader
// does with it: windows in file order past the ring's end, seeks behind and past the blocks read
// ahead, single bytes taken and the position put back (as the writer copies raw bytes), the end of
// the file; and it fails as fopen and fread do.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "converters/common/ReadAheadSource.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

constexpr long kBlock = static_cast<long>(ReadAheadSource::kBlockSize);
constexpr long kRing = kBlock * static_cast<long>(ReadAheadSource::kBlocks);
// Twice round the ring and a piece of a block.
constexpr long kFileSize = 2 * kRing + 3 * kBlock + 123;

enum class Op { Read, Seek, SeekFromEnd, Getc };

struct Step {
    Op op;
    long value;  // bytes to read, or the offset
};

// What a handle gave for each step: the counts, bytes, positions, end-of-file and error flags.
std::vector<long> Observe(FILE* file, const std::vector<Step>& steps)
{
    std::vector<long> seen;
    std::vector<unsigned char> bytes;
    for (const Step& step : steps) {
        switch (step.op) {
        case Op::Read: {
            bytes.assign(static_cast<size_t>(step.value), 0);
            const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
            seen.push_back(static_cast<long>(got));
            // The bytes by a hash that tells each one's value and place.
            unsigned long hash = 14695981039346656037ul;
            for (size_t i = 0; i < got; ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ul;
            seen.push_back(static_cast<long>(hash));
            break;
        }
        case Op::Seek:
            seen.push_back(std::fseek(file, step.value, SEEK_SET));
            break;
        case Op::SeekFromEnd:
            seen.push_back(std::fseek(file, step.value, SEEK_END));
            break;
        case Op::Getc:
            seen.push_back(std::fgetc(file));
            break;
        }
        seen.push_back(std::ftell(file));
        seen.push_back(std::feof(file));
        seen.push_back(std::ferror(file));
    }
    return seen;
}

// The reader's 1 KB windows (a little less, so that they straddle the blocks) from offset to the end.
std::vector<Step> WindowsFrom(long offset, long until = kFileSize + 2000)
{
    std::vector<Step> steps = {{Op::Seek, offset}};
    for (long at = offset; at < until; at += 1000)
        steps.push_back({Op::Read, 1000});
    return steps;
}

std::vector<Step> Joined(std::vector<std::vector<Step>> parts)
{
    std::vector<Step> steps;
    for (const std::vector<Step>& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

TEST(ReadAheadSourceTest, ReadsAsAPlainHandleWhateverTheReaderDoes)
{
    TempDir dir;
    Bytes content(static_cast<size_t>(kFileSize));
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<unsigned char>(i * 7 + (i >> 9));
    const std::string path = dir.File("source.mid");
    SmfBuilder::WriteFileBytes(path, content);

    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"from start to end, then at the end", WindowsFrom(0)},
        {"the size measured first, then read", Joined({{{Op::SeekFromEnd, 0}, {Op::Seek, 0}}, WindowsFrom(0)})},
        {"back behind the ring, then on from there",
         Joined({WindowsFrom(0, 2 * kRing), WindowsFrom(10, kRing + 5000)})},
        {"past the ring at once, then on to the end", Joined({{{Op::Read, 100}}, WindowsFrom(kRing + kBlock - 3)})},
        {"bytes taken elsewhere, the position put back", Joined({WindowsFrom(0, kBlock + 500),
                                                                 {{Op::Seek, 40},
                                                                  {Op::Getc, 0},
                                                                  {Op::Getc, 0},
                                                                  {Op::Seek, kRing + 7},
                                                                  {Op::Getc, 0},
                                                                  {Op::Seek, kBlock + 1000}},
                                                                 {{Op::Read, 3000}, {Op::Read, kBlock}}})},
        {"across a block's end, and in the ring's last block",
         {{Op::Seek, kBlock - 2}, {Op::Read, 4}, {Op::Seek, kRing - 5}, {Op::Read, 10}}},
        {"the file's last bytes and past its end",
         {{Op::SeekFromEnd, -5},
          {Op::Read, 10},
          {Op::Read, 1},
          {Op::Seek, kFileSize + 10},
          {Op::Read, 1},
          {Op::Getc, 0}}},
        {"bad seeks", {{Op::Seek, -1}, {Op::SeekFromEnd, -kFileSize - 1}, {Op::Read, 5}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FILE* plain = std::fopen(path.c_str(), "rb");
        ASSERT_NE(plain, nullptr);
        const std::vector<long> expected = Observe(plain, test.steps);
        std::fclose(plain);
        ReadAheadSource source(path.c_str());
        ASSERT_NE(source.Handle(), nullptr);
        EXPECT_EQ(Observe(source.Handle(), test.steps), expected);
    }
}

TEST(ReadAheadSourceTest, FailsAsAPlainHandle)
{
    TempDir dir;
    errno = 0;
    ReadAheadSource missing(dir.File("missing.mid").c_str());
    EXPECT_EQ(missing.Handle(), nullptr);
    EXPECT_EQ(errno, ENOENT);

    // A folder opens, and every read of it fails.
    ReadAheadSource folder(dir.Path().c_str());
    ASSERT_NE(folder.Handle(), nullptr);
    char byte;
    errno = 0;
    EXPECT_EQ(std::fread(&byte, 1, 1, folder.Handle()), 0u);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(std::ferror(folder.Handle()));

    const std::string empty = dir.File("empty.mid");
    SmfBuilder::WriteFileBytes(empty, {});
    ReadAheadSource nothing(empty.c_str());
    ASSERT_NE(nothing.Handle(), nullptr);
    EXPECT_EQ(std::fread(&byte, 1, 1, nothing.Handle()), 0u);
    EXPECT_TRUE(std::feof(nothing.Handle()));
}

}  // namespace
