// write-bench-files DIR: writes every benchmark input into DIR, named after the benchmark labels.
#include <cstdio>
#include <string>

#include "bench/BenchFiles.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: write-bench-files directory\n", stderr);
        return 1;
    }
    for (const BenchFile& file : BenchFiles()) {
        std::string path = std::string(argv[1]) + "/" + file.name + ".mid";
        long size = WriteBenchFile(path, file);
        if (size == 0) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s %ld\n", path.c_str(), size);
    }
    return 0;
}
