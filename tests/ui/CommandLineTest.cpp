// The program's "--help" and "--version", and every other argument left a file to open.
#include "app/ui/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, HelpAndVersionPrintEverythingElseOpens)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* begins;  // null: no text, the files open
    } cases[] = {
        {{"--help"}, "usage: cadenzor [file.mid ...]\n"},
        {{"song.mid", "--help"}, "usage: cadenzor"},
        {{"--version", "--help"}, "usage: cadenzor"},
        {{"--version"}, "cadenzor version 1.0\n"},
        {{}, nullptr},
        {{"song.mid", "-h"}, nullptr},
        {{"--helpful.mid", "-version", "--versions"}, nullptr},
    };
    for (const Case& c : cases) {
        std::string text = InformationText(c.arguments);
        if (c.begins == nullptr)
            EXPECT_EQ(text, "") << testing::PrintToString(c.arguments);
        else
            EXPECT_EQ(text.rfind(c.begins, 0), 0u) << testing::PrintToString(c.arguments) << text;
    }
}
