// cadenzor-cli convert on a generated tree of a few thousand files (and the shared test files when
// they are there): the same files, backups and song files as the window's driver leaves when it
// converts the same files one by one, exit status and summary to match; a dry run touches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/model/ConversionDriver.h"
#include "app/model/FormatProbe.h"
#include "tests/cli/CliRun.h"
#include "tests/cli/MidiTree.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTreeFiles = 2500;

// The value of a string member of a one-line JSON object without escapes; empty when the member
// is null or missing.
std::string JsonMember(const std::string& line, const std::string& name)
{
    const std::string start = "\"" + name + "\":\"";
    const size_t at = line.find(start);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + start.size();
    return line.substr(from, line.find('"', from) - from);
}

struct Counts {
    int converted = 0;
    int failed = 0;
    int skipped = 0;
};

std::string SummaryCounts(const Counts& counts)
{
    return std::to_string(counts.converted) + " converted, " + std::to_string(counts.failed) + " failed, " +
           std::to_string(counts.skipped) + " skipped";
}

// The window: Browse lists the files (here every folder at once), then each listed file is
// converted in turn; song files that join the list are not converted.
Counts ConvertAsTheWindowWould(const std::string& root, int target, bool replace)
{
    const ListOptions options;
    MidiFileList list(options);
    RecordingPrompts prompts;
    prompts.answerYes = replace;
    ConversionDriver driver(list, prompts);
    for (const std::string& path : tree::SortedPaths(root))
        list.AddPath(path);
    Counts counts;
    const int listed = list.Count();
    for (int index = 0; index < listed; ++index) {
        switch (driver.ConvertEntry(index, target).result) {
        case ConversionResult::Converted:
            ++counts.converted;
            break;
        case ConversionResult::Failed:
            ++counts.failed;
            break;
        case ConversionResult::Skipped:
            ++counts.skipped;
            break;
        }
    }
    return counts;
}

// The shared collection, copied under root/peer; false when it is not there.
bool CopyPeerFiles(const std::string& root)
{
    const std::string peer = std::string(CADENZOR_TESTDATA_DIR) + "/peer-midi";
    std::error_code error;
    if (!fs::is_directory(peer, error))
        return false;
    fs::copy(peer, root + "/peer", fs::copy_options::recursive);
    return true;
}

void ExpectSameTrees(const std::string& actualRoot, const std::string& expectedRoot)
{
    const tree::Files actual = tree::Read(actualRoot);
    const tree::Files expected = tree::Read(expectedRoot);
    for (const auto& [path, bytes] : expected) {
        auto found = actual.find(path);
        if (found == actual.end())
            ADD_FAILURE() << "missing " << path;
        else if (found->second != bytes)
            ADD_FAILURE() << "differs: " << path;
    }
    for (const auto& [path, bytes] : actual)
        if (expected.count(path) == 0)
            ADD_FAILURE() << "not written by the driver: " << path;
}

struct TreeCase {
    int target;
    bool replace;
};

class ConvertTreeTest : public ::testing::TestWithParam<TreeCase> {
protected:
    ConvertTreeTest()
    {
        work.Enter();
        fs::create_directories(Cli());
        fs::create_directories(Window());
        fs::create_directories(Logs());
    }
    std::string Cli() const { return work.File("cli"); }
    std::string Window() const { return work.File("window"); }
    std::string Logs() const { return work.File("logs"); }

    TempDir work;
};

TEST_P(ConvertTreeTest, SameFilesAsTheWindowsDriver)
{
    const TreeCase cases = GetParam();
    tree::Write(Cli(), kTreeFiles);
    tree::Write(Window(), kTreeFiles);
    if (CopyPeerFiles(Cli()))
        CopyPeerFiles(Window());
    else
        std::printf("no shared test files in %s/peer-midi: the generated tree only\n", CADENZOR_TESTDATA_DIR);

    std::vector<std::string> arguments{"convert", "--to", std::to_string(cases.target), "--recursive", "--jobs",
                                       "8",       Cli()};
    if (cases.replace)
        arguments.push_back("--yes");
    CliRun run(arguments, work.Path(), Logs());
    const int status = run.Wait();
    const Counts counts = ConvertAsTheWindowWould(Window(), cases.target, cases.replace);

    EXPECT_EQ(status, counts.failed > 0 ? 1 : 0) << run.Err();
    EXPECT_NE(run.Summary().find(SummaryCounts(counts)), std::string::npos) << run.Summary();
    EXPECT_GT(counts.converted, kTreeFiles / 3);
    EXPECT_GT(counts.failed, 0);  // the cut-short files
    ExpectSameTrees(Cli(), Window());
    // No temporary file is left where they are made.
    EXPECT_EQ(std::distance(fs::directory_iterator(work.Path()), fs::directory_iterator()), 3);
}

INSTANTIATE_TEST_SUITE_P(Targets, ConvertTreeTest,
                         ::testing::Values(TreeCase{0, true}, TreeCase{1, true}, TreeCase{2, true}, TreeCase{0, false},
                                           TreeCase{1, false}),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return "To" + std::to_string(info.param.target) + (info.param.replace ? "Yes" : "");
                         });

