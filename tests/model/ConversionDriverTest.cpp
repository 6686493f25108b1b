// The conversion driver on real files through the real converters: every route, what is left on
// disk and in the list after each outcome, and the questions and messages the user gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/model/ConversionDriver.h"
#include "app/model/DriverFileNames.h"
#include "app/model/DriverStrings.h"
#include "app/model/FormatProbe.h"
#include "converters/FileNames.h"
#include "converters/common/ConverterProgress.h"
#include "tests/model/RefusingFileSystem.h"
#include "tests/support/DriverSession.h"
#include "tests/support/MidiFixtures.h"
#include "tests/support/RecordingPrompts.h"
#include "tests/support/TempDir.h"

namespace {

using Names = std::set<std::string>;

// The driver on the real disk, except for the operations a test makes refuse.
class ConversionDriverTest : public DriverSession<RefusingFileSystem> {
protected:
    // Writes the file and lists it; its index.
    int Add(const std::string& name, const Bytes& bytes)
    {
        // A failed listing is only recorded by EXPECT_TRUE, so the caller still gets whatever
        // FindPath returns for the path.
        const std::string path = Write(name, bytes);
        EXPECT_TRUE(list.AddPath(path)) << name;
        return list.FindPath(path);
    }

    // Gives bare names without folders, and does not descend into subfolders. Being a set, it
    // compares equal whatever order the directory is read in, and a leftover file fails the
    // comparison just as a missing one does.
    Names FilesOnDisk() const
    {
        Names names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

// One in-place route, with the track count its converted file must have. The source format also
// picks the fixture that is written.
struct InPlaceCase {
    int source;
    int target;
    int tracksAfter;
};

// All four routes share one folder and one list, so the checks after the loop see what any of them
// left behind: two files for each route, eight in all, and still four entries.
TEST_F(ConversionDriverTest, InPlaceRoutesConvertAndKeepTheBackup)
{
    const InPlaceCase cases[] = {
        {kFormat0, kFormat1, 3},  // tempo track and one per channel
        {kFormat0, kFormat2, 1},
        {kFormat1, kFormat0, 1},
        {kFormat1, kFormat2, 1},  // through a temporary format 0 file
    };
    Names expectedFiles;
    for (const InPlaceCase& c : cases) {
        const std::string base = "from" + std::to_string(c.source) + "to" + std::to_string(c.target);
        SCOPED_TRACE(base);
        // Kept in memory because the conversion overwrites the file, and the backup is compared
        // with these bytes.
        const Bytes original = FileOfFormat(c.source);
        const int index = Add(base + ".mid", original);

        driver.ConvertEntry(index, c.target);

        // The list's format and the file's own are checked separately, since the entry could be
        // updated without the file being right, or the other way round.
        EXPECT_EQ(list.FormatAt(index), c.target);
        EXPECT_EQ(ProbeFormat(dir.File(base + ".mid"), true), c.target);
        EXPECT_EQ(ProbeTrackCount(dir.File(base + ".mid")), c.tracksAfter);
        EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(base + ".bak")), original);
        expectedFiles.insert({base + ".mid", base + ".bak"});
    }
    EXPECT_EQ(FilesOnDisk(), expectedFiles);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(list.Count(), 4);
}

// The second conversion finds song.bak taken and must go on to song1.bak. Reusing the first name
// would lose the only copy of the format 0 original.
TEST_F(ConversionDriverTest, EachConversionGetsItsOwnBackup)
{
    const Bytes format0 = fixtures::Format0().Build();
    const int index = Add("song.mid", format0);
    driver.ConvertEntry(index, kFormat1);
    // Read between the two conversions, because the second one replaces song.mid and these bytes
    // then exist only in its backup.
    const Bytes format1 = SmfBuilder::ReadFileBytes(dir.File("song.mid"));
    driver.ConvertEntry(index, kFormat0);

    EXPECT_EQ(list.FormatAt(index), kFormat0);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song.bak")), format0);
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song1.bak")), format1);
    EXPECT_EQ(ProbeFormat(dir.File("song1.bak"), true), kFormat1);
    EXPECT_EQ(FilesOnDisk(), (Names{"song.mid", "song.bak", "song1.bak"}));
}

// Each call has one reason to do nothing: the entry already has the target format, the target is
// no MIDI file format (3 and -1), the index lies before or just past the list, the path is empty,
// or the source format is the error value. None may leave a backup, change the entry or show a
// message.
TEST_F(ConversionDriverTest, NothingToDoTouchesNothing)
{
    const Bytes original = fixtures::Format1().Build();
    const int index = Add("song.mid", original);
    driver.ConvertEntry(index, kFormat1);
    driver.ConvertEntry(index, 3);
    driver.ConvertEntry(index, -1);
    driver.ConvertEntry(-1, kFormat0);
    driver.ConvertEntry(list.Count(), kFormat0);
    driver.ConvertFile("", kFormat1, kFormat0);
    driver.ConvertFile(dir.File("song.mid"), kFormatError, kFormat0);

    EXPECT_EQ(FilesOnDisk(), Names{"song.mid"});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song.mid")), original);
    EXPECT_EQ(list.FormatAt(index), kFormat1);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ConversionDriverTest, UnreadableEntryBecomesAnErrorEvenWithoutTheCheckOption)
{
    const Bytes cutShort = fixtures::CutShortFormat1();
    const int index = Add("cut.mid", cutShort);
    // Listing the file does not notice the damage, so the entry starts as an ordinary format 1.
    // Without this the test would not show that the conversion itself turns it into an error.
    ASSERT_EQ(list.FormatAt(index), kFormat1);

    const ConversionOutcome outcome = driver.ConvertEntry(index, kFormat0);

    EXPECT_EQ(list.FormatAt(index), kFormatError);
    // The reader's reason, for the row's tooltip and the failure list.
    EXPECT_NE(list.ReadErrorAt(index).find("at offset 0x"), std::string::npos) << list.ReadErrorAt(index);
    EXPECT_NE(outcome.message.find(list.ReadErrorAt(index)), std::string::npos) << outcome.message;
    // No backup appears either: the unreadable source is turned down without leaving a copy
    // behind.
    EXPECT_EQ(FilesOnDisk(), Names{"cut.mid"});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("cut.mid")), cutShort);
    EXPECT_TRUE(prompts.messages.empty());
}

