// JsonWriter: separators by container, and the string escapes of RFC 8259.
#include "app/cli/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "app/model/MidiText.h"

// Appends tokens to one string while a stack holds, for each open container, whether it is still
// empty. Values, keys and opening brackets pass through BeforeValue, which decides on the comma
// from that stack and from whether a key was just written. The caller keeps the structure valid:
// each Begin needs its End, and in an object each value needs a Key before it.
JsonWriter& JsonWriter::BeginObject()
{
    BeforeValue();
    m_text += '{';
    m_empty.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    // No comma work is needed here, because the container was counted in its parent when it was
    // opened. The stack must not be empty, as pop_back on an empty vector is undefined.
    m_text += '}';
    m_empty.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    BeforeValue();
    m_text += '[';
    m_empty.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    m_text += ']';
    m_empty.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(const char* name)
{
    BeforeValue();
    m_text += Quote(name);
    m_text += ':';
    // The comma, if due, went before the name, so the value that follows must not add another.
    m_afterKey = true;
    return *this;
}

// For BeginObject, Key("a"), Int(1), Key("b"): the first key finds the object empty and clears its
// mark, the 1 follows a key and gets nothing, and the second key writes the comma, giving
// {"a":1,"b": so far.
void JsonWriter::BeforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_empty.empty()) {
        if (!m_empty.back())
            m_text += ',';
        m_empty.back() = false;
    }
}

JsonWriter& JsonWriter::Raw(const std::string& token)
{
    BeforeValue();
    m_text += token;
    return *this;
}

JsonWriter& JsonWriter::String(const std::string& bytes)
{
    return Raw(Quote(bytes));
}

JsonWriter& JsonWriter::Int(long long value)
{
    return Raw(std::to_string(value));
}

JsonWriter& JsonWriter::Unsigned(uint64_t value)
{
    return Raw(std::to_string(value));
}

JsonWriter& JsonWriter::Double(double value)
{
    if (!std::isfinite(value))
        return Null();
    // The shortest form of a double takes at most 24 characters, so the conversion fits; to_chars
    // also ignores the locale, which keeps the decimal point a dot.
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, value);
    return Raw(std::string(text, written.ptr));
}

JsonWriter& JsonWriter::Bool(bool value)
{
    return Raw(value ? "true" : "false");
}

JsonWriter& JsonWriter::Null()
{
    return Raw("null");
}

JsonWriter& JsonWriter::Member(const char* name, const std::optional<std::string>& value)
{
    Key(name);
    return value ? String(*value) : Null();
}

JsonWriter& JsonWriter::Member(const char* name, std::optional<long long> value)
{
    Key(name);
    return value ? Int(*value) : Null();
}

JsonWriter& JsonWriter::Member(const char* name, std::optional<double> value)
{
    Key(name);
    return value ? Double(*value) : Null();
}

std::string JsonWriter::Quote(const std::string& bytes)
{
    std::string quoted = "\"";
    // Escaping byte by byte works on UTF-8 because the bytes of multi-byte characters are 0x80 or
    // higher and match no case below.
    for (char c : MidiTextToUtf8(bytes)) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\b':
            quoted += "\\b";
            break;
        case '\f':
            quoted += "\\f";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\t':
            quoted += "\\t";
            break;
        default:
            // Where char is signed, such bytes are negative and would count as control characters
            // without the cast.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "\"";
}
