// Resource filter strings become QFileDialog filters.
#include "app/ui/FileFilter.h"

#include <gtest/gtest.h>

TEST(QtFileFilter, ConvertsNamePatternPairs)
{
    struct Case {
        const char* resource;
        const char* qt;
    };
    // Each pair gives a name and its patterns. The closing "||" may be left out, "*.*" becomes
    // "*", and "*.mid;*.kar" becomes "(*.mid *.kar)" after a name that lists no patterns.
    const Case cases[] = {
        {"Midi Files (*.mid)|*.mid|All Files (*.*)|*.*||", "Midi Files (*.mid);;All Files (*)"},
        {"Songs|*.mid;*.kar||", "Songs (*.mid *.kar)"},
        {"MIDI Files (*.mid)|*.mid", "MIDI Files (*.mid)"},
        {"", ""},
    };
    for (const Case& check : cases)
        EXPECT_EQ(QtFileFilter(QString::fromLatin1(check.resource)).toStdString(), check.qt) << check.resource;
}
