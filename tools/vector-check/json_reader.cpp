/*
 * Walks JSON text in place with a single read position, p_, and builds no tree. Opening a bracket
 * adds a level to started_, the next_member and next_element calls consume commas and closing
 * brackets, and the caller must read or skip each entry's value before asking for the next entry.
 * Errors are sticky: fail records the first one and later reads then refuse to go on, so a caller
 * can run a whole sequence and test failed() once. Decoded strings share one buffer, scratch_.
 */
#include "json_reader.h"

#include <cstdio>

namespace vectors {

bool json_reader::fail(const char *what) {
  // A later call leaves the first message and its offset alone, so a caller may add a broader
  // message after a failed read without hiding the precise cause.
  if (!failed_) {
    failed_ = true;
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s at offset %zu", what, offset());
    error_ = buf;
  }
  return false;
}

void json_reader::skip_space() {
  while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) p_++;
}

bool json_reader::expect(char c) {
  if (failed_) return false;
  skip_space();
  if (p_ >= end_ || *p_ != c) {
    char what[40];
    std::snprintf(what, sizeof what, "expected '%c'", c);
    return fail(what);
  }
  p_++;
  return true;
}

bool json_reader::at_end() {
  skip_space();
  return p_ >= end_;
}

bool json_reader::next_is_string() {
  if (failed_) return false;
  skip_space();
  return p_ < end_ && *p_ == '"';
}

bool json_reader::next_is_array() {
  if (failed_) return false;
  skip_space();
  return p_ < end_ && *p_ == '[';
}

bool json_reader::begin_object() {
  if (!expect('{')) return false;
  // Tested before the write below: indexes 0 to 63 fit started_, so a 65th open level fails
  // instead of writing past the array. The same limit bounds the recursion of skip_value.
  if (depth_ >= max_depth) return fail("nesting too deep");
  started_[depth_++] = false;
  return true;
}

bool json_reader::begin_array() {
  if (!expect('[')) return false;
  if (depth_ >= max_depth) return fail("nesting too deep");
  started_[depth_++] = false;
  return true;
}

// Shared by next_member and next_element: the closing bracket ends the level; otherwise a
// comma must separate this entry from the previous one.
#define VECTORS_NEXT_ENTRY(close)                  \
  if (failed_ || depth_ == 0) return false;        \
  skip_space();                                    \
  if (p_ < end_ && *p_ == close) {                 \
    p_++;                                          \
    depth_--;                                      \
    return false;                                  \
  }                                                \
  if (started_[depth_ - 1] && !expect(',')) return false; \
  started_[depth_ - 1] = true;

// A false result means that the closing brace was consumed or that an error occurred; failed()
// tells them apart. For {"a":1,"b":2} the first call finds started_ false and wants no comma, the
// second requires one, and the third meets the brace and drops the level.
bool json_reader::next_member(std::string_view &key) {
  VECTORS_NEXT_ENTRY('}')
  if (!read_string(key)) return false;
  return expect(':');
}

bool json_reader::next_element() {
  VECTORS_NEXT_ENTRY(']')
  return true;
}
#undef VECTORS_NEXT_ENTRY

