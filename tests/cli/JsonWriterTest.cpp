// The JSON writer: separators in nested containers, numbers, and the escapes of every string.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/cli/JsonWriter.h"

namespace {

// Drives the writer through chained calls and compares the finished text, so a missing or extra
// comma at any depth fails the test. Containers are opened and closed in pairs, and a key comes
// before its value. Numbers and strings are then checked one value at a time against tables.
TEST(JsonWriter, SeparatesMembersAndElementsAtEveryDepth)
{
    JsonWriter json;
    json.BeginObject();
    json.Key("a").Int(-1);
    // The number is the largest 64-bit unsigned value, which a signed type could not hold. The
    // empty containers check that the comma state of the outer array survives a nested one.
    json.Key("b").BeginArray().Unsigned(18446744073709551615u).BeginObject().EndObject().BeginArray().EndArray();
    json.Null().EndArray();
    // An empty optional is written as null; the member is not left out.
    json.Member("c", std::optional<std::string>());
    json.Member("d", std::optional<long long>(7));
    json.Key("e").Bool(false);
    json.EndObject();
    EXPECT_EQ(json.Text(), R"({"a":-1,"b":[18446744073709551615,{},[],null],"c":null,"d":7,"e":false})");
}

TEST(JsonWriter, WritesTheShortestDoubleThatReadsBack)
{
    // 0.1 + 0.2 needs 17 digits to read back as the same double, while 4.5 needs two. JSON has no
    // form for infinity or NaN, so both become null.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {4.5, "4.5"},
        {0.1 + 0.2, "0.30000000000000004"},
        {7, "7"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "null"},
        {std::nan(""), "null"},
    };
    for (const auto& test : cases) {
        JsonWriter json;
        json.Double(test.value);
        EXPECT_EQ(json.Text(), test.text);
    }
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControlsAndReadsOtherBytesAsLatin1)
{
    // The string with a zero byte gives its length, or it would end at that byte. ED A0 80 would
    // encode a surrogate, which UTF-8 forbids, so each byte is read as Latin-1: ED becomes C3 AD.
    const struct {
        std::string bytes;
        std::string quoted;
    } cases[] = {
        {"plain", R"("plain")"},
        {"\"\\/", R"("\"\\/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1F", 3), R"("\u0000\u0001\u001f")"},
        {"\x7F", "\"\x7F\""},                                          // allowed as it is
        {"caf\xC3\xA9 \xE2\x80\xA8", "\"caf\xC3\xA9 \xE2\x80\xA8\""},  // valid UTF-8 kept
        {"caf\xE9", "\"caf\xC3\xA9\""},                                // Latin-1
        {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""},              // no surrogate gets through
    };
    for (const auto& test : cases)
        EXPECT_EQ(JsonWriter::Quote(test.bytes), test.quoted);
}

}  // namespace
