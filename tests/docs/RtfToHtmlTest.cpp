// The help pages' converter: each construct the documents use becomes its HTML, and the RTF's own
// syntax (tables of fonts and styles, the information group, escapes) never shows as text.
#include "app/help/RtfToHtml.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The page's body without its line breaks.
std::string Body(const std::string& rtf)
{
    std::string page = RtfToHtml(rtf);
    // The 7 is the length of "<body>" plus its line break, so start is the first character of the
    // content and the tags themselves stay out of the comparison.
    size_t start = page.find("<body>\n") + 7;
    std::string body = page.substr(start, page.find("</body>") - start);
    // Every line break goes, those inside a pre block too, so an expected body must be written as
    // one unbroken string.
    body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
    return body;
}

// The outermost group is left open here, and each test appends its own text and then the closing
// brace. Font 1 is the monospaced one that the cases select with \f1.
const std::string kHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Sans;}{\\f1\\fmodern Mono;}}"
    "{\\colortbl;\\red0\\green0\\blue0;}{\\stylesheet{\\s1\\b\\fs32 heading 1;}{\\s4\\li720\\f1 Pre;}}"
    "{\\info{\\title The Guide}{\\author Someone}}\n";

}  // namespace

TEST(RtfToHtml, EachConstructBecomesItsHtml)
{
    struct Case {
        const char* label;
        std::string rtf;
        std::string body;
    } cases[] = {
        {"plain paragraphs, source line breaks mean nothing", "\\pard\\plain\\s0 one \ntwo\\par\\pard three\\par",
         "<p>one two</p><p>three</p>"},
        {"title and headings",
         "\\pard\\plain\\s3\\qc\\b Guide\\par\\pard\\plain\\s1 First\\par\\pard\\plain\\s2 Second\\par",
         "<h1 align=\"center\"><b>Guide</b></h1><h2>First</h2><h3>Second</h3>"},
        {"bold and italic in groups, the monospaced font",
         "\\pard\\plain a {\\b bold} {\\i it} {\\f1 code} \\b on\\b0  off\\par",
         "<p>a <b>bold</b> <i>it</i> <code>code</code> <b>on</b> off</p>"},
        {"hanging indent with a bullet", "\\pard\\plain\\fi-360\\li720 \\bullet\\tab item\\par",
         "<p style=\"margin-left:48px;\">\xE2\x80\xA2&nbsp;&nbsp;item</p>"},
        {"preformatted lines keep their font", "\\pard\\plain\\s4\\li720\\f1 cp a b\\par",
         "<pre style=\"margin-left:48px;margin-top:0;margin-bottom:0;\">cp a b</pre>"},
        {"a table with a header row, closed before the next paragraph",
         "\\trowd\\trhdr\\cellx100\\cellx200\\pard\\plain\\intbl \\b Keys\\cell\\pard\\plain\\intbl Command\\cell\\row"
         "\\trowd\\cellx100\\cellx200\\pard\\plain\\intbl Ctrl+O\\cell\\pard\\plain\\intbl File > Open\\cell\\row"
         "\\pard\\plain after\\par",
         "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr><th align=\"left\"><b>Keys</b></th>"
         "<th align=\"left\">Command</th></tr><tr><td align=\"left\">Ctrl+O</td><td align=\"left\">File &gt; Open</td>"
         "</tr></table><p>after</p>"},
        {"escapes and special characters",
         "\\pard\\plain \\\\ \\{ \\} a\\~b c\\-d \\'e9 \\'93q\\'94 \\u8364? \\emdash  <&>\"\\par",
         "<p>\\ { } a\xC2\xA0"
         "b cd \xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC \xE2\x80\x94 &lt;&amp;&gt;&quot;</p>"},
        {"an unknown destination is skipped", "\\pard\\plain {\\*\\generator Writer;}text\\par", "<p>text</p>"},
        {"empty paragraphs leave nothing", "\\pard\\plain\\par\\pard\\plain\\par", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Body(kHead + c.rtf + "}"), c.body) << c.label;
}

TEST(RtfToHtml, ThePageCarriesTheTitleAndTheCharacterSet)
{
    std::string page = RtfToHtml(kHead + "\\pard\\plain x\\par}");
    // rfind from position 0 can match only there, so this demands that the page starts with the
    // doctype.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("<title>The Guide</title>"), std::string::npos);
    // The searches cover the whole page, head included, unlike Body(). The author stands in the
    // same group as the title, so taking one must not let the other through.
    EXPECT_EQ(page.find("Someone"), std::string::npos);
    EXPECT_EQ(page.find("Sans"), std::string::npos);
    EXPECT_EQ(page.find("heading 1"), std::string::npos);
}
