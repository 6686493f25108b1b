// A single pass over the RTF: groups carry the character format; text collects in the current
// paragraph (or table cell) and leaves as one HTML element at \par (or \cell, \row). Destinations
// that hold no text of the document (font and colour tables, style sheet, the information group,
// and every \* group) are skipped, but for the title.
#include "app/help/RtfToHtml.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kTwipsPerPixel = 15;  // 1440 twips per inch, 96 pixels per inch
constexpr int kMonospacedFont = 1;  // the font table's monospaced entry

// The code page 1252 characters 0x80 to 0x9F; the rest of the page is Latin-1.
const char32_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The control words that stand for one character.
const std::map<std::string, char32_t> kCharacterWords = {
    {"tab", '\t'},      {"bullet", 0x2022}, {"emdash", 0x2014},    {"endash", 0x2013},
    {"lquote", 0x2018}, {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
};

// The HTML element of each paragraph style of the documents; other styles are plain paragraphs.
constexpr int kPreformattedStyle = 4;
const std::map<long, const char*> kStyleTags = {
    {1, "h2"},  // heading 1
    {2, "h3"},  // heading 2
    {3, "h1"},  // the title
    {kPreformattedStyle, "pre"},
};

// Compared as a whole in SetFormat, so a new field must join operator== or a change of it alone
// would write no tags.
struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool mono = false;
    bool operator==(const CharFormat& other) const
    {
        return bold == other.bold && italic == other.italic && mono == other.mono;
    }
};

// Copied at "{" and dropped at "}", so a nested group starts with its parent's format and
// skipping, and the parent's own return when it ends.
struct Group {
    CharFormat format;
    bool skipped = false;  // a destination whose text is not the document's
    bool title = false;    // the \title destination
};

// Not part of Group: braces leave it alone, and it holds from paragraph to paragraph until \pard
// resets it.
struct ParagraphFormat {
    long style = 0;
    bool centered = false;
    bool inTable = false;
    int leftIndent = 0;  // twips
};

// The lead byte tells the length and each further byte carries six bits: 0x20AC falls in the
// three-byte range and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendEscaped(std::string& out, char32_t c)
{
    switch (c) {
    case '&':
        out += "&amp;";
        break;
    case '<':
        out += "&lt;";
        break;
    case '>':
        out += "&gt;";
        break;
    case '"':
        out += "&quot;";
        break;
    default:
        AppendUtf8(out, c);
    }
}

class Converter {
public:
    explicit Converter(const std::string& rtf) : m_rtf(rtf) {}

    std::string Run()
    {
        // The outermost group, never popped below, so Current() has a group to return even when
        // the braces do not balance.
        m_groups.push_back({});
        while (m_at < m_rtf.size()) {
            char c = m_rtf[m_at++];
            if (c == '{') {
                m_groups.push_back(m_groups.back());
            } else if (c == '}') {
                if (m_groups.size() > 1)
                    m_groups.pop_back();
            } else if (c == '\\') {
                ControlSequence();
            } else if (c != '\n' && c != '\r') {
                Text(static_cast<unsigned char>(c));
            }
        }
        // The last paragraph may lack its \par, and a table at the end has no paragraph after it
        // to close it.
        EndParagraph();
        CloseTable();
        return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + m_title +
               "</title>\n</head>\n<body>\n" + m_body + "</body>\n</html>\n";
    }

private:
    Group& Current() { return m_groups.back(); }
    bool Preformatted() const { return m_paragraphFormat.style == kPreformattedStyle; }

