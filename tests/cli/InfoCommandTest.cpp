// The info subcommand: one JSON line per file in argument order, the text report, exit statuses.
#include <gtest/gtest.h>

#include "app/cli/InfoCommand.h"
#include "tests/support/SmfBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToolRun.h"

namespace {

// Runs RunInfoCommand through RunTool, which hands back the exit status and both output streams,
// and compares them with exact text. SetUp writes one good file, the same file cut short, and a
// text file, so the tests cover the statuses ok, damaged and not-midi. The numbers expected in the
// tests follow from the bytes of that one track, so changing an event there changes the JSON and
// the text report together.
class InfoCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        SmfBuilder()
            .Header(0, -1, 96)
            .Track(Concat({{0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x40, 0x60,
                            0x80, 0x3C, 0x00},
                           EndOfTrack()}))
            .WriteTo(m_song);
        // Made from the finished song, so that file has to be written first. The song has 14 bytes
        // of header, 8 of track header and 23 of events, 45 in all; the cut leaves 43 and ends
        // inside the end-of-track event.
        Bytes cut = SmfBuilder::ReadFileBytes(m_song);
        cut.resize(cut.size() - 2);
        SmfBuilder::WriteFileBytes(m_damaged, cut);
        SmfBuilder::WriteFileBytes(m_text, {'h', 'i', '\n'});
    }

    // Has to stay above the paths: members are initialized in the order declared, and the paths
    // call m_dir.File.
    TempDir m_dir;
    std::string m_song = m_dir.File("song.mid");
    std::string m_damaged = m_dir.File("damaged.mid");
    std::string m_text = m_dir.File("text.mid");
};

// Keeps only text that ends in a newline: "a\nb" gives just "a". An output line without its
// newline therefore shows up as a wrong line count.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_F(InfoCommandTest, WritesOneJsonLinePerFileInArgumentOrder)
{
    ToolRun run = RunTool(RunInfoCommand, {"info", "--json", m_damaged, m_song, m_text});
    EXPECT_EQ(run.result, kExitDamaged);
    // Damage is told in the JSON and by the exit status, and standard error stays empty.
    EXPECT_EQ(run.err, "");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u);
    // The header of the cut file is whole, so format and division are still reported. Searching
    // with rfind at position 0 compares only the start of the line.
    EXPECT_EQ(lines[0].rfind("{\"path\":\"" + m_damaged + "\",\"status\":\"damaged\",\"format\":0,\"division\":96,", 0),
              0u);
    // The offset is the length of the cut file, where the next byte was wanted.
    EXPECT_NE(lines[0].find("\"error\":\"unexpected end of file\",\"error_offset\":43,"), std::string::npos);
    EXPECT_EQ(
        lines[1].rfind("{\"path\":\"" + m_song +
                           "\",\"status\":\"ok\",\"format\":0,\"division\":96,\"tracks\":[{"
                           "\"number\":1,\"name\":\"Song\",\"events\":5,\"notes\":1,\"channels\":[1],\"end_ticks\":96,",
                       0),
        0u);
    // The note lasts 0x60 = 96 ticks, one quarter note at division 96. The track sets no tempo, so
    // the MIDI default of 120 quarter notes a minute makes that 0.5 seconds.
    EXPECT_NE(
        lines[1].find("\"notes\":1,\"duration_ticks\":96,\"duration_seconds\":0.5,\"warnings\":[],\"error\":null,"),
        std::string::npos);
    EXPECT_NE(lines[1].find("\"programs\":[{\"program\":5,\"name\":\"Electric Piano 2\"}]"), std::string::npos);
    EXPECT_EQ(lines[2].rfind("{\"path\":\"" + m_text +
                                 "\",\"status\":\"not-midi\",\"format\":null,\"division\":null,"
                                 "\"tracks\":[],",
                             0),
              0u);
    EXPECT_NE(lines[2].find("\"error\":\"missing midi header MThd\",\"error_offset\":0,"), std::string::npos);
}

TEST_F(InfoCommandTest, PrintsAReadableReportByDefault)
{
    ToolRun run = RunTool(RunInfoCommand, {"info", m_song, m_text});
    EXPECT_EQ(run.result, kExitDamaged);
    // The whole report is compared, with the blank line between two files. The 5 events are the
    // name, the program change, note on, note off and the end of the track.
    EXPECT_EQ(run.out, m_song +
                           ": ok\n"
                           "  format 0, 1 track (1 declared), 96 ticks per quarter note\n"
                           "  duration 0:00.500, 96 ticks, 0 bars 1 beat, 1 note\n"
                           "  conversion to format 1: 2 tracks, a tempo track and one for each of channel 1\n"
                           "  track 1 \"Song\": 5 events, 1 note, ends at tick 96\n"
                           "    channel 1: 1 note C4 to C4, program 5 Electric Piano 2\n"
                           "\n" +
                           m_text +
                           ": not-midi\n"
                           "  not a MIDI file\n"
                           "  error: byte 0: missing midi header MThd\n");
}

TEST_F(InfoCommandTest, ExitsWith0OnlyWhenEveryFileReads)
{
    EXPECT_EQ(RunTool(RunInfoCommand, {"info", m_song, m_song}).result, kExitDone);
    // One file that cannot be read decides the status, even when another file reads well.
    EXPECT_EQ(RunTool(RunInfoCommand, {"info", "--json", m_song, m_dir.File("missing.mid")}).result, kExitDamaged);
}

TEST_F(InfoCommandTest, RefusesBadUsageWithItsUsage)
{
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"info"}, "cadenzor-cli info: no file given\n"},
        {{"info", "--json"}, "cadenzor-cli info: no file given\n"},
        {{"info", "--yaml", "song.mid"}, "cadenzor-cli info: unknown option --yaml\n"},
    };
    for (const auto& test : cases) {
        ToolRun run = RunTool(RunInfoCommand, test.arguments);
        EXPECT_EQ(run.result, kExitUsage);
        EXPECT_EQ(run.out, "");
        // The reason comes first and the usage line follows it, both on standard error, so a
        // reader of standard output gets nothing.
        EXPECT_EQ(run.err, test.message + "usage: cadenzor-cli info [--json] [--] FILE...\n");
    }
}

TEST_F(InfoCommandTest, TakesEveryArgumentAfterTheDoubleDashAsAFile)
{
    m_dir.Enter();
    // The bare name starts with a dash and would look like an option if it stood before the double
    // dash. It is relative, so the folder has to be entered first.
    SmfBuilder::WriteFileBytes("-json", SmfBuilder::ReadFileBytes(m_song));
    ToolRun run = RunTool(RunInfoCommand, {"info", "--json", "--", "-json", "-"});
    EXPECT_EQ(run.result, kExitDamaged);  // "-" names a file too, and there is none
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind(R"({"path":"-json","status":"ok",)", 0), 0u);
    // A file that does not exist still gets its own line, with the status not-midi.
    EXPECT_EQ(lines[1].rfind(R"({"path":"-","status":"not-midi",)", 0), 0u);
}

}  // namespace
