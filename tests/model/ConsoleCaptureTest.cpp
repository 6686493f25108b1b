// ConsoleCapture: what a converter prints on either stream is kept in order, as a screen shows it,
// and the streams work as before afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/model/ConsoleCapture.h"

namespace {

// Output goes through three ways here: buffered stdout, stderr and a raw write to the descriptor.
// The order holds only if no stdout text waits in a buffer while later text passes it.
TEST(ConsoleCapture, KeepsBothStreamsInOrderAsTheScreenShowsThem)
{
    ConsoleCapture capture;
    std::printf("write tempo track\n");
    // Each carriage return lets the next figure overwrite the last, so of 0%, 10% and 100% only
    // 100% stays.
    std::fprintf(stderr, "0%%\r10%%\r100%%\r");
    std::fputs("\n", stderr);
    std::printf("// error: illegal midi command 12\n");
    ::write(STDERR_FILENO, "raw: descriptor\n", 16);
    // The two leading newlines would give empty lines, which the expected text leaves out, and the
    // unfinished last line gains a newline.
    std::printf("\n\nlast line without end");
    EXPECT_EQ(capture.Finish(),
              "write tempo track\n100%\n// error: illegal midi command 12\nraw: descriptor\nlast line without end\n");
}

TEST(ConsoleCapture, StreamsAreBackAfterFinishAndAfterDestruction)
{
    // The test framework's capture stands in for the terminal and receives what ConsoleCapture
    // lets through.
    testing::internal::CaptureStdout();
    {
        ConsoleCapture capture;
        std::printf("kept\n");
        EXPECT_EQ(capture.Finish(), "kept\n");
        std::printf("after finish\n");
    }
    {
        ConsoleCapture unfinished;
        std::printf("dropped\n");
    }
    std::printf("after destruction\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "after finish\nafter destruction\n");
}

TEST(ConsoleCapture, FloodOfWarningsIsCutWithItsSize)
{
    ConsoleCapture capture;
    const std::string line = "warning: invalid note value used\n";
    const int lines = 2000;
    for (int i = 0; i < lines; ++i)
        std::fputs(line.c_str(), stderr);
    const std::string text = capture.Finish();
    // The line has 33 bytes, so 2000 of them make 66000, and the rest is what exceeds kKeptBytes.
    const long rest = static_cast<long>(line.size()) * lines - ConsoleCapture::kKeptBytes;
    EXPECT_LT(text.size(), static_cast<size_t>(ConsoleCapture::kKeptBytes) + 100);
    EXPECT_NE(text.find("(" + std::to_string(rest) + " more bytes of output)"), std::string::npos);
}

}  // namespace
