// The help documents as HTML, for the help window of the application: the plain RTF that the
// documents are written in (paragraph styles for the title, headings and preformatted lines, bold,
// italic, the monospaced font, hanging indents, tables) turned into HTML that Qt's text browser shows.
#pragma once

#include <string>

// The whole HTML page of an RTF document, in UTF-8; the RTF's \title is the page's title.
std::string RtfToHtml(const std::string& rtf);
