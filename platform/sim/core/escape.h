// Text from a profile, a capture or a machine's answers made safe for
// where it is written: one function per kind of output.
//
// Every function shows the bytes that would act instead of show (the C0
// controls and DEL, the C1 controls U+0080-U+009F, bytes that are not
// valid UTF-8) as \xNN, so its result is valid UTF-8 with no control
// character; printable ASCII and other valid UTF-8 pass as they are.
#ifndef KORVANE_SIM_ESCAPE_H
#define KORVANE_SIM_ESCAPE_H

#include <cstddef>
#include <string>

namespace sim {

// For a terminal and plain text: an error line, the text report.
std::string terminal_text(const std::string &text);
// For the text of a Markdown document: besides, Markdown's punctuation
// (emphasis, links, code, tables, headings, HTML) backslash-escaped.
std::string markdown_text(const std::string &text);
// For HTML text and attribute values (quoted): besides, &, <, >, " and '
// as entities.
std::string html_text(const std::string &text);
// For one component of a URL (a path segment, a fragment's value): every
// byte but A-Z a-z 0-9 - . _ ~ percent-encoded, the controls included.
std::string url_component(const std::string &text);
// For BBCode: besides, [ and ] cannot open or close a tag.
std::string bbcode_text(const std::string &text);

// text cut to at most max bytes (at a character's boundary) for an error
// line, the cut shown: "AAAA... (N bytes)".
std::string shortened(const std::string &text, size_t max = 64);

// Whether text is valid UTF-8 with no control character (C0, DEL, C1)
// but, where lines is true, tab and line feed.
bool safe_text(const std::string &text, bool lines);

} // namespace sim

#endif
