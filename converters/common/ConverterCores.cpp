// The cores a conversion may use: the machine's, unless the caller shares them among conversions.
#include <algorithm>
#include <atomic>
#include <thread>

#include "converters/ConverterEntries.h"

namespace {

std::atomic<int> converterCores{0};  // 0: every core

}  // namespace

void SetConverterCores(int cores)
{
    converterCores = std::max(cores, 1);
}

int ConverterCores()
{
    const int set = converterCores;
    return set > 0 ? set : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}