// ConvertFile takes the source format from its caller, so the test can state a wrong one. In the
// first case a format 1 file is announced as format 0 and the split refuses it. In the second a
// format 0 file is announced as format 1, and the route by way of a temporary file is refused.
TEST_F(ConversionDriverTest, ConverterFailureRestoresTheSource)
{
    // A converter refuses a source of the wrong format, as when the file changed after its probe.
    const struct {
        const char* name;
        int actualFormat;
        int source;
        int target;
        const char* refusal;  // the converter's own words
    } cases[] = {
        {"chansplt.mid", kFormat1, kFormat0, kFormat1, "is already format 1"},
        {"chained.mid", kFormat0, kFormat1, kFormat2, "is already format 0"},
    };
    Names expectedFiles;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes original = FileOfFormat(c.actualFormat);
        const std::string path = dir.File(c.name);
        SmfBuilder::WriteFileBytes(path, original);
        // The recorder is shared by both cases, so without clearing it the second would count the
        // first one's message too.
        prompts.messages.clear();

        const ConversionOutcome outcome = driver.ConvertFile(path, c.source, c.target);

        // The converter's own refusal is kept for the user, not printed on the terminal.
        EXPECT_NE(outcome.converterOutput.find(c.refusal), std::string::npos) << outcome.converterOutput;
        // Unlike a refused write, a failed converter leaves the backup in place, so source and
        // backup both hold the original bytes afterwards.
        const std::string backup = StripExtension(path) + ".bak";
        EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
        EXPECT_EQ(SmfBuilder::ReadFileBytes(backup), original);
        // Stops the test here if there is no message, since the next lines read the first element.
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].id, kConversionFailedString);
        EXPECT_EQ(prompts.messages[0].text, "Conversion of file " + path + " failed");
        expectedFiles.insert({c.name, std::filesystem::path(backup).filename().string()});
    }
    EXPECT_EQ(FilesOnDisk(), expectedFiles);  // no temporary file left
}