    // Called with m_at just past the backslash. In "\li720 Text" the word is "li", the parameter
    // 720, the space is swallowed and m_at stops at the T.
    void ControlSequence()
    {
        if (m_at >= m_rtf.size())
            return;
        char c = m_rtf[m_at];
        // A symbol is one character, with no parameter and no delimiter: a space after it is text.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_at;
            ControlSymbol(c);
            return;
        }
        size_t start = m_at;
        while (m_at < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_at])))
            ++m_at;
        std::string word = m_rtf.substr(start, m_at - start);
        bool hasParameter = false;
        long parameter = 0;
        if (m_at < m_rtf.size() && (m_rtf[m_at] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[m_at])))) {
            char* end = nullptr;
            parameter = std::strtol(m_rtf.c_str() + m_at, &end, 10);
            m_at = static_cast<size_t>(end - m_rtf.c_str());
            hasParameter = true;
        }
        if (m_at < m_rtf.size() && m_rtf[m_at] == ' ')
            ++m_at;  // the delimiter belongs to the control word
        ControlWord(word, hasParameter, parameter);
    }

    void ControlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Text(static_cast<unsigned char>(c));
            break;
        case '~':
            Text(0x00A0);
            break;
        case '_':
            Text(0x2011);
            break;
        case '*':
            // Marks the group before its control word is read, so ControlWord ignores that word
            // too, unless it is title.
            Current().skipped = true;
            break;
        case '\'':
            if (m_at + 2 <= m_rtf.size()) {
                unsigned value = static_cast<unsigned>(std::strtoul(m_rtf.substr(m_at, 2).c_str(), nullptr, 16));
                m_at += 2;
                // \'93 gives 0x93, entry 19 of the table, 0x201C; \'E9 lies outside the table's
                // range and stays 0xE9.
                Text(value >= 0x80 && value < 0xA0 ? kCp1252High[value - 0x80] : value);
            }
            break;
        case '\n':
        case '\r':
            EndParagraph();  // "\" before a line break is a paragraph mark
            break;
        default:
            break;  // optional hyphen and the rest: nothing to show
        }
    }

    void ControlWord(const std::string& word, bool hasParameter, long parameter)
    {
        bool on = !hasParameter || parameter != 0;
        // Inside a skipped destination only the title counts: the style sheet's words format nothing.
        if (Current().skipped && word != "title")
            return;
        if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
            word == "header" || word == "footer") {
            // Lasts until the group's "}" and covers nested groups, as they copy the flag.
            Current().skipped = true;
        } else if (word == "title") {
            // \title sits inside the skipped \info; clearing the flag in its own group alone
            // leaves the rest of \info skipped.
            Current().skipped = false;
            Current().title = true;
        } else if (word == "par") {
            EndParagraph();
        } else if (word == "line") {
            // Bypasses Text, so m_paragraphEmpty stays as it was; EndParagraph looks at the string
            // as well and so keeps a paragraph of line breaks alone.
            m_paragraph += "<br>";
        } else if (word == "pard") {
            m_paragraphFormat = ParagraphFormat{};
        } else if (word == "plain") {
            Current().format = CharFormat{};
        } else if (word == "s") {
            m_paragraphFormat.style = parameter;
        } else if (word == "qc") {
            m_paragraphFormat.centered = true;
        } else if (word == "li") {
            m_paragraphFormat.leftIndent = static_cast<int>(parameter);
        } else if (word == "intbl") {
            m_paragraphFormat.inTable = true;
        } else if (word == "trowd") {
            // A row definition starts here, so the header mark of the row before must go; \trhdr
            // comes after it and sets the mark again.
            m_headerRow = false;
        } else if (word == "trhdr") {
            m_headerRow = true;
        } else if (word == "cell") {
            EndCell();
        } else if (word == "row") {
            EndRow();
        } else if (word == "b") {
            Current().format.bold = on;
        } else if (word == "i") {
            Current().format.italic = on;
        } else if (word == "f") {
            Current().format.mono = parameter == kMonospacedFont;
        } else if (auto character = kCharacterWords.find(word); character != kCharacterWords.end()) {
            Text(character->second);
        } else if (word == "u") {
            // The parameter is a signed 16-bit number: -3913 stands for 65536 - 3913 = 61623, or
            // 0xF0B7.
            Text(static_cast<char32_t>(parameter < 0 ? parameter + 0x10000 : parameter));
            SkipFallbackCharacter();
        }
    }

    // After \uN, the one character that stands in for it where Unicode is not read.
    void SkipFallbackCharacter()
    {
        if (m_at >= m_rtf.size())
            return;
        // \'xx is four characters long. A brace or another control sequence is left for Run, since
        // swallowing a brace would unbalance the groups.
        if (m_rtf[m_at] == '\\' && m_at + 1 < m_rtf.size() && m_rtf[m_at + 1] == '\'')
            m_at += 4;
        else if (m_rtf[m_at] != '\\' && m_rtf[m_at] != '{' && m_rtf[m_at] != '}')
            ++m_at;
    }

    void Text(char32_t c)
    {
        // Title text goes to the page's head without any formatting and never into a paragraph.
        if (Current().title) {
            AppendEscaped(m_title, c);
            return;
        }
        if (Current().skipped)
            return;
        // Tags are written only once a character needs them, so format words with no text between
        // them leave nothing behind.
        SetFormat(Current().format);
        // Outside pre, HTML would collapse a tab to a single space.
        if (c == '\t')
            m_paragraph += Preformatted() ? "\t" : "&nbsp;&nbsp;";
        else
            AppendEscaped(m_paragraph, c);
        m_paragraphEmpty = false;
    }

    // Closes the tags of the format in force and opens those of format, outermost first.
    void SetFormat(const CharFormat& format)
    {
        if (format == m_open)
            return;
        // All open tags are closed and the wanted ones opened anew, not just those that differ, so
        // that they nest: going from bold to bold italic closes b, then opens b and i.
        CloseFormat();
        if (format.bold)
            m_paragraph += "<b>";
        if (format.italic)
            m_paragraph += "<i>";
        if (format.mono && !Preformatted())
            m_paragraph += "<code>";
        m_open = format;
    }

    void CloseFormat()
    {
        // Innermost first, the reverse of SetFormat's order; the test for pre has to match the one
        // there.
        if (m_open.mono && !Preformatted())
            m_paragraph += "</code>";
        if (m_open.italic)
            m_paragraph += "</i>";
        if (m_open.bold)
            m_paragraph += "</b>";
        // The group's format is still in force: the next character finds m_open plain and opens
        // the tags anew, in the next paragraph if need be.
        m_open = CharFormat{};
    }

    // The paragraph's text, its tags closed, and a fresh paragraph.
    std::string TakeParagraph()
    {
        CloseFormat();
        std::string text;
        text.swap(m_paragraph);
        m_paragraphEmpty = true;
        return text;
    }

    void EndParagraph()
    {
        if (m_paragraphFormat.inTable) {
            EndCell();
            return;
        }
        // A blank paragraph writes nothing and leaves an open table open, so rows on both sides of
        // it join one table.
        if (m_paragraphEmpty && m_paragraph.empty())
            return;
        // This paragraph follows the table, so the table's end tag must reach m_body before it.
        CloseTable();
        std::string text = TakeParagraph();
        auto styleTag = kStyleTags.find(m_paragraphFormat.style);
        const char* tag = styleTag == kStyleTags.end() ? "p" : styleTag->second;
        std::string style;
        // \li720 gives 720 / 15 = 48px.
        if (m_paragraphFormat.leftIndent > 0)
            style += "margin-left:" + std::to_string(m_paragraphFormat.leftIndent / kTwipsPerPixel) + "px;";
        // Each \par ends a pre element of its own; zero margins let consecutive ones read as one
        // block.
        if (Preformatted())
            style += "margin-top:0;margin-bottom:0;";
        m_body += std::string("<") + tag;
        if (m_paragraphFormat.centered)
            m_body += " align=\"center\"";
        if (!style.empty())
            m_body += " style=\"" + style + "\"";
        m_body += ">" + text + "</" + tag + ">\n";
    }

    void EndCell()
    {
        const char* tag = m_headerRow ? "th" : "td";
        // An empty cell is written too, which keeps the later cells in their columns.
        m_row += std::string("<") + tag + " align=\"left\">" + TakeParagraph() + "</" + tag + ">";
    }

    void EndRow()
    {
        // RTF has no mark for a table's start: the first row opens it, and later rows join it
        // until CloseTable.
        if (!m_inTable) {
            m_body += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">\n";
            m_inTable = true;
        }
        m_body += "<tr>" + m_row + "</tr>\n";
        m_row.clear();
    }

    void CloseTable()
    {
        if (!m_inTable)
            return;
        m_body += "</table>\n";
        m_inTable = false;
    }

    // Only a reference: the string must outlive the converter, as it does within RtfToHtml's
    // single call.
    const std::string& m_rtf;
    size_t m_at = 0;
    std::vector<Group> m_groups;
    ParagraphFormat m_paragraphFormat;
    // The format whose tags are open in m_paragraph; Current().format is the one wanted for the
    // next character.
    CharFormat m_open;
    std::string m_paragraph;
    bool m_paragraphEmpty = true;
    std::string m_row;
    bool m_headerRow = false;
    bool m_inTable = false;
    std::string m_body;
    std::string m_title;
};

}  // namespace

std::string RtfToHtml(const std::string& rtf)
{
    return Converter(rtf).Run();
}
