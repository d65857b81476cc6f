#include "platform/sim/core/escape.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace sim {

namespace {

// The length of the valid UTF-8 character at text[i] (shortest form, no
// surrogate, at most U+10FFFF), 0 when none starts there; *cp is it.
size_t utf8_char(const std::string &text, size_t i, uint32_t *cp) {
  const auto b = [&](size_t k) { return uint8_t(text[k]); };
  const uint8_t c = b(i);
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  size_t n;
  uint32_t v, min;
  if (c >= 0xC2 && c <= 0xDF)
    n = 2, v = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF)
    n = 3, v = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4)
    n = 4, v = c & 0x07, min = 0x10000;
  else
    return 0;
  if (i + n > text.size())
    return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80)
      return 0;
    v = v << 6 | (b(i + k) & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF))
    return 0;
  *cp = v;
  return n;
}

bool control(uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void append_hex(std::string &out, uint8_t byte) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", byte);
  out += buf;
}

// Walks text: each printable character goes through put (as its UTF-8
// bytes), each other byte is shown as \xNN.
template <class Put> std::string visible(const std::string &text, Put put) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = utf8_char(text, i, &cp);
    if (n == 0) {
      append_hex(out, uint8_t(text[i]));
      ++i;
    } else if (control(cp)) {
      for (size_t k = 0; k < n; ++k)
        append_hex(out, uint8_t(text[i + k]));
      i += n;
    } else {
      put(out, text.data() + i, n);
      i += n;
    }
  }
  return out;
}

void plain(std::string &out, const char *p, size_t n) { out.append(p, n); }

} // namespace

std::string terminal_text(const std::string &text) {
  return visible(text, plain);
}

std::string markdown_text(const std::string &text) {
  // The \ of a shown byte is escaped as well, so \x1B reads as written.
  std::string shown = visible(text, plain), out;
  for (char c : shown) {
    if (std::strchr("\\`*_{}[]<>()#+-!|~&", c) && c != '\0')
      out += '\\';
    out += c;
  }
  return out;
}

std::string html_text(const std::string &text) {
  return visible(text, [](std::string &out, const char *p, size_t n) {
    switch (n == 1 ? *p : '\0') {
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
    case '\'':
      out += "&#39;";
      break;
    default:
      out.append(p, n);
    }
  });
}

std::string url_component(const std::string &text) {
  std::string out;
  for (char ch : text) {
    const uint8_t c = uint8_t(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
        c == '~') {
      out += ch;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

std::string bbcode_text(const std::string &text) {
  // An empty tag after each [ keeps it from opening one ([b] shows as
  // "[b]"); a ] alone closes nothing.
  return visible(text, [](std::string &out, const char *p, size_t n) {
    if (n == 1 && *p == '[')
      out += "[[b][/b]";
    else
      out.append(p, n);
  });
}

std::string shortened(const std::string &text, size_t max) {
  if (text.size() <= max)
    return text;
  size_t cut = max;
  while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
    --cut;
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) +
         " bytes)";
}

bool safe_text(const std::string &text, bool lines) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    const size_t n = utf8_char(text, i, &cp);
    if (n == 0 || (control(cp) && !(lines && (cp == '\n' || cp == '\t'))))
      return false;
    i += n;
  }
  return true;
}

} // namespace sim
