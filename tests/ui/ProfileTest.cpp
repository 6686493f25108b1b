// The profile file: sections in plain words, as the recent file list's "[Recent File List]", and
// values that come back as they were written, whatever characters a path holds.
#include "app/ui/Profile.h"
#include "app/ui/RecentFileList.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QString QPath(const std::string& path)
{
    return QString::fromStdString(path);
}

// A file that cannot be opened reads as empty, so a profile that was not written shows up as a
// failed comparison.
QString FileText(const std::string& path)
{
    QFile file(QPath(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

TEST(Profile, SectionsAndKeysAreWrittenInPlainWords)
{
    TempDir dir;
    {
        // The profile lives in a block of its own, so the file is read only after its writer has
        // been destroyed.
        Profile profile(QPath(dir.File("cadenzor.ini")));
        profile.WriteInt(QStringLiteral("Settings"), QStringLiteral("CheckFormat"), 1);
        RecentFileList recent(9);
        recent.Add(QStringLiteral("/music/old song.mid"));
        recent.Add(QStringLiteral("/music/new song.mid"));
        recent.Write(profile);
    }
    // Neither order is that of the calls: "Settings" was written first but comes second, and the
    // path added last is File1.
    EXPECT_EQ(FileText(dir.File("cadenzor.ini")).toStdString(), "[Recent File List]\n"
                                                                "File1=/music/new song.mid\n"
                                                                "File2=/music/old song.mid\n"
                                                                "\n"
                                                                "[Settings]\n"
                                                                "CheckFormat=1\n");
}

TEST(Profile, ValuesComeBackAsWritten)
{
    TempDir dir;
    // Backslashes, line breaks, "=", ";", brackets and outer spaces can be taken for syntax or
    // trimmed in an INI file. The accents and the note also need an encoding beyond Latin-1.
    const QString values[] = {
        QStringLiteral("/music/a b.mid"),         QStringLiteral("C:\\music\\back\\slash.mid"),
        QStringLiteral("/music/line\nbreak.mid"), QStringLiteral("/music/ends in\\"),
        QStringLiteral("/music/a=b;c [d].mid"),   QStringLiteral(" leading and trailing "),
        QStringLiteral("/musique/été ♪.mid"),     QStringLiteral("/music/cr\r.mid"),
    };
    {
        Profile profile(QPath(dir.File("odd.ini")));
        for (int i = 0; i < int(std::size(values)); ++i)
            profile.WriteString(QStringLiteral("Odd Values"), QStringLiteral("Value%1").arg(i), values[i]);
    }
    // A second object has to load the values from the file, so they cannot come from the first
    // one's memory.
    Profile reread(QPath(dir.File("odd.ini")));
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(reread.GetString(QStringLiteral("Odd Values"), QStringLiteral("Value%1").arg(i), QString()),
                  values[i])
            << values[i].toStdString();
    // QSettings would write the space in this section name as "%20"; here it has to stay a space.
    EXPECT_TRUE(FileText(dir.File("odd.ini")).startsWith(QStringLiteral("[Odd Values]\n")));
}

TEST(Profile, ReadsAHandWrittenFile)
{
    TempDir dir;
    QFile file(QPath(dir.File("hand.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers what an editor may leave: a comment line, CRLF endings and an indented key. Spaces
    // around the key are dropped, but the one after "=" belongs to the value, hence " /music/"
    // below.
    file.write("; settings\r\n[Settings]\r\n  BrowseDir = /music/\r\nCheckFormat=1\r\n\r\n[Recent File "
               "List]\r\nFile1=/a.mid\r\n");
    file.close();
    Profile profile(QPath(dir.File("hand.ini")));
    EXPECT_EQ(profile.GetString(QStringLiteral("Settings"), QStringLiteral("BrowseDir"), QString()),
              QStringLiteral(" /music/"));
    EXPECT_EQ(profile.GetInt(QStringLiteral("Settings"), QStringLiteral("CheckFormat"), 0), 1);
    RecentFileList recent(9);
    recent.Read(profile);
    // Stops the test on a wrong count, so PathAt(0) is not asked for an entry that is not there.
    ASSERT_EQ(recent.Count(), 1);
    EXPECT_EQ(recent.PathAt(0), QStringLiteral("/a.mid"));
}