// The two refusals come one after the other on the same entry, and the message order below shows
// which call gave which. Both must leave the entry at format 0, or the second call would have
// nothing to convert.
TEST_F(ConversionDriverTest, RefusedBackupOrWriteLeavesTheSourceAlone)
{
    const Bytes original = fixtures::Format0().Build();
    const int index = Add("song.mid", original);
    const std::string path = dir.File("song.mid");

    files.refuseBackupCopy = true;
    driver.ConvertEntry(index, kFormat1);
    // The backup has to succeed again for the second call, or it would stop at the same point as
    // the first and never reach the write protection.
    files.refuseBackupCopy = false;
    files.writeProtected = true;
    driver.ConvertEntry(index, kFormat1);

    EXPECT_EQ(MessageIds(), (std::vector<int>{kBackupFailedString, kWriteProtectedString}));
    EXPECT_EQ(prompts.messages[0].text, "Unable to backup file " + path + " to " + dir.File("song.bak"));
    EXPECT_EQ(prompts.messages[1].text, "Cannot modify file " + path + " because it is write protected");
    EXPECT_EQ(FilesOnDisk(), Names{"song.mid"});  // the backup just made is deleted again
    EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
    EXPECT_EQ(list.FormatAt(index), kFormat0);
}

TEST_F(ConversionDriverTest, PathsThatLookLikeOptionsStillConvert)
{
    // The bare name is used on purpose: dir.File would put the folder in front, and the path would
    // no longer begin with a dash.
    SmfBuilder::WriteFileBytes("-song.mid", fixtures::Format0().Build());
    ASSERT_TRUE(list.AddPath("-song.mid"));

    driver.ConvertEntry(0, kFormat1);
    // The entry is format 1 by now, so this takes the route through a temporary format 0 file and
    // passes the dashed name along it too.
    driver.ConvertEntry(0, kFormat2);

    EXPECT_EQ(list.FormatAt(0), kFormat2);
    // The backups keep the dash as well, and are numbered as usual: the format 0 original first,
    // then the format 1 file that the first conversion made.
    EXPECT_EQ(ProbeFormat("-song.bak", true), kFormat0);
    EXPECT_EQ(ProbeFormat("-song1.bak", true), kFormat1);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ConversionDriverTest, SongRouteWritesOneFilePerSongUnderTheDefaultPrefix)
{
    for (int target : {kFormat0, kFormat1}) {
        SCOPED_TRACE(target);
        // Each target gets its own folder, list, prompts and driver. In a shared folder the second
        // round would find song1.mid to song3.mid from the first and ask about replacing them.
        TempDir songDir;
        // With songDir as the working directory, a temporary song named without a folder would
        // also turn up in the listing at the end.
        songDir.Enter();
        MidiFileList songList{options};
        RecordingPrompts songPrompts;
        ConversionDriver songDriver{songList, songPrompts, files};
        const Bytes original = fixtures::Format2(3).Build();
        const std::string path = songDir.File("song.mid");
        SmfBuilder::WriteFileBytes(path, original);
        ASSERT_TRUE(songList.AddPath(path));

        songDriver.ConvertEntry(0, target);

        ASSERT_EQ(songPrompts.prefixPrompts.size(), 1u);
        EXPECT_EQ(songPrompts.prefixPrompts[0], "Please enter a prefix for new filenames converted from " + path + ":");
        // The proposed prefix is the source's path without its extension. A song's name is the
        // prefix, its number and .mid, so the first one becomes song1.mid.
        EXPECT_EQ(songPrompts.prefixDefaults[0], songDir.File("song"));
        EXPECT_TRUE(songPrompts.messages.empty());
        EXPECT_TRUE(songPrompts.questions.empty());
        // This route only reads the source: its bytes and its entry stay format 2, and the listing
        // below has no backup.
        EXPECT_EQ(SmfBuilder::ReadFileBytes(path), original);
        EXPECT_EQ(songList.FormatAt(0), kFormat2);
        ASSERT_EQ(songList.Count(), 4);
        // Songs are numbered from 1 and listed in order behind the source at index 0, so here a
        // song's number is also its index.
        for (int song = 1; song <= 3; ++song) {
            const std::string songPath = songDir.File("song" + std::to_string(song) + ".mid");
            EXPECT_EQ(songList.PathAt(song), songPath);
            EXPECT_EQ(songList.FormatAt(song), target);
            EXPECT_EQ(ProbeFormat(songPath, true), target);
        }
        Names onDisk;
        for (const auto& entry : std::filesystem::directory_iterator(songDir.Path()))
            onDisk.insert(entry.path().filename().string());
        EXPECT_EQ(onDisk, (Names{"song.mid", "song1.mid", "song2.mid", "song3.mid"}));  // no temporary songs
    }
}

