// Keeps what the converters print while they run. They are command-line tools that report on the
// standard output and error streams; the front ends run them in-process and show their words in
// their own way instead of letting them reach the terminal.
#pragma once

#include <cstdio>
#include <string>

class ConsoleCapture {
public:
    // From here on, both streams go to a private temporary file, in the order they are written.
    // When no such file can be made the streams stay as they are and nothing is kept.
    ConsoleCapture();
    // Puts the streams back, if Finish has not.
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Puts the streams back and returns what was printed as a terminal would leave it on screen:
    // a line rewritten after a carriage return (a percentage) shows its last text, empty lines are
    // dropped. Keeps at most kKeptBytes of it, then says how much more there was.
    std::string Finish();

    static constexpr long kKeptBytes = 16 * 1024;

private:
    void Restore();

    FILE* m_file = nullptr;
    int m_savedOut = -1;
    int m_savedErr = -1;
};
