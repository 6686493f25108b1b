// MidiText: a strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF), with the
// Latin-1 reading for each byte that does not start a valid sequence.
#include "app/model/MidiText.h"

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0.
size_t Utf8SequenceAt(const std::string& text, size_t at)
{
    auto byte = [&](size_t index) { return static_cast<unsigned char>(text[index]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80;  // the range of the second byte, narrowed against overlong and surrogate forms
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t next = 2; next < length; ++next) {
        if ((byte(at + next) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

}  // namespace

std::string MidiTextToUtf8(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        size_t length = Utf8SequenceAt(bytes, at);
        if (length > 0) {
            text.append(bytes, at, length);
            at += length;
            continue;
        }
        // U+0080 to U+00FF in two bytes.
        unsigned char latin1 = static_cast<unsigned char>(bytes[at++]);
        text += static_cast<char>(0xC0 | (latin1 >> 6));
        text += static_cast<char>(0x80 | (latin1 & 0x3F));
    }
    return text;
}