TEST(ConvertDryRunTest, TouchesNothingAndTellsWhatWouldBeDone)
{
    TempDir work;
    fs::create_directories(work.File("tree"));
    tree::Write(work.File("tree"), 300);
    const tree::Files before = tree::Read(work.File("tree"));

    for (const char* target : {"0", "1", "2"}) {
        CliRun run({"convert", "--to", target, "--recursive", "--dry-run", "tree"}, work.Path(), work.Path());
        EXPECT_EQ(run.Wait(), 1);  // the cut-short files would fail
        EXPECT_NE(run.Summary().find("dry run"), std::string::npos) << run.Summary();
        const std::string plan = run.Out();
        EXPECT_NE(plan.find("would be converted tree/"), std::string::npos) << plan;
        EXPECT_NE(plan.find("would be failed"), std::string::npos);
    }
    fs::remove(work.File("cli.out"));
    fs::remove(work.File("cli.err"));
    EXPECT_EQ(tree::Read(work.File("tree")), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(work.Path()), fs::directory_iterator()), 1);
}

// Interrupted, the command lets the files under way finish and starts no more: every file is
// either as it was or converted with its backup, and no temporary file is left.
TEST(ConvertInterruptTest, LeavesNothingHalfConverted)
{
    TempDir work;
    fs::create_directories(work.File("tree"));
    fs::create_directories(work.File("logs"));
    const tree::Files before = tree::Write(work.File("tree"), 4000);

    CliRun run({"convert", "--to", "1", "--recursive", "--jobs", "3", "--json", "tree"}, work.Path(),
               work.File("logs"));
    // Interrupt once the first hundred files are reported.
    for (int wait = 0; wait < 2000; ++wait) {
        const std::string out = run.Out();
        if (std::count(out.begin(), out.end(), '\n') >= 100)
            break;
        usleep(5000);
    }
    run.Signal(SIGINT);
    EXPECT_EQ(run.Wait(), 130);

    const std::string summary = run.Summary();
    const size_t interrupted = summary.find("interrupted, ");
    ASSERT_NE(interrupted, std::string::npos) << summary;
    EXPECT_GT(std::atoi(summary.c_str() + interrupted + std::strlen("interrupted, ")), 0)
        << "the run ended before the interrupt: " << summary;

    std::map<std::string, std::string> convertedInPlace;  // path -> its backup
    std::map<std::string, std::string> backupOf;          // backup -> its source
    std::istringstream out(run.Out());
    for (std::string line; std::getline(out, line);) {
        // Paths below the tree, as tree::Read names them.
        const std::string path = JsonMember(line, "path").substr(std::strlen("tree/"));
        const std::string backup = JsonMember(line, "backup");
        if (JsonMember(line, "result") != "converted" || backup.empty())
            continue;
        convertedInPlace[path] = backup.substr(std::strlen("tree/"));
        backupOf[backup.substr(std::strlen("tree/"))] = path;
    }
    EXPECT_FALSE(convertedInPlace.empty());
    for (const auto& [path, bytes] : tree::Read(work.File("tree"))) {
        const std::string full = work.File("tree/" + path);
        auto source = backupOf.find(path);
        auto original = before.find(path);
        if (source != backupOf.end()) {
            EXPECT_EQ(bytes, before.at(source->second)) << path;
        } else if (original == before.end() || convertedInPlace.count(path)) {
            // Converted in place, or a song file: a whole format 1 file.
            EXPECT_TRUE(IsReadable(full)) << path;
            EXPECT_EQ(ProbeFormat(full, true), kFormat1) << path;
        } else {
            EXPECT_EQ(bytes, original->second) << path;
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(work.Path()), fs::directory_iterator()), 2);
}

// A worker that dies fails the file it was converting, and only that one: the file handed to it
// next goes to the worker that replaces it.
TEST(ConvertWorkerTest, DeadWorkerFailsItsFileAndTheRestConvert)
{
    constexpr int kFiles = 400;
    TempDir work;
    fs::create_directories(work.File("tree"));
    for (int number = 0; number < kFiles; ++number)
        fixtures::Format1().WriteTo(work.File("tree/f" + std::to_string(number) + ".mid"));

    CliRun run({"convert", "--to", "0", "--recursive", "--jobs", "2", "--json", "tree"}, work.Path(), work.Path());
    pid_t worker = 0;
    for (int wait = 0; wait < 2000 && worker == 0; ++wait) {
        const std::string out = run.Out();
        std::ifstream children("/proc/" + std::to_string(run.Pid()) + "/task/" + std::to_string(run.Pid()) +
                               "/children");
        if (std::count(out.begin(), out.end(), '\n') >= 20)
            children >> worker;
        usleep(2000);
    }
    ASSERT_GT(worker, 0);
    kill(worker, SIGKILL);
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_EQ(run.Summary(), "cadenzor-cli: " + std::to_string(kFiles - 1) + " converted, 1 failed, 0 skipped")
        << run.Err();
    EXPECT_NE(run.Err().find(": the worker converting it killed by signal 9"), std::string::npos) << run.Err();
}

}  // namespace
