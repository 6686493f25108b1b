// cadenzor-cli convert on a few files: exit statuses, the messages with the paths they concern,
// the song prefix option, replacing song files, and the JSON report.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/model/FormatProbe.h"
#include "tests/cli/CliRun.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Lays out a small music folder for each test and runs the command on it by relative paths, so
// that messages and reports can be compared word for word. The constructor writes a format 0 file,
// a format 1 file, two format 2 files that share the stem "set", and a damaged file. Run waits for
// the command and leaves its exit status in the status member, which the next Run overwrites, so a
// test has to check it before running again.
class ConvertRunTest : public ::testing::Test {
protected:
    ConvertRunTest()
    {
        fs::create_directories(dir.File("music/sub"));
        fs::create_directories(logs.Path());
        fixtures::Format0().WriteTo(dir.File("music/zero.mid"));
        fixtures::Format1().WriteTo(dir.File("music/one.kar"));
        fixtures::Format2(3).WriteTo(dir.File("music/sub/set.mid"));
        fixtures::Format2(2).WriteTo(dir.File("music/sub/set.rmi"));
        SmfBuilder::WriteFileBytes(dir.File("music/sub/cut.mid"), fixtures::CutShortFormat1());
    }

    // Waits before it returns, so the caller can read the complete output and look at the files
    // straight away.
    CliRun Run(const std::vector<std::string>& arguments)
    {
        CliRun run(arguments, dir.Path(), logs.Path());
        status = run.Wait();
        return run;
    }

    TempDir dir;
    TempDir logs;
    // Stays -1 until the first Run, so it cannot pass for one of the exit statuses expected here.
    int status = -1;
};

TEST_F(ConvertRunTest, BadUsageEndsWithStatus2AndTouchesNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"convert", "music/zero.mid"},
        {"convert", "--to", "4", "music/zero.mid"},
        {"convert", "--to", "1", "music/zero.mid", "music/missing.mid"},
        {"convert", "--to", "1", "music"},  // a folder without --recursive
        {"convert", "--to", "1", "--frobnicate", "music/zero.mid"},
        {"convert"},
        {"transmogrify"},
        {},
    };
    for (const auto& arguments : cases) {
        CliRun run = Run(arguments);
        // The last case has no arguments, and back() on an empty vector is undefined, hence the
        // test for empty.
        EXPECT_EQ(status, 2) << (arguments.empty() ? "" : arguments.back());
        EXPECT_NE(run.Err().find("usage"), std::string::npos) << run.Err();
    }
    // A conversion in place would leave a backup under this name, as one.kar leaves one.bak in the
    // next test.
    EXPECT_FALSE(fs::exists(dir.File("music/zero.bak")));
    EXPECT_EQ(Run({"convert", "--help"}).Out().find("usage: cadenzor-cli convert"), 0u);
    EXPECT_EQ(status, 0);
}

TEST_F(ConvertRunTest, DamagedFileIsReportedAndTheRestConverted)
{
    // one.kar and set.mid are converted, cut.mid fails, zero.mid has the target format already and
    // set.rmi finds set1.mid taken: 2, 1 and 2 in the summary. The single failure is enough to
    // make the status 1.
    CliRun run = Run({"convert", "--to", "0", "--recursive", "--jobs", "2", "music", "music/sub/set.mid"});
    EXPECT_EQ(status, 1);
    const std::string err = run.Err();
    EXPECT_NE(err.find("failed music/sub/cut.mid: music/sub/cut.mid is not a readable MIDI file"), std::string::npos)
        << err;
    EXPECT_NE(err.find("skipped music/zero.mid: already format 0"), std::string::npos) << err;
    // set.mid is named twice but converted once; set.rmi comes after it and finds its songs there.
    EXPECT_EQ(run.Summary(), "cadenzor-cli: 2 converted, 1 failed, 2 skipped");
    EXPECT_NE(err.find("skipped music/sub/set.rmi: music/sub/set1.mid exists and was not replaced"), std::string::npos)
        << err;
    EXPECT_EQ(ProbeFormat(dir.File("music/one.kar"), true), kFormat0);
    EXPECT_EQ(ProbeFormat(dir.File("music/one.bak"), true), kFormat1);
    for (int song = 1; song <= 3; ++song)
        EXPECT_EQ(ProbeFormat(dir.File("music/sub/set" + std::to_string(song) + ".mid"), true), kFormat0);

    // Without a failing file in the run the status is 0 again.
    Run({"convert", "--to", "1", "music/zero.mid"});
    EXPECT_EQ(status, 0);
}

TEST_F(ConvertRunTest, PrefixIsTakenInEachSourcesFolderAndReplacesOnlyWithYes)
{
    fixtures::Format1().WriteTo(dir.File("music/sub/take2.mid"));
    const Bytes before = SmfBuilder::ReadFileBytes(dir.File("music/sub/take2.mid"));

    CliRun refused = Run({"convert", "--to", "1", "--prefix", "take", "music/sub/set.mid"});
    // A skipped file is not a failure, so the status stays 0.
    EXPECT_EQ(status, 0);
    EXPECT_NE(refused.Err().find("skipped music/sub/set.mid: music/sub/take2.mid exists and was not replaced"),
              std::string::npos)
        << refused.Err();
    // set.mid holds three songs and only the second name is taken. The source is skipped as a
    // whole, so not even the free take1.mid may appear.
    EXPECT_FALSE(fs::exists(dir.File("music/sub/take1.mid")));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("music/sub/take2.mid")), before);

    // Both sources write take1.mid, take2.mid: one after the other, in the order named.
    CliRun replaced = Run({"convert", "--to", "1", "--prefix", "take", "--yes", "--json", "--jobs", "4",
                           "music/sub/set.mid", "music/sub/set.rmi"});
    EXPECT_EQ(status, 0) << replaced.Err();
    EXPECT_EQ(replaced.Summary(), "cadenzor-cli: 2 converted, 0 failed, 0 skipped");
    // set.rmi has two songs and writes over take1.mid and take2.mid, so take3.mid can only come
    // from set.mid.
    EXPECT_EQ(ProbeFormat(dir.File("music/sub/take3.mid"), true), kFormat1);
    EXPECT_EQ(ProbeFormat(dir.File("music/sub/take2.mid"), true), kFormat1);
    // The prefix belongs to the folder of the source, not to the folder the command runs in.
    EXPECT_FALSE(fs::exists(dir.File("take1.mid")));
    const std::string out = replaced.Out();
    EXPECT_NE(
        out.find(
            R"({"path":"music/sub/set.mid","from":2,"to":1,"result":"converted","outputs":)"
            R"(["music/sub/take1.mid","music/sub/take2.mid","music/sub/take3.mid"],"backup":null,"message":null})"),
        std::string::npos)
        << out;
    // One line for each source and nothing else on standard output; the summary is no part of the
    // report.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

}  // namespace
