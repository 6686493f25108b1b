// A small writer of one-line JSON objects: string, number, null and string-array members.
#pragma once

#include <string>
#include <vector>

// text as a JSON string literal. Bytes that are not UTF-8 (file names may hold any) become U+FFFD.
std::string JsonString(const std::string& text);

class JsonObject {
public:
    JsonObject& Add(const std::string& name, const std::string& value);
    JsonObject& Add(const std::string& name, const char* value) { return Add(name, std::string(value)); }
    JsonObject& Add(const std::string& name, int value);
    JsonObject& Add(const std::string& name, bool value);
    JsonObject& Add(const std::string& name, const std::vector<std::string>& values);
    JsonObject& AddNull(const std::string& name);
    // The object, without a line end.
    std::string Text() const { return "{" + m_members + "}"; }

private:
    JsonObject& Member(const std::string& name, const std::string& json);
    std::string m_members;
};
