// The command's parts that decide on their own: option parsing, JSON strings, which conversions
// may run side by side and in what order.
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/cli/ConvertOptions.h"
#include "app/cli/InterruptWatch.h"
#include "app/cli/JobQueue.h"
#include "app/cli/WorkerPool.h"

namespace {

ParseResult Parse(std::vector<const char*> arguments, ConvertOptions& options, std::string& error)
{
    arguments.insert(arguments.begin(), "convert");
    return ParseConvertOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

TEST(ConvertOptionsTest, UsageErrorsAreNamed)
{
    const struct {
        std::vector<const char*> arguments;
        const char* error;
    } cases[] = {
        {{"a.mid"}, "--to is required"},
        {{"--to", "3", "a.mid"}, "--to takes 0, 1 or 2"},
        {{"--to", "01x", "a.mid"}, "--to takes 0, 1 or 2"},
        {{"--to"}, "--to needs a value"},
        {{"--to", "1"}, "no file or folder named"},
        {{"--to", "1", "--jobs", "0", "a.mid"}, "--jobs takes a number"},
        {{"--to", "1", "--prefix=", "a.mid"}, "--prefix needs a non-empty value"},
        {{"--to", "1", "--yes=no", "a.mid"}, "--yes takes no value"},
        {{"--to", "1", "-r", "a.mid"}, "unknown option -r"},
    };
    for (const auto& test : cases) {
        ConvertOptions options;
        std::string error;
        EXPECT_EQ(Parse(test.arguments, options, error), ParseResult::UsageError) << test.error;
        EXPECT_EQ(error.rfind(test.error, 0), 0u) << error;
    }
}

TEST(ConvertOptionsTest, EveryOptionInBothSpellings)
{
    ConvertOptions options;
    std::string error;
    ASSERT_EQ(Parse({"--to=2", "--recursive", "--jobs", "3", "--prefix", "take", "--yes", "--dry-run", "--json", "--",
                     "--odd.mid", "b"},
                    options, error),
              ParseResult::Run)
        << error;
    EXPECT_EQ(options.target, 2);
    EXPECT_TRUE(options.recursive && options.replace && options.dryRun && options.json);
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(options.prefix, std::string("take"));
    EXPECT_EQ(options.paths, (std::vector<std::string>{"--odd.mid", "b"}));

    ConvertOptions defaults;
    ASSERT_EQ(Parse({"--to", "0", "-"}, defaults, error), ParseResult::Run);
    EXPECT_GE(defaults.jobs, 1);  // one per core
    EXPECT_EQ(defaults.paths, std::vector<std::string>{"-"});
    EXPECT_EQ(Parse({"--to", "0", "--help"}, defaults, error), ParseResult::Help);
}

TEST(JobQueueTest, NamesThatMayClash)
{
    const struct {
        NameRoot a;
        NameRoot b;
        bool clash;
    } cases[] = {
        {{1, "song", false}, {1, "song", false}, true},    // song.bak
        {{1, "song", true}, {1, "song12", false}, true},   // song12.bak: song's twelfth backup
        {{1, "song", false}, {1, "song12", true}, false},  // song writes song.mid and song.bak only
        {{1, "song1", true}, {1, "song2", true}, false},  {{1, "song", true}, {1, "songs", true}, false},
        {{1, "song", true}, {2, "song", true}, false},    {{1, "", true}, {1, "7", false}, true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(RootsMayClash(test.a, test.b), test.clash) << test.a.root << " " << test.b.root;
        EXPECT_EQ(RootsMayClash(test.b, test.a), test.clash) << test.b.root << " " << test.a.root;
    }
}

TEST(JobQueueTest, ClashingJobsRunOneAtATimeInTheirOrder)
{
    // 0 and 2 clash, 2 and 3 clash, 1 clashes with none.
    JobQueue queue({{1, "a", true}, {1, "b", true}, {1, "a1", false}, {1, "a1", false}});
    EXPECT_EQ(queue.Start(), 0);
    EXPECT_EQ(queue.Start(), 1);
    EXPECT_EQ(queue.Start(), -1);  // 2 waits for 0, and 3 may not pass 2
    queue.Finish(1);
    EXPECT_EQ(queue.Start(), -1);
    queue.Finish(0);
    EXPECT_EQ(queue.Start(), 2);
    EXPECT_EQ(queue.Start(), -1);
    queue.Finish(2);
    EXPECT_EQ(queue.Start(), 3);
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST(JobQueueTest, NextJobComesFromTheFolderWithFewestUnderWay)
{
    // Counted in pairs: a worker's file under way and its next one lie in one folder.
    JobQueue queue(
        {{1, "a", false}, {1, "b", false}, {1, "c", false}, {2, "d", false}, {2, "e", false}, {3, "f", false}});
    EXPECT_EQ(queue.Start(), 0);
    EXPECT_EQ(queue.Start(), 1);
    EXPECT_EQ(queue.Start(), 3);
    EXPECT_EQ(queue.Start(), 4);
    EXPECT_EQ(queue.Start(), 5);
    queue.Finish(0);
    EXPECT_EQ(queue.Start(), 2);  // folder 1 has fewer than a pair under way now
    EXPECT_EQ(queue.Start(), -1);
    EXPECT_EQ(queue.Waiting(), 0u);
}

TEST(JobQueueTest, ReturnedJobKeepsItsTurn)
{
    // 1 clashes with 0; 2 with neither.
    JobQueue queue({{1, "a", true}, {1, "a1", false}, {1, "b", true}});
    EXPECT_EQ(queue.Start(), 0);
    EXPECT_EQ(queue.Start(), 2);
    queue.Return(0);
    EXPECT_EQ(queue.Waiting(), 2u);
    EXPECT_EQ(queue.Start(), 0);
    EXPECT_EQ(queue.Start(), -1);
    queue.Finish(0);
    EXPECT_EQ(queue.Start(), 1);
}

// A worker that has died by the time the command hands it its next file: the write to its pipe
// fails (no SIGPIPE ends the command), the file under way fails and the next one goes back unbegun.
TEST(WorkerPoolTest, AFileHandedToADeadWorkerComesBackAndTheCommandGoesOn)
{
    InterruptWatch interrupt;
    WorkerPool pool(
        1,
        [](const std::string& path) {
            if (path == "die")
                _exit(3);
            return ConversionOutcome();
        },
        interrupt);
    ASSERT_EQ(pool.Size(), 1);
    pool.Start(0, "die");
    usleep(200 * 1000);  // the worker has taken its file and ended
    pool.Start(1, "next");
    std::vector<std::pair<int, ConversionOutcome>> finished;
    std::vector<int> notStarted;
    while (pool.Busy() > 0)
        pool.Wait(finished, notStarted);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].first, 0);
    EXPECT_EQ(finished[0].second.result, ConversionResult::Failed);
    EXPECT_EQ(notStarted, std::vector<int>{1});
}

}  // namespace
