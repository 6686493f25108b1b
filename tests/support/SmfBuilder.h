// Test fixtures: builds Standard MIDI File bytes in code (header, tracks of raw event bytes, any
// wrapper or junk), with chunk lengths and the track count filled in unless a test fixes them.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A variable-length quantity, most significant group first.
inline Bytes VarLen(uint32_t value)
{
    Bytes groups{static_cast<unsigned char>(value & 0x7F)};
    while ((value >>= 7) != 0)
        groups.insert(groups.begin(), static_cast<unsigned char>(0x80 | (value & 0x7F)));
    return groups;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline void PutBigEndian(Bytes& out, uint32_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

class SmfBuilder {
public:
    // ntracks < 0: the number of Track() calls. extra: header bytes after the division.
    SmfBuilder& Header(int format, int ntracks, int division, Bytes extra = {})
    {
        m_headerAt = m_bytes.size();
        m_declaredTracks = ntracks;
        m_bytes.insert(m_bytes.end(), {'M', 'T', 'h', 'd'});
        PutBigEndian(m_bytes, 6 + static_cast<uint32_t>(extra.size()), 4);
        PutBigEndian(m_bytes, static_cast<uint32_t>(format), 2);
        PutBigEndian(m_bytes, 0, 2);
        PutBigEndian(m_bytes, static_cast<uint32_t>(division), 2);
        m_bytes.insert(m_bytes.end(), extra.begin(), extra.end());
        return *this;
    }

    // A track chunk holding exactly these event bytes (deltas included); declaredLength < 0 means
    // the true length.
    SmfBuilder& Track(const Bytes& events, int64_t declaredLength = -1)
    {
        m_bytes.insert(m_bytes.end(), {'M', 'T', 'r', 'k'});
        PutBigEndian(m_bytes, static_cast<uint32_t>(declaredLength < 0 ? events.size() : declaredLength), 4);
        m_bytes.insert(m_bytes.end(), events.begin(), events.end());
        ++m_tracks;
        return *this;
    }

    // Any bytes: a wrapper before the header, another chunk, junk at the end.
    SmfBuilder& Raw(const Bytes& raw)
    {
        m_bytes.insert(m_bytes.end(), raw.begin(), raw.end());
        return *this;
    }

    Bytes Build() const
    {
        Bytes out = m_bytes;
        if (m_headerAt != kNoHeader) {
            uint32_t count = m_declaredTracks < 0 ? m_tracks : static_cast<uint32_t>(m_declaredTracks);
            out[m_headerAt + 10] = static_cast<unsigned char>(count >> 8);
            out[m_headerAt + 11] = static_cast<unsigned char>(count);
        }
        return out;
    }

    void WriteTo(const std::string& path) const { WriteFileBytes(path, Build()); }

    static void WriteFileBytes(const std::string& path, const Bytes& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static Bytes ReadFileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    static constexpr size_t kNoHeader = static_cast<size_t>(-1);
    Bytes m_bytes;
    size_t m_headerAt = kNoHeader;
    int m_declaredTracks = -1;
    uint32_t m_tracks = 0;
};

// The end-of-track meta event with its delta.
inline Bytes EndOfTrack(uint32_t delta = 0)
{
    return Concat({VarLen(delta), {0xFF, 0x2F, 0x00}});
}
