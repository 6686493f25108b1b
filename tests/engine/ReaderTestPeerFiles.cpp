// Reader tests: every file of the shared peer collection is read to the verdict its own text and
// the reader's rules call for, the same in windowed and whole-file mode and with direct callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/engine/ReaderTestSupport.h"
#include "tests/support/PeerFiles.h"

namespace {

using Lines = std::vector<std::string>;

// The files that must fail, with their one error.
const std::map<std::string, std::string> kFailures = {
    {"test-corrupt-file-missing-byte.mid", "error: unexpected end of file"},
    {"test-empty-file.mid", "error: missing midi header MThd"},
    {"test-not-a-midi-file.mid", "error: missing midi header MThd"},
    {"test-non-midi-track.mid", "error: missing midi track MTrk"},  // other chunks are not skipped
    {"test-illegal-message-all.mid", "error: unexpected command byte F1"},
    {"test-illegal-message-f1-xx.mid", "error: unexpected command byte F1"},
    {"test-illegal-message-f4.mid", "error: unexpected command byte F4"},
    {"test-illegal-message-f5.mid", "error: unexpected command byte F5"},
    {"test-illegal-message-f9.mid", "error: unexpected command byte F9"},
    {"test-illegal-message-fd.mid", "error: unexpected command byte FD"},
};

// Verdict and log of one read. Progress lines are already removed, so two logs can be compared
// directly.
struct PeerRead {
    bool ok;
    Lines log;
};

// The reader type is a parameter so that DirectRecordingReader goes through the same steps as the
// default one.
template <class Reader = RecordingReader> PeerRead Read(const std::string& path, int mode)
{
    Reader reader(path.c_str(), nullptr, 0, mode);
    bool ok = reader.ReadFile();
    return {ok, reader.Texts({"Progress"})};
}

// Keeps errors and warnings in their order. Comparing the whole result also catches a message
// nobody expected.
Lines Messages(const Lines& log)
{
    Lines messages;
    for (const std::string& line : log)
        if (line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0)
            messages.push_back(line);
    return messages;
}

// Counts lines whose first word is exactly the given one. The space matters: "Sysex" must not
// count a "SysexInFile" line.
size_t Count(const Lines& log, const std::string& word)
{
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line == word || line.rfind(word + " ", 0) == 0;
    }));
}

// The windowed read is judged against the table above; the whole-file and direct reads are then
// compared with it line by line, so all three have to agree on failures as well.
TEST(ReaderPeerFiles, EachFileGetsItsVerdict)
{
    SKIP_WITHOUT_PEER_FILES();
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(PeerFilesDir())) {
        if (entry.path().extension() != ".mid")
            continue;
        ++files;
        std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        PeerRead windowed = Read(entry.path().string(), MidiStream::ReadWindowed);
        auto failure = kFailures.find(name);
        if (failure != kFailures.end()) {
            EXPECT_FALSE(windowed.ok);
            // Exactly one message is allowed, so a file with several illegal bytes has to stop at
            // the first, F1.
            EXPECT_EQ(Messages(windowed.log), Lines{failure->second});
            EXPECT_EQ(Count(windowed.log, "FileEnd"), 0u);
        } else {
            EXPECT_TRUE(windowed.ok);
            Lines expected;
            // The one file that may warn. It is still read to the end.
            if (name == "test-2-tracks-type-0.mid")
                expected.push_back("warning: wrong midi type");
            EXPECT_EQ(Messages(windowed.log), expected);
            EXPECT_EQ(windowed.log.back(), "FileEnd");
        }
        PeerRead whole = Read(entry.path().string(), MidiStream::WholeFile);
        EXPECT_EQ(whole.ok, windowed.ok);
        EXPECT_EQ(whole.log, windowed.log);
        PeerRead direct = Read<DirectRecordingReader>(entry.path().string(), MidiStream::ReadWindowed);
        EXPECT_EQ(direct.ok, windowed.ok);
        EXPECT_EQ(direct.log, windowed.log);
    }
    // Guards against a loop that passes because it found few files or none. Adding a .mid file to
    // the collection means changing this number.
    EXPECT_EQ(files, 72u);
}

TEST(ReaderPeerFiles, WhatTheFilesContain)
{
    SKIP_WITHOUT_PEER_FILES();
    // Callback names are matched as the first word of a log line. A count of 0 is a check too: it
    // proves that the callback stayed away.
    struct Case {
        const char* file;
        const char* callback;
        size_t count;
    } cases[] = {
        {"test-sysex-7e-09-01-gm1-enable.mid", "GmReset", 1},
        {"test-xg-doggy-40-00-30.mid", "XgReset", 1},
        {"test-smpte-offset.mid", "SmpteOffset", 1},
        {"test-illegal-message-f2-xx-xx.mid", "SongPosition", 1},
        {"test-running-status-sysex.mid", "NoteOn", 8},
        {"test-running-status-metaevent.mid", "NoteOn", 8},
        {"test-vlq-4-byte.mid", "NoteOn", 8},
        {"test-2-tracks-type-2.mid", "TrackEnd", 2},
        {"test-karaoke-kar.mid", "Tempo", 1},
        // Running status inside each RPN 0/0 sequence: no pitch-bend-range event, the controllers each.
        {"test-rpn-00-00-pitch-bend-range.mid", "PitchBendRange", 0},
        {"test-rpn-00-00-pitch-bend-range.mid", "RpnMsb", 6},
        {"test-rpn-00-00-pitch-bend-range.mid", "DataEntry", 6},
    };
    for (const Case& c : cases) {
        // Names file and callback, since one file appears in several rows.
        SCOPED_TRACE(std::string(c.file) + " " + c.callback);
        PeerRead read = Read(PeerFilesDir() + "/" + c.file, MidiStream::ReadWindowed);
        // A file that failed halfway could still reach its count, so the verdict is checked as
        // well.
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(Count(read.log, c.callback), c.count);
    }
}

}  // namespace