TEST_F(ConversionDriverTest, SongRouteUsesTheTypedPrefix)
{
    const int index = Add("song.mid", fixtures::Format2(2).Build());
    // The typed text replaces the proposed prefix entirely, so no file is named after the source.
    prompts.typedPrefix = dir.File("take");
    driver.ConvertEntry(index, kFormat0);
    EXPECT_EQ(FilesOnDisk(), (Names{"song.mid", "take1.mid", "take2.mid"}));
    EXPECT_EQ(list.Count(), 3);
}

// Two ways of giving no prefix: the prompt is cancelled, or it is confirmed with nothing typed. An
// empty prefix must not lead to songs named just 1.mid, 2.mid and 3.mid.
TEST_F(ConversionDriverTest, CancelledOrEmptyPrefixChangesNothing)
{
    const int index = Add("song.mid", fixtures::Format2(3).Build());
    prompts.confirmPrefix = false;
    driver.ConvertEntry(index, kFormat0);
    prompts.confirmPrefix = true;
    prompts.typedPrefix = "";
    driver.ConvertEntry(index, kFormat1);

    // Shows that both calls got as far as the prompt, so it was the answer that stopped them.
    EXPECT_EQ(prompts.prefixPrompts.size(), 2u);
    EXPECT_EQ(FilesOnDisk(), Names{"song.mid"});
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.FormatAt(index), kFormat2);
    EXPECT_TRUE(prompts.messages.empty());
}

// With a single existing file the driver asks a plain yes or no question. Several existing files
// go through the other kind of question, which has its own test.
TEST_F(ConversionDriverTest, ExistingSongFileIsReplacedOnlyWhenTheUserSaysYes)
{
    // These four bytes are no MIDI file, so the format probe at the end can tell a replaced file
    // from a kept one.
    const Bytes users = {'m', 'i', 'n', 'e'};
    const int index = Add("song.mid", fixtures::Format2(3).Build());
    SmfBuilder::WriteFileBytes(dir.File("song2.mid"), users);

    prompts.answerYes = false;
    driver.ConvertEntry(index, kFormat1);
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0],
              "The file " + dir.File("song2.mid") + " already exists.\nDo you want to replace it?");
    // No to one file drops the whole conversion: song1.mid and song3.mid were free, yet they are
    // not written either.
    EXPECT_EQ(FilesOnDisk(), (Names{"song.mid", "song2.mid"}));
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song2.mid")), users);
    EXPECT_EQ(list.Count(), 1);

    prompts.answerYes = true;
    driver.ConvertEntry(index, kFormat1);
    // The earlier no is not remembered, so the second attempt asks again.
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(ProbeFormat(dir.File("song2.mid"), true), kFormat1);
    EXPECT_TRUE(prompts.messages.empty());
}

