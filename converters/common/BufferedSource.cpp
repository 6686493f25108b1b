// BufferedSource: opening with the large buffer, closing.
#include "converters/common/BufferedSource.h"

#include <new>

BufferedSource::BufferedSource(const char* path)
    : m_buffer(new (std::nothrow) char[kBufferSize]), m_file(path ? std::fopen(path, "rb") : nullptr)
{
    // Without the buffer the handle keeps its own, smaller one.
    if (m_file && m_buffer)
        std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBufferSize);
}

BufferedSource::~BufferedSource()
{
    if (m_file)
        std::fclose(m_file);
}
