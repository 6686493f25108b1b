// Heap objects for the converters without exceptions: a failed allocation gives an empty pointer,
// which the tool reports as running out of memory.
#pragma once

#include <memory>
#include <new>
#include <utility>

template <typename T, typename... Args> std::unique_ptr<T> NewOwned(Args&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}
