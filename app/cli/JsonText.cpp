// JSON text: escapes and UTF-8 checking.
#include "JsonText.h"

#include <cstdio>

namespace {

// Builds JSON by appending to strings: text is checked and escaped byte by byte, and object
// members collect as one comma-separated run that gets its braces when the text is asked for. Each
// Add turns its value into JSON and hands it to Member, which sets the commas. A name added twice
// appears twice.
constexpr const char* kReplacement = "\\ufffd";

// The length of the UTF-8 sequence at text[at], 0 when none starts there.
size_t Utf8Length(const std::string& text, size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    // These bounds hold for the second byte; the later ones may be anything from 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // No overlong forms, no surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // For ED A0 80, a surrogate, the second byte 0xA0 is above 0x9F, so the result is 0.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (size_t next = 1; next < length; ++next) {
        const auto byte = static_cast<unsigned char>(text[at + next]);
        if (byte < (next == 1 ? low : 0x80) || byte > (next == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

}  // namespace

std::string JsonString(const std::string& text)
{
    std::string json = "\"";
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const size_t length = Utf8Length(text, at);
            if (length == 0) {
                json += kReplacement;
                ++at;
            } else {
                json.append(text, at, length);
                at += length;
            }
            continue;
        }
        switch (byte) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\b': json += "\\b"; break;
        case '\f': json += "\\f"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                json += escaped;
            } else {
                json += static_cast<char>(byte);
            }
        }
        ++at;
    }
    return json + "\"";
}

JsonObject& JsonObject::Member(const std::string& name, const std::string& json)
{
    if (!m_members.empty())
        m_members += ",";
    // The value must already be JSON, since it is appended unescaped; the name is escaped here.
    m_members += JsonString(name) + ":" + json;
    return *this;
}

JsonObject& JsonObject::Add(const std::string& name, const std::string& value)
{
    return Member(name, JsonString(value));
}

JsonObject& JsonObject::Add(const std::string& name, int value)
{
    return Member(name, std::to_string(value));
}

// A string literal converts to bool in preference to std::string, so without the const char*
// overload it would arrive here and be written as true.
JsonObject& JsonObject::Add(const std::string& name, bool value)
{
    return Member(name, value ? "true" : "false");
}

JsonObject& JsonObject::Add(const std::string& name, const std::vector<std::string>& values)
{
    std::string json = "[";
    for (size_t at = 0; at < values.size(); ++at)
        json += (at ? "," : "") + JsonString(values[at]);
    return Member(name, json + "]");
}

JsonObject& JsonObject::AddNull(const std::string& name)
{
    return Member(name, "null");
}
