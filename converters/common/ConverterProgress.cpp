// The one progress observer of the in-process conversions.
#include "converters/common/ConverterProgress.h"

namespace {
// The converters keep their run state in process-wide variables and run one at a time, so one
// observer serves them all.
ConverterProgress* observer = nullptr;
}  // namespace

ConverterProgress* SetConverterProgress(ConverterProgress* next)
{
    ConverterProgress* before = observer;
    observer = next;
    return before;
}

void ReportConverterProgress(int percent)
{
    if (observer)
        observer->OnConverterProgress(percent);
}
