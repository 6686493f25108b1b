// The cadenzor-cli program as a shell runs it: help, version, the dispatch to a subcommand and the
// usage for anything else.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "tests/support/TempDir.h"

namespace {

// Runs the built program through the shell and compares its exit status and output with exact
// expected text. RunProgram redirects both streams into files in a temporary directory, waits for
// the command and returns everything in a ProgramRun, whose status is -1 until a run fills it in.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// arguments are passed through the shell, so they hold no quotes.
ProgramRun RunProgram(const std::string& arguments)
{
    // Has to outlive both Slurp calls below, which read the files the shell wrote into it.
    TempDir dir;
    std::string command =
        std::string("'") + CADENZOR_CLI_PROGRAM + "' " + arguments + " >" + dir.File("out") + " 2>" + dir.File("err");
    ProgramRun run;
    int status = std::system(command.c_str());
    // std::system returns a wait status, so the exit code must be extracted from it. A shell that
    // did not exit normally gives -1, which matches none of the expected values.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir.File("out"));
    run.err = Slurp(dir.File("err"));
    return run;
}

const char kUsage[] = "usage: cadenzor-cli SUBCOMMAND [ARGUMENTS]\n"
                      "       cadenzor-cli --help | --version\n"
                      "subcommands:\n"
                      "  info [--json] [--] FILE...\n"
                      "  convert --to 0|1|2 [options] PATH...\n";

TEST(CliProgram, PrintsHelpAndVersionOnStandardOutput)
{
    for (const char* help : {"--help", "-h"}) {
        ProgramRun run = RunProgram(help);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kUsage);
        EXPECT_EQ(run.err, "");
    }
    ProgramRun version = RunProgram("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "cadenzor-cli 1.0\n");
}

TEST(CliProgram, RefusesAMissingOrUnknownSubcommandWithTheUsage)
{
    ProgramRun none = RunProgram("");
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, kUsage);
    ProgramRun unknown = RunProgram("play song.mid");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, std::string("cadenzor-cli: unknown subcommand play\n") + kUsage);
}

TEST(CliProgram, HandsTheRestOfTheArgumentsToTheSubcommand)
{
    // Status 1 with the report on standard output shows that info itself ran: a refused subcommand
    // gives 2 and writes to standard error.
    ProgramRun run = RunProgram("info /nonexistent/song.mid");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "/nonexistent/song.mid: not-midi\n  not a MIDI file\n"
                       "  error: cannot open the file: No such file or directory\n");
}

}  // namespace
