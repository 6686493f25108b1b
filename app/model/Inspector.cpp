// Inspector: a reader of its own for each inspection.
#include "app/model/Inspector.h"

#include "app/model/InspectionReader.h"

Inspection InspectFile(const std::string& path, PianoRollGrid* roll)
{
    Inspection result;
    InspectionReader reader(path, result, roll);
    reader.Inspect();
    return result;
}