// Answers are taken from replaceAnswers in turn, one for each existing file. The first call ends
// at Cancel for song2.mid, so song3.mid is not asked about. The second needs one answer for all
// three.
TEST_F(ConversionDriverTest, SeveralExistingSongFilesAreAskedWithYesToAllAndCancel)
{
    const Bytes users = {'m', 'i', 'n', 'e'};
    const int index = Add("song.mid", fixtures::Format2(3).Build());
    for (const char* name : {"song1.mid", "song2.mid", "song3.mid"})
        SmfBuilder::WriteFileBytes(dir.File(name), users);

    // Cancel keeps every file and asks the command to stop.
    prompts.replaceAnswers = {ReplaceAnswer::Yes, ReplaceAnswer::Cancel};
    ConversionOutcome cancelled = driver.ConvertEntry(index, kFormat0);
    EXPECT_TRUE(cancelled.stopBatch);
    EXPECT_EQ(prompts.replaceQuestions.size(), 2u);
    EXPECT_TRUE(prompts.replaceQuestions[0].second);
    // This file was answered with Yes before the Cancel, and still holds the user's bytes. No file
    // may be replaced until the questions are through.
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("song1.mid")), users);

    // Yes to all is the last question.
    prompts.replaceQuestions.clear();
    prompts.replaceAnswers = {ReplaceAnswer::YesToAll};
    ConversionOutcome replaced = driver.ConvertEntry(index, kFormat0);
    EXPECT_EQ(replaced.result, ConversionResult::Converted);
    EXPECT_FALSE(replaced.stopBatch);
    EXPECT_EQ(prompts.replaceQuestions.size(), 1u);
    for (const char* name : {"song1.mid", "song2.mid", "song3.mid"})
        EXPECT_EQ(ProbeFormat(dir.File(name), true), kFormat0) << name;
}

TEST_F(ConversionDriverTest, RelativePrefixPutsTheSongsBesideTheSource)
{
    // The working directory is another one than the source's.
    TempDir elsewhere;
    const int index = Add("medley.mid", fixtures::Format2(2).Build());
    elsewhere.Enter();
    prompts.typedPrefix = "take";
    ConversionOutcome outcome = driver.ConvertEntry(index, kFormat1);
    // The prefix "take" has no folder, so it is placed in the source's folder and not in the
    // working directory.
    EXPECT_EQ(outcome.outputs, (std::vector<std::string>{dir.File("take1.mid"), dir.File("take2.mid")}));
    EXPECT_EQ(list.PathAt(1), dir.File("take1.mid"));
    // Neither a song nor a temporary file may be left in the working directory.
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
}

// Named by a relative path (as on a command line), the source's proposed prefix is already
// beside it: the songs go there, not into a copy of its folder path below it.
TEST_F(ConversionDriverTest, DefaultPrefixOfARelativeSourceStaysBesideIt)
{
    // The source lies two folders down, so that putting its folder in front of the prefix twice
    // would show, as music/sub/music/sub/set1.mid.
    std::filesystem::create_directories(dir.File("music/sub"));
    SmfBuilder::WriteFileBytes(dir.File("music/sub/set.mid"), fixtures::Format2(2).Build());
    ASSERT_TRUE(list.AddPath("music/sub/set.mid"));
    const ConversionOutcome outcome = driver.ConvertEntry(0, kFormat0);
    EXPECT_EQ(outcome.result, ConversionResult::Converted) << outcome.message;
    // The outputs keep the relative form in which the source was named.
    EXPECT_EQ(outcome.outputs, (std::vector<std::string>{"music/sub/set1.mid", "music/sub/set2.mid"}));
    EXPECT_EQ(ProbeFormat(dir.File("music/sub/set2.mid"), true), kFormat0);
}

