// The build's converter of the help documents: rtf2html <document.doc> <document.html>. The page is
// written to a temporary name first, so that a failed build leaves no half page behind.
#include "app/help/RtfToHtml.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: rtf2html document.doc document.html\n", stderr);
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rtf2html: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << RtfToHtml(rtf);
        out.close();
        if (!out) {
            std::fprintf(stderr, "rtf2html: cannot write %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, argv[2], error);
    if (error) {
        std::fprintf(stderr, "rtf2html: cannot write %s: %s\n", argv[2], error.message().c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
