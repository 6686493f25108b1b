// AtomicOutput: the bytes reach the final name only on Commit, whole; an uncommitted temporary goes;
// no clobbering under Refuse; links, devices and permissions of the replaced file are respected; the
// many outputs of one run, some synced behind their writing, are committed all or none.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "converters/common/AtomicOutput.h"
#include "converters/common/AtomicOutputSyncs.h"
#include "converters/common/WriteBehind.h"
#include "tests/robustness/FileSizeLimit.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', '!'};

void Put(AtomicOutput& output, const Bytes& bytes)
{
    ASSERT_NE(output.File(), nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), output.File()), bytes.size());
}

TEST(AtomicOutputTest, TheFinalNameGetsTheBytesOnlyOnCommit)
{
    TempDir dir;
    const std::string path = dir.File("out.mid");
    SmfBuilder::WriteFileBytes(path, kOld);
    chmod(path.c_str(), 0640);
    {
        AtomicOutput output(path);
        Put(output, kNew);
        // Beside the final name, hidden, and exclusive: a second output gets a temporary of its own.
        EXPECT_EQ(fs::path(output.Path()).parent_path(), fs::path(path).parent_path());
        EXPECT_EQ(fs::path(output.Path()).filename().string()[0], '.');
        AtomicOutput second(path);
        EXPECT_NE(second.Path(), output.Path());
        EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kOld);
        EXPECT_TRUE(output.Commit());
    }
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kNew);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_EQ(dir.Names(), Names{"out.mid"});

    {
        AtomicOutput abandoned(path);
        Put(abandoned, kOld);
        EXPECT_TRUE(abandoned.Close());
    }
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kNew);
    EXPECT_EQ(dir.Names(), Names{"out.mid"});
}

TEST(AtomicOutputTest, RefuseNeverClobbers)
{
    TempDir dir;
    const std::string path = dir.File("song.bak");
    SmfBuilder::WriteFileBytes(path, kOld);
    AtomicOutput refused(path, AtomicOutput::IfExists::Refuse);
    EXPECT_EQ(refused.File(), nullptr);
    EXPECT_EQ(refused.ErrorNumber(), EEXIST);

    // Taken between the creation of the temporary and its commit.
    const std::string late = dir.File("late.bak");
    AtomicOutput output(late, AtomicOutput::IfExists::Refuse);
    Put(output, kNew);
    SmfBuilder::WriteFileBytes(late, kOld);
    EXPECT_FALSE(output.Commit());
    EXPECT_EQ(output.ErrorNumber(), EEXIST);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(late), kOld);
}

TEST(AtomicOutputTest, ALinkStaysALinkAndADeviceIsWrittenDirectly)
{
    TempDir dir;
    fs::create_directory(dir.File("real"));
    SmfBuilder::WriteFileBytes(dir.File("real/target.mid"), kOld);
    fs::create_symlink(dir.File("real/target.mid"), dir.File("link.mid"));
    {
        AtomicOutput output(dir.File("link.mid"));
        Put(output, kNew);
        EXPECT_EQ(output.FinalPath(), dir.File("link.mid"));
        EXPECT_TRUE(output.Commit());
    }
    EXPECT_TRUE(fs::is_symlink(dir.File("link.mid")));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("real/target.mid")), kNew);
    EXPECT_EQ(dir.Names(), (Names{"link.mid", "real"}));

    for (const char* device : {"/dev/null", "/dev/full"}) {
        SCOPED_TRACE(device);
        AtomicOutput output(device);
        EXPECT_EQ(output.Path(), device);
        Put(output, kNew);
        const bool full = std::string(device) == "/dev/full";
        EXPECT_EQ(output.Commit(), !full);
        EXPECT_EQ(output.ErrorNumber(), full ? ENOSPC : 0);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// More outputs than the commit has threads, old files under some of the names: all take their names,
// or, when one cannot be synced (its folder moved away), none does and that one is reported. No
// temporary stays behind either way.
TEST(AtomicOutputTest, CommitAllPutsEveryOutputInPlaceOrNone)
{
    constexpr int kOutputs = 40;
    constexpr int kLost = 27;
    for (const bool oneLost : {false, true}) {
        SCOPED_TRACE(oneLost ? "one lost" : "all kept");
        TempDir dir;
        fs::create_directory(dir.File("away"));
        std::vector<std::string> paths;
        for (int index = 0; index < kOutputs; ++index)
            paths.push_back(dir.File(index == kLost ? "away/lost.mid" : std::to_string(index) + ".mid"));
        for (int index = 0; index < kOutputs; index += 3)
            SmfBuilder::WriteFileBytes(paths[index], kOld);
        std::vector<std::unique_ptr<AtomicOutput>> outputs;
        std::vector<AtomicOutput*> all;
        for (const std::string& path : paths) {
            outputs.push_back(std::make_unique<AtomicOutput>(path));
            Put(*outputs.back(), Bytes(path.begin(), path.end()));
            all.push_back(outputs.back().get());
        }
        if (oneLost)
            fs::rename(dir.File("away"), dir.File("moved"));
        EXPECT_EQ(AtomicOutput::CommitAll(all), oneLost ? all[kLost] : nullptr);
        outputs.clear();
        for (int index = 0; index < kOutputs; ++index) {
            if (index == kLost)
                continue;
            const std::string& path = paths[index];
            if (!oneLost)
                EXPECT_EQ(SmfBuilder::ReadFileBytes(path), Bytes(path.begin(), path.end()));
            else if (index % 3 == 0)
                EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kOld);
            else
                EXPECT_FALSE(fs::exists(path)) << path;
        }
        for (const std::string& name : dir.Names())
            EXPECT_NE(name[0], '.') << name;
        if (!oneLost) {
            EXPECT_EQ(fs::directory_iterator(dir.File("away"))->path().filename(), "lost.mid");
        }
    }
}

