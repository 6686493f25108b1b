// ReadFileInfo: a reader of its own for each inspection.
#include "app/model/ReadFileInfo.h"

#include "app/model/FileInfoReader.h"

FileInfo ReadFileInfo(const std::string& path, PianoRollGrid* roll)
{
    FileInfo result;
    if (roll) {
        FileInfoPass<true> reader(path, result, roll);
        reader.Inspect();
    } else {
        FileInfoPass<false> reader(path, result, nullptr);
        reader.Inspect();
    }
    return result;
}
