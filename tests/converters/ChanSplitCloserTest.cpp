// chansplt's background closer: every file handed over is closed by the time the closer is gone, a
// short one at once.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "converters/chansplt/BackgroundCloser.h"
#include "tests/support/OpenFiles.h"

namespace {

constexpr size_t kLong = BackgroundCloser::kWorthAThread;

struct CloserCase {
    const char* what;
    std::vector<size_t> sizes;  // of the files, in the order they are handed over
};

const CloserCase kCloserCases[] = {
    {"short files", {0, 100, kLong - 1}},
    {"long files", {kLong, 3 * kLong, kLong, 40 * kLong}},
    {"long and short files in turn", {kLong, 10, 5 * kLong, kLong - 1, kLong, 0}},
};

TEST(ChanSplitCloser, EveryFileHandedOverIsClosedByTheTimeTheCloserIsGone)
{
    for (const CloserCase& c : kCloserCases) {
        const int before = OpenFileCount();
        {
            BackgroundCloser closer;
            for (size_t size : c.sizes) {
                FILE* file = std::tmpfile();
                ASSERT_NE(file, nullptr);
                const int open = OpenFileCount();
                closer.Close(file, size);
                // The thread may close a long file meanwhile.
                if (size < kLong) {
                    EXPECT_LE(OpenFileCount(), open - 1) << c.what << ": a short file is closed at once";
                }
            }
        }
        EXPECT_EQ(OpenFileCount(), before) << c.what;
    }
}

}  // namespace