bool json_reader::read_raw_string(std::string_view &out) {
  if (!expect('"')) return false;
  const char *start = p_;
  // Fast path: no escapes.
  while (p_ < end_ && *p_ != '"' && *p_ != '\\') {
    if (static_cast<unsigned char>(*p_) < 0x20) return fail("control character in string");
    p_++;
  }
  if (p_ >= end_) return fail("unterminated string");
  if (*p_ == '"') {
    // This view points into the input text itself; nothing is copied.
    out = std::string_view(start, static_cast<std::size_t>(p_ - start));
    p_++;
    return true;
  }
  // At the first backslash the part scanned so far moves to scratch_ and decoding goes on from
  // there. A view returned earlier from scratch_ loses its contents here.
  scratch_.assign(start, static_cast<std::size_t>(p_ - start));
  while (p_ < end_ && *p_ != '"') {
    char c = *p_++;
    if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
    if (c != '\\') {
      scratch_.push_back(c);
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as an unterminated string
    // below.
    if (p_ >= end_) break;
    c = *p_++;
    switch (c) {
      case '"': case '\\': case '/': scratch_.push_back(c); break;
      case 'b': scratch_.push_back('\b'); break;
      case 'f': scratch_.push_back('\f'); break;
      case 'n': scratch_.push_back('\n'); break;
      case 'r': scratch_.push_back('\r'); break;
      case 't': scratch_.push_back('\t'); break;
      case 'u': {
        if (end_ - p_ < 4) return fail("short \\u escape");
        u32 cp = 0;
        for (int i = 0; i < 4; i++) {
          const char h = *p_++;
          cp <<= 4;
          if (h >= '0' && h <= '9') cp |= static_cast<u32>(h - '0');
          else if (h >= 'a' && h <= 'f') cp |= static_cast<u32>(h - 'a' + 10);
          else if (h >= 'A' && h <= 'F') cp |= static_cast<u32>(h - 'A' + 10);
          else return fail("bad \\u escape");
        }
        // Names are for people only: a code point is kept as UTF-8, surrogates as they come.
        if (cp < 0x80) {
          scratch_.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
          // Two bytes carry 11 bits: code point 0xE9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3
          // A9.
          scratch_.push_back(static_cast<char>(0xC0 | (cp >> 6)));
          scratch_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
          scratch_.push_back(static_cast<char>(0xE0 | (cp >> 12)));
          scratch_.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
          scratch_.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        break;
      }
      default: return fail("bad escape");
    }
  }
  if (p_ >= end_) return fail("unterminated string");
  p_++;
  out = scratch_;
  return true;
}

bool json_reader::read_string(std::string_view &out) { return read_raw_string(out); }

bool json_reader::read_string(std::string &out) {
  std::string_view v;
  if (!read_raw_string(v)) return false;
  // The copy lets the result outlive later reads, which may overwrite scratch_.
  out.assign(v.data(), v.size());
  return true;
}

bool json_reader::read_u32(u32 &out) {
  if (failed_) return false;
  skip_space();
  if (p_ >= end_ || *p_ < '0' || *p_ > '9') return fail("expected an unsigned integer");
  u64 v = 0;
  while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
    v = v * 10 + static_cast<u64>(*p_ - '0');
    // Tested after each digit: v is at most 0xFFFFFFFF before a step, so v * 10 + 9 cannot
    // overflow 64 bits however long the number is. 4294967295 passes and 4294967296 fails.
    if (v > 0xFFFFFFFFu) return fail("integer too large");
    p_++;
  }
  // Refuses 1.5 or 1e3 here, rather than returning 1 and leaving the rest to confuse the next
  // read.
  if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return fail("expected an integer");
  out = static_cast<u32>(v);
  return true;
}

bool json_reader::skip_number() {
  const char *start = p_;
  if (p_ < end_ && *p_ == '-') p_++;
  while (p_ < end_ && ((*p_ >= '0' && *p_ <= '9') || *p_ == '.' || *p_ == 'e' || *p_ == 'E' || *p_ == '+' ||
                       *p_ == '-'))
    p_++;
  if (p_ == start) return fail("unexpected character");
  return true;
}

bool json_reader::skip_value() {
  if (failed_) return false;
  skip_space();
  if (p_ >= end_) return fail("unexpected end of text");
  const char c = *p_;
  if (c == '{') {
    if (!begin_object()) return false;
    std::string_view key;
    while (next_member(key))
      if (!skip_value()) return false;
    // The loop ends on the closing brace and on an error alike, so failed_ decides the result.
    return !failed_;
  }
  if (c == '[') {
    if (!begin_array()) return false;
    while (next_element())
      if (!skip_value()) return false;
    return !failed_;
  }
  if (c == '"') {
    std::string_view s;
    return read_raw_string(s);
  }
  for (const char *word : {"true", "false", "null"}) {
    std::string_view w(word);
    // The length test comes first so that the comparison stays within the text.
    if (static_cast<std::size_t>(end_ - p_) >= w.size() && std::string_view(p_, w.size()) == w) {
      p_ += w.size();
      return true;
    }
  }
  return skip_number();
}

}  // namespace vectors