TEST_F(ConversionDriverTest, ProgressOfEveryRouteReachesTheObserver)
{
    // Collects every value reported, so that a route's whole course can be checked and not just
    // its last value.
    struct Percentages : ConverterProgress {
        void OnConverterProgress(int percent) override { seen.push_back(percent); }
        std::vector<int> seen;
    } observer;
    // The observer is shared by all converters and this one is a local, so the previous one is
    // kept here and put back at the end.
    ConverterProgress* before = SetConverterProgress(&observer);
    const int format0 = Add("zero.mid", fixtures::Format0().Build());
    const int format1 = Add("one.mid", fixtures::Format1().Build());
    const int format2 = Add("two.mid", fixtures::Format2(2).Build());
    // The entry format1 is used twice. The second route turns it into format 0, so the last one
    // starts from there and not from format 1.
    const struct {
        int index;
        int target;
    } routes[] = {{format0, kFormat1}, {format1, kFormat0}, {format2, kFormat0}, {format1, kFormat2}};
    for (const auto& route : routes) {
        SCOPED_TRACE(list.PathAt(route.index));
        observer.seen.clear();
        // The prefix matters only for the format 2 source, the third entry: index 2 gives
        // song2_1.mid and song2_2.mid, which clash with no other file here.
        prompts.typedPrefix = dir.File("song" + std::to_string(route.index) + "_");
        EXPECT_EQ(driver.ConvertEntry(route.index, route.target).result, ConversionResult::Converted);
        // Each converter counts its own way (trakmerg by the track bytes merged, which stops
        // short of the file's end), so only the range is common.
        ASSERT_FALSE(observer.seen.empty());
        for (int percent : observer.seen)
            EXPECT_TRUE(percent >= 0 && percent <= 100) << percent;
    }
    SetConverterProgress(before);
}

// The prefix "take" makes the first song take1.mid, which is the source itself. Writing it would
// destroy the file still being read.
TEST_F(ConversionDriverTest, SongNamedLikeTheSourceIsRefused)
{
    const Bytes original = fixtures::Format2(2).Build();
    const int index = Add("take1.mid", original);
    prompts.typedPrefix = dir.File("take");

    driver.ConvertEntry(index, kFormat0);

    // The user is not even asked, as replacing the source is no choice on offer. The second song's
    // name was free, but it is not written either.
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_EQ(MessageIds(), std::vector<int>{kConversionFailedString});
    EXPECT_EQ(FilesOnDisk(), Names{"take1.mid"});
    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File("take1.mid")), original);
}

TEST_F(ConversionDriverTest, TemporarySongsNeverReplaceTheUsersFiles)
{
    // The driver's next temporary name follows this one; a user's file sits where its first
    // temporary song would go.
    const std::string probe = MakeNewFileName(".mid");
    // Only the number in the name is wanted, and a file left under it would spoil the listing at
    // the end.
    std::filesystem::remove(probe);
    // Cuts the three letters off the name: new00012 leaves 00012, which is 12.
    const int counter = std::stoi(std::filesystem::path(probe).stem().string().substr(3));
    char next[32];
    // Builds the next prefix with song number 1 behind it: after 12 comes 13, padded to five
    // digits, so the name is new000131.mid.
    std::snprintf(next, sizeof next, "new%05d1.mid", counter + 1);
    const Bytes users = {'k', 'e', 'e', 'p'};
    SmfBuilder::WriteFileBytes(dir.File(next), users);
    const int index = Add("song.mid", fixtures::Format2(2).Build());

    driver.ConvertEntry(index, kFormat1);

    EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(next)), users);
    // The user's file is still there under its own name, and both songs were made all the same, so
    // the driver got round the taken name.
    EXPECT_EQ(FilesOnDisk(), (Names{"song.mid", "song1.mid", "song2.mid", next}));
    EXPECT_EQ(list.Count(), 3);
}

