// WriteBehind: the blocks reach the file in the order given, at their offsets, whatever their sizes;
// a failed write is reported with the system's reason, and nothing after it is taken for written;
// one WriteBehind lent to files in turn keeps them apart.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "converters/common/WriteBehind.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

// count bytes that tell their own offset apart, starting from seed.
Bytes Pattern(size_t count, unsigned seed)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + seed) >> 3);
    return bytes;
}

struct Piece {
    off_t offset;
    Bytes bytes;
};

TEST(WriteBehindTest, PiecesLandAtTheirOffsetsInTheOrderGiven)
{
    const size_t block = WriteBehind::kBlockSize;
    // Appends across block ends, one piece larger than two blocks, and patches that go back into
    // blocks already handed over, into the one being filled, and over each other; then enough
    // blocks to go round the ring twice, and patches into the first of them and into the file's
    // start, which must land after the blocks handed over before them.
    const std::vector<Piece> pieces = {
        {0, Pattern(1000, 1)},
        {1000, Pattern(block - 1000 + 7, 2)},
        {static_cast<off_t>(block + 7), Pattern(2 * block + 100, 3)},
        {10, Pattern(4, 4)},
        {static_cast<off_t>(3 * block + 107), Pattern(block / 2, 5)},
        {static_cast<off_t>(block - 2), Pattern(4, 6)},
        {static_cast<off_t>(3 * block + 200), Pattern(8, 7)},
        {12, Pattern(4, 8)},
        {static_cast<off_t>(4 * block), Pattern(2 * WriteBehind::kBlocks * block + 3, 9)},
        {static_cast<off_t>(4 * block + 5), Pattern(block, 10)},
        {20, Pattern(4, 11)},
    };
    Bytes expected;
    for (const Piece& piece : pieces) {
        const size_t end = static_cast<size_t>(piece.offset) + piece.bytes.size();
        if (expected.size() < end)
            expected.resize(end);
        std::copy(piece.bytes.begin(), piece.bytes.end(), expected.begin() + piece.offset);
    }

    TempDir dir;
    OutputFile file;
    file.descriptor = open(dir.File("out").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(file.descriptor, 0);
    {
        const std::unique_ptr<WriteBehind> behind = WriteBehind::Start(file);
        ASSERT_NE(behind, nullptr);
        for (const Piece& piece : pieces)
            ASSERT_TRUE(
                behind->Write(reinterpret_cast<const char*>(piece.bytes.data()), piece.bytes.size(), piece.offset));
        ASSERT_TRUE(behind->Finish());
    }
    close(file.descriptor);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("out")), expected);
    EXPECT_EQ(file.end, static_cast<off_t>(expected.size()));
}

TEST(WriteBehindTest, AFailedBlockIsReportedWithItsReasonAndLaterBytesAreRefused)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("in"), Pattern(10, 0));
    OutputFile file;
    file.descriptor = open(dir.File("in").c_str(), O_RDONLY);  // every write fails: EBADF
    ASSERT_GE(file.descriptor, 0);
    const Bytes block = Pattern(WriteBehind::kBlockSize, 9);
    const auto write = [&](WriteBehind& behind, off_t offset) {
        return behind.Write(reinterpret_cast<const char*>(block.data()), block.size(), offset);
    };

    const std::unique_ptr<WriteBehind> started = WriteBehind::Start(file);
    ASSERT_NE(started, nullptr);
    WriteBehind& behind = *started;
    // The first block is written while the next are filled: its failure shows once the ring has gone
    // round, at the latest.
    bool refused = false;
    for (size_t i = 0; i < WriteBehind::kBlocks + 1 && !refused; ++i)
        refused = !write(behind, static_cast<off_t>(i * block.size()));
    EXPECT_TRUE(refused);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(write(behind, 0));
    errno = 0;
    EXPECT_FALSE(behind.Finish());
    EXPECT_EQ(errno, EBADF);
    close(file.descriptor);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("in")), Pattern(10, 0));
}

// Files written one after the other through one lent WriteBehind: each gets its own bytes only, and
// a file that failed leaves no failure to the next.
TEST(WriteBehindTest, ALentWriteBehindServesEachFileInTurn)
{
    TempDir dir;
    const size_t size = 2 * WriteBehind::kBlockSize + 300;
    const struct {
        const char* name;
        bool writable;
    } files[] = {{"first", true}, {"lost", false}, {"third", true}, {"fourth", true}};
    WriteBehindLender lender;
    const WriteBehind* lent = nullptr;
    for (unsigned index = 0; index < 4; ++index) {
        SCOPED_TRACE(files[index].name);
        const std::string path = dir.File(files[index].name);
        SmfBuilder::WriteFileBytes(path, {});
        OutputFile file;
        file.descriptor = open(path.c_str(), files[index].writable ? O_WRONLY : O_RDONLY);
        ASSERT_GE(file.descriptor, 0);
        std::unique_ptr<WriteBehind> behind = lender.Lend(file);
        ASSERT_NE(behind, nullptr);
        if (lent) {
            EXPECT_EQ(behind.get(), lent);  // one thread and one ring of blocks for all
        }
        lent = behind.get();
        const Bytes bytes = Pattern(size, index);
        const bool taken = behind->Write(reinterpret_cast<const char*>(bytes.data()), bytes.size(), 0);
        EXPECT_EQ(taken && behind->Finish(), files[index].writable);
        lender.TakeBack(std::move(behind));
        close(file.descriptor);
    }
    for (unsigned index = 0; index < 4; ++index) {
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(files[index].name)),
                  files[index].writable ? Pattern(size, index) : Bytes())
            << files[index].name;
    }
}

}  // namespace
