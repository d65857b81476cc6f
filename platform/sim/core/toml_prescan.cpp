#include "platform/sim/core/toml_prescan.h"

#include <cstring>
#include <vector>

namespace sim {

namespace {

// Where the parser ends a bare value.
bool value_end(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' ||
         c == ']' || c == '}' || c == '#';
}

} // namespace

TomlProblem toml_prescan(const std::string &text, int max_depth) {
  const std::string too_deep =
      "tables nested more than " + std::to_string(max_depth) + " levels deep";
  const size_t n = text.size();
  int line = 1;
  int header_depth = 0; // parts of the last [table] or [[array]] header
  int key_depth = 0;    // parts of the keys of the statement being read
  bool at_key = true;   // the next bare word or string is a key part
  bool in_header = false;
  // Brackets of the value being read, each with key_depth where it opened
  // (an inline table's keys start again from there at every comma).
  struct Open {
    char bracket;
    int key_depth;
  };
  std::vector<Open> open;
  auto depth = [&] { return header_depth + key_depth + int(open.size()); };
  // Skips a string starting at i (at its quote); returns the index after
  // it. Newlines inside multi-line strings are counted. Sets problem for
  // what the parser must not see inside it: a character beyond ASCII in a
  // key (the parser tests every character of a key for whitespace), or
  // right after a backslash or the blanks behind a line-ending backslash
  // (tested for whitespace too).
  const char *problem = nullptr;
  auto skip_string = [&](size_t i, bool key) {
    auto high = [&](size_t k) {
      return k < n && static_cast<unsigned char>(text[k]) >= 0x80;
    };
    const char q = text[i];
    const bool multi = i + 2 < n && text[i + 1] == q && text[i + 2] == q;
    i += multi ? 3 : 1;
    while (i < n) {
      const char c = text[i];
      if (c == '\n') {
        ++line;
        if (!multi)
          return i; // an unterminated string: the parser reports it
      }
      if (key && high(i)) {
        problem = "a key with a character beyond ASCII";
        return i;
      }
      if (c == '\\' && q == '"') {
        ++i;
        const size_t after = i;
        if (multi)
          while (i < n && (text[i] == ' ' || text[i] == '\t' ||
                           text[i] == '\r' || text[i] == '\n'))
            line += text[i++] == '\n';
        if (high(i)) {
          problem = "a character beyond ASCII after a backslash";
          return i;
        }
        // Behind a line-ending backslash the next character is the text's
        // own (a backslash there begins an escape of its own); otherwise
        // it is the escaped one.
        if (i == after) {
          if (i < n && text[i] == '\n')
            ++line;
          ++i;
        }
        continue;
      }
      if (c == q &&
          (!multi || (i + 2 < n && text[i + 1] == q && text[i + 2] == q))) {
        if (!multi)
          return i + 1;
        i += 3;
        while (i < n && text[i] == q) // """"" ends with quotes inside
          ++i;
        return i;
      }
      ++i;
    }
    return i;
  };
  bool key_part_pending = true; // no part of the current key counted yet
  size_t i = 0;
  while (i < n) {
    const char c = text[i];
    if (c == '#') {
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    if (c == '\n') {
      ++line;
      ++i;
      if (open.empty()) {
        key_depth = 0;
        at_key = true;
        key_part_pending = true;
        in_header = false;
      }
      continue;
    }
    if (static_cast<unsigned char>(c) >= 0x80)
      return {line, "a character beyond ASCII outside a text or comment"};
    if (c == '"' || c == '\'') {
      if ((at_key || in_header) && key_part_pending) {
        ++key_depth;
        key_part_pending = false;
      }
      i = skip_string(i, at_key || in_header);
      if (problem)
        return {line, problem};
      if (depth() > max_depth)
        return {line, too_deep};
      continue;
    }
    if (in_header) {
      if (c == ']') {
        header_depth = key_depth;
        key_depth = 0;
        in_header = false;
        at_key = false;
        while (i < n && text[i] == ']')
          ++i;
        continue;
      }
      if (c == '.')
        key_part_pending = true;
      else if (c != ' ' && c != '\t' && key_part_pending) {
        ++key_depth;
        key_part_pending = false;
      }
      if (depth() > max_depth)
        return {line, too_deep};
      ++i;
      continue;
    }
    if (at_key) {
      if (c == '[' && open.empty() && key_depth == 0 && key_part_pending) {
        in_header = true;
        header_depth = 0;
        while (i < n && text[i] == '[')
          ++i;
        continue;
      }
      if (c == '=') {
        at_key = false;
      } else if (c == '.') {
        key_part_pending = true;
      } else if (c == '}' && !open.empty()) {
        key_depth = open.back().key_depth;
        open.pop_back();
        at_key = false;
      } else if (c != ' ' && c != '\t' && c != '\r' && key_part_pending) {
        ++key_depth;
        key_part_pending = false;
      }
    } else if (c == '[' || c == '{') {
      open.push_back(Open{c, key_depth});
      if (c == '{') {
        at_key = true;
        key_part_pending = true;
      }
    } else if ((c == ']' || c == '}') && !open.empty()) {
      key_depth = open.back().key_depth;
      open.pop_back();
    } else if (c == ',' && !open.empty() && open.back().bracket == '{') {
      key_depth = open.back().key_depth;
      at_key = true;
      key_part_pending = true;
    } else if (!value_end(c)) {
      // A bare value (number, date, true, ...): the parser takes everything
      // up to a blank, a bracket, a comma or a comment as one token, quotes
      // included, and tests each character for whitespace.
      const size_t start = i;
      do {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
          return {line, "a character beyond ASCII outside a text or comment"};
        ++i;
      } while (i < n && !value_end(text[i]));
      // A date, a blank and a digit go on as the date's time, which the
      // parser reads on past a '#' (it is no comment there) up to the next
      // blank, comma or bracket.
      if (i - start == 10 && text[start + 4] == '-' && i + 1 < n &&
          text[i] == ' ' && text[i + 1] >= '0' && text[i + 1] <= '9') {
        for (++i; i < n && !std::strchr(" \t\r\n,]}", text[i]); ++i)
          if (static_cast<unsigned char>(text[i]) >= 0x80)
            return {line, "a character beyond ASCII outside a text or comment"};
      }
      continue;
    }
    if (depth() > max_depth)
      return {line, too_deep};
    ++i;
  }
  return {};
}

} // namespace sim