// A user's MIDI file named like the song after the last of a temporary prefix (the fourth for a
// three-song source) is neither converted, nor listed, nor removed.
TEST_F(ConversionDriverTest, TheSongRouteTouchesOnlyItsOwnSongs)
{
    const std::string probe = MakeNewFileName(".mid");
    std::filesystem::remove(probe);
    const int counter = std::stoi(std::filesystem::path(probe).stem().string().substr(3));
    // A real MIDI file, and not just some bytes, so that a route which went on as long as it found
    // another song file would convert it and be caught by the comparison below.
    const Bytes users = fixtures::Format0().Build();
    Names expected = {"song.mid", "song1.mid", "song2.mid", "song3.mid"};
    // Covers the next five numbers, so the trap works whichever of them the driver takes for its
    // temporary prefix. After 12 these are new000134.mid to new000174.mid.
    for (int next = counter + 1; next <= counter + 5; ++next) {
        char fourth[32];
        std::snprintf(fourth, sizeof fourth, "new%05d4.mid", next);
        SmfBuilder::WriteFileBytes(dir.File(fourth), users);
        expected.insert(fourth);
    }
    const int index = Add("song.mid", fixtures::Format2(3).Build());

    const ConversionOutcome outcome = driver.ConvertEntry(index, kFormat1);

    EXPECT_EQ(outcome.result, ConversionResult::Converted);
    EXPECT_EQ(FilesOnDisk(), expected);
    for (const std::string& name : expected) {
        // Searching backwards from position 0 can only match at the start, so this picks the
        // user's files and leaves out the songs.
        if (name.rfind("new", 0) == 0) {
            EXPECT_EQ(SmfBuilder::ReadFileBytes(dir.File(name)), users) << name;
        }
    }
    // The source and its three songs. A fifth entry would mean that a user's file was taken for a
    // song.
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(outcome.outputs.size(), 3u);
}

// The source does not exist, so the split has nothing to read. The failure is reported with the
// same message as for the in-place routes, and no file is left.
TEST_F(ConversionDriverTest, SongSplitFailureIsReported)
{
    const std::string path = dir.File("absent.mid");
    driver.ConvertFile(path, kFormat2, kFormat0);
    EXPECT_EQ(MessageIds(), std::vector<int>{kConversionFailedString});
    EXPECT_EQ(prompts.messages[0].text, "Conversion of file " + path + " failed");
    EXPECT_TRUE(FilesOnDisk().empty());
}

}  // namespace

// What the window's summary and the command line report are built from.
TEST_F(ConversionDriverTest, OutcomeTellsWhatEachConversionDid)
{
    const std::string song = dir.File("song.mid");
    const int index = Add("song.mid", fixtures::Format0().Build());

    // The entry already has this format, so the outcome is Skipped, not Failed, and names no
    // outputs.
    ConversionOutcome same = driver.ConvertEntry(index, kFormat0);
    EXPECT_EQ(same.result, ConversionResult::Skipped);
    EXPECT_TRUE(same.outputs.empty());

    ConversionOutcome converted = driver.ConvertEntry(index, kFormat1);
    EXPECT_EQ(converted.result, ConversionResult::Converted);
    EXPECT_EQ(converted.from, kFormat0);
    EXPECT_EQ(converted.to, kFormat1);
    EXPECT_EQ(converted.outputs, std::vector<std::string>{song});
    EXPECT_EQ(converted.backup, dir.File("song.bak"));
    EXPECT_EQ(converted.messageId, 0);

    // The entry is format 1 after the last call, so going back to format 0 is a real conversion
    // that reaches the backup step.
    files.refuseBackupCopy = true;
    ConversionOutcome refused = driver.ConvertEntry(index, kFormat0);
    EXPECT_EQ(refused.result, ConversionResult::Failed);
    EXPECT_EQ(refused.messageId, kBackupFailedString);
    // The outcome carries the same text that the user was shown, so a summary can repeat it
    // without building it again.
    EXPECT_EQ(refused.message, prompts.messages.back().text);
    // The backup from the earlier conversion still exists, but the outcome names only one made by
    // its own call.
    EXPECT_TRUE(refused.backup.empty());
    files.refuseBackupCopy = false;

    const int songs = Add("songs.mid", fixtures::Format2(2).Build());
    ConversionOutcome split = driver.ConvertEntry(songs, kFormat0);
    EXPECT_EQ(split.result, ConversionResult::Converted);
    EXPECT_EQ(split.outputs, (std::vector<std::string>{dir.File("songs1.mid"), dir.File("songs2.mid")}));
    // The song route leaves its source as it is, so there is no backup to name.
    EXPECT_TRUE(split.backup.empty());

    prompts.confirmPrefix = false;
    // A cancelled prompt counts as Skipped, but comes with a message saying so.
    ConversionOutcome declined = driver.ConvertEntry(songs, kFormat1);
    EXPECT_EQ(declined.result, ConversionResult::Skipped);
    EXPECT_FALSE(declined.message.empty());

    const int damaged = Add("cut.mid", fixtures::CutShortFormat1());
    ConversionOutcome unreadable = driver.ConvertEntry(damaged, kFormat0);
    EXPECT_EQ(unreadable.result, ConversionResult::Failed);
    // The reader's words for why, with where it stopped.
    EXPECT_NE(unreadable.message.find(" at offset 0x"), std::string::npos) << unreadable.message;
}

