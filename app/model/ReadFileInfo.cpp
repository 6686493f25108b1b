// ReadFileInfo: a reader of its own for each inspection.
#include "app/model/ReadFileInfo.h"

#include "app/model/FileInfoReader.h"

FileInfo ReadFileInfo(const std::string& path, PianoRollGrid* roll)
{
    FileInfo result;
    FileInfoReader reader(path, result, roll);
    reader.Inspect();
    return result;
}