// Past its first few hundred KB an output is written by a thread of its own: the handle still seeks
// back and on as a file does, and a write that fails there still fails the whole output.
TEST(AtomicOutputTest, ALongOutputIsWrittenWholeWithItsPatchesOrFailsWhole)
{
    constexpr size_t kLong = 1536 * 1024;
    constexpr size_t kPiece = 64 * 1024;
    Bytes content(kLong);
    for (size_t i = 0; i < kLong; ++i)
        content[i] = static_cast<unsigned char>(i * 7 + (i >> 12));
    const Bytes patch = {'l', 'e', 'n', '!'};
    const auto writeLong = [&](AtomicOutput& output) {
        FILE* file = output.File();
        bool written = true;
        for (size_t at = 0; at < kLong; at += kPiece)
            written = std::fwrite(content.data() + at, 1, kPiece, file) == kPiece && written;
        // Patches into the first bytes and into bytes long handed over, as a writer's lengths.
        for (const long offset : {4L, 900L * 1024})
            written = std::fseek(file, offset, SEEK_SET) == 0 &&
                      std::fwrite(patch.data(), 1, patch.size(), file) == patch.size() && written;
        if (written) {
            EXPECT_EQ(std::fseek(file, 0, SEEK_END), 0);
            EXPECT_EQ(std::ftell(file), static_cast<long>(kLong));
        }
        return written;
    };

    TempDir dir;
    const std::string path = dir.File("out.mid");
    {
        AtomicOutput output(path);
        EXPECT_TRUE(writeLong(output));
        EXPECT_TRUE(output.Commit());
    }
    Bytes expected = content;
    for (const size_t offset : {size_t{4}, size_t{900 * 1024}})
        std::copy(patch.begin(), patch.end(), expected.begin() + static_cast<long>(offset));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), expected);

    SmfBuilder::WriteFileBytes(path, kOld);
    {
        FileSizeLimit disk(600 * 1024);
        AtomicOutput output(path);
        const bool written = writeLong(output);
        EXPECT_FALSE(written && output.Commit());
        EXPECT_EQ(output.ErrorNumber() == 0 ? EFBIG : output.ErrorNumber(), EFBIG);
    }
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kOld);
    EXPECT_EQ(dir.Names(), Names{"out.mid"});
}

// A run's outputs written in turn through one lent WriteBehind, the long ones synced behind as they
// close, the short ones at the commit: all take their names, or, when a long one cannot be synced
// behind (its folder moved away meanwhile), none does, that one is reported, and no temporary stays.
TEST(AtomicOutputTest, OutputsSyncedBehindAreCommittedWithTheOthersOrNone)
{
    const std::vector<std::string> names = {"0.mid", "1.mid", "away/lost.mid", "3.mid", "4.mid"};
    const std::vector<bool> long_ = {true, false, true, true, false};
    constexpr size_t kLost = 2;
    for (const bool oneLost : {false, true}) {
        SCOPED_TRACE(oneLost ? "one lost" : "all kept");
        TempDir dir;
        fs::create_directory(dir.File("away"));
        SmfBuilder::WriteFileBytes(dir.File("0.mid"), kOld);
        SmfBuilder::WriteFileBytes(dir.File("4.mid"), kOld);
        const auto content = [&](size_t index) {
            Bytes bytes(long_[index] ? AtomicOutputSyncs::kLongOutput + 1000 : 100);
            for (size_t at = 0; at < bytes.size(); ++at)
                bytes[at] = static_cast<unsigned char>(at * 3 + index);
            return bytes;
        };
        WriteBehindLender lender;
        std::vector<std::unique_ptr<AtomicOutput>> outputs;
        std::vector<AtomicOutput*> all;
        {
            AtomicOutputSyncs syncs;
            for (size_t index = 0; index < names.size(); ++index) {
                outputs.push_back(
                    std::make_unique<AtomicOutput>(dir.File(names[index]), AtomicOutput::IfExists::Replace, &lender));
                all.push_back(outputs.back().get());
                Put(*all.back(), content(index));
                ASSERT_TRUE(all.back()->Close());
                if (oneLost && index == kLost)
                    fs::rename(dir.File("away"), dir.File("moved"));
                syncs.Closed(*all.back());
            }
        }
        AtomicOutput* failed = AtomicOutput::CommitAll(all);
        EXPECT_EQ(failed, oneLost ? all[kLost] : nullptr);
        if (failed) {
            EXPECT_EQ(failed->ErrorNumber(), ENOENT);
        }
        outputs.clear();
        for (size_t index = 0; index < names.size(); ++index) {
            if (index == kLost)
                continue;
            const std::string path = dir.File(names[index]);
            if (!oneLost)
                EXPECT_EQ(SmfBuilder::ReadFileBytes(path), content(index)) << path;
            else if (index == 0 || index == 4)
                EXPECT_EQ(SmfBuilder::ReadFileBytes(path), kOld) << path;
            else
                EXPECT_FALSE(fs::exists(path)) << path;
        }
        const Names expected =
            oneLost ? Names{"0.mid", "4.mid", "moved"} : Names{"0.mid", "1.mid", "3.mid", "4.mid", "away"};
        EXPECT_EQ(dir.Names(), expected);
        if (!oneLost) {
            EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("away/lost.mid")), content(kLost));
        }
    }
}

}  // namespace