// A dry run asks and tells what a conversion would, names what it would write, and writes nothing.
TEST_F(ConversionDriverTest, PlanWritesNothingAndNamesWhatAConversionWould)
{
    const int single = Add("song.mid", fixtures::Format1().Build());
    // This empty file takes the first backup name, so the plan has to work out song1.bak just as a
    // conversion would.
    SmfBuilder::WriteFileBytes(dir.File("song.bak"), {});
    const int songs = Add("set.mid", fixtures::Format2(2).Build());
    // Takes the second song's name, so that planning the set brings up the question about
    // replacing it.
    SmfBuilder::WriteFileBytes(dir.File("set2.mid"), {});
    const int damaged = Add("cut.mid", fixtures::CutShortFormat1());
    // Taken before the first plan and compared after the last, so any file a plan creates or
    // removes shows up.
    const Names before = FilesOnDisk();

    ConversionOutcome inPlace = driver.PlanEntry(single, kFormat2);
    EXPECT_EQ(inPlace.result, ConversionResult::Converted);
    EXPECT_EQ(inPlace.outputs, std::vector<std::string>{dir.File("song.mid")});
    EXPECT_EQ(inPlace.backup, dir.File("song1.bak"));
    // Planning leaves the entry at format 1, so asking for format 1 now is still nothing to do.
    EXPECT_EQ(driver.PlanEntry(single, kFormat1).result, ConversionResult::Skipped);

    prompts.answerYes = false;
    ConversionOutcome declined = driver.PlanEntry(songs, kFormat1);
    EXPECT_EQ(declined.result, ConversionResult::Skipped);
    EXPECT_EQ(prompts.questions.size(), 1u);
    prompts.answerYes = true;
    ConversionOutcome split = driver.PlanEntry(songs, kFormat0);
    EXPECT_EQ(split.result, ConversionResult::Converted);
    EXPECT_EQ(split.outputs, (std::vector<std::string>{dir.File("set1.mid"), dir.File("set2.mid")}));

    // The plan reads the source itself, so it finds the damage that listing the file did not.
    EXPECT_EQ(driver.PlanEntry(damaged, kFormat0).result, ConversionResult::Failed);
    files.writeProtected = true;
    EXPECT_EQ(driver.PlanEntry(single, kFormat0).result, ConversionResult::Failed);
    // Only the write protection gives a message. The damaged file's failure is told by its outcome
    // alone.
    EXPECT_EQ(MessageIds(), std::vector<int>{kWriteProtectedString});

    EXPECT_EQ(FilesOnDisk(), before);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.FormatAt(single), kFormat1);
}
