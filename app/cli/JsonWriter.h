// JsonWriter: one JSON value written into a string, compact, as a JSON Lines record wants it.
// Strings are bytes as MIDI files hold them: valid UTF-8 stays as it is, every other byte is
// written as the Latin-1 character of its value (see MidiText.h); quotes, backslashes and every
// control character are escaped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of an object.
    JsonWriter& Key(const char* name);

    JsonWriter& String(const std::string& bytes);
    JsonWriter& Int(long long value);
    JsonWriter& Unsigned(uint64_t value);
    // The shortest text that reads back as value; null for an infinity or a NaN.
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // The member name, then the value or null.
    JsonWriter& Member(const char* name, const std::optional<std::string>& value);
    JsonWriter& Member(const char* name, std::optional<long long> value);
    JsonWriter& Member(const char* name, std::optional<double> value);

    const std::string& Text() const { return m_text; }

    // value as a JSON string literal, quotes included.
    static std::string Quote(const std::string& bytes);

private:
    // The comma before a value that is not the first of its container.
    void BeforeValue();
    JsonWriter& Raw(const std::string& token);

    std::string m_text;
    std::vector<bool> m_empty;  // per open container: nothing written in it yet
    bool m_afterKey = false;
};
