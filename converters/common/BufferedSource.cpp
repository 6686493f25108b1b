// BufferedSource: opening with the large buffer, closing.
#include "converters/common/BufferedSource.h"

#include <new>

BufferedSource::BufferedSource(const char* path, size_t bufferSize)
    : m_buffer(path ? new (std::nothrow) char[bufferSize] : nullptr), m_file(path ? std::fopen(path, "rb") : nullptr)
{
    // Without the buffer the handle keeps its own, smaller one.
    if (m_file && m_buffer)
        std::setvbuf(m_file, m_buffer.get(), _IOFBF, bufferSize);
}

BufferedSource::~BufferedSource()
{
    if (m_file)
        std::fclose(m_file);
}
