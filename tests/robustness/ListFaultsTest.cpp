// The file list's directory scan over entries that are no regular files: a named pipe, which no one
// ever writes, is passed over instead of waited on for ever.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/model/MidiFileList.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/TempDir.h"

namespace {

TEST(ListFaults, DirectoryScanPassesOverANamedPipe)
{
    TempDir dir;
    SmfBuilder::WriteFileBytes(dir.File("a.mid"), fixtures::Format0().Build());
    ASSERT_EQ(mkfifo(dir.File("pipe.mid").c_str(), 0600), 0);

    // In a child process, so that a scan that waits on the pipe ends with the alarm, not the suite.
    EXPECT_EXIT(
        {
            alarm(10);
            ListOptions options{1};
            MidiFileList list(options);
            list.AddDirectory(dir.Path() + "/");
            std::exit(list.Count() == 1 && list.PathAt(0) == dir.File("a.mid") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
