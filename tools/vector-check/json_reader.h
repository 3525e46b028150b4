// A small pull reader for JSON text held in memory: the caller walks objects and arrays
// and reads the values it wants, skipping the rest. Every read checks the bounds of the
// text; after the first error the reader stays failed and every call returns false.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "core/types.h"

namespace vectors {

class json_reader {
 public:
  json_reader(const char *text, std::size_t size) : p_(text), end_(text + size), begin_(text) {}

  bool failed() const { return failed_; }
  const std::string &error() const { return error_; }
  // Byte offset of the read position (for messages).
  std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

  // Objects: begin_object, then next_member until it returns false (the closing brace was
  // read, or an error occurred); key holds the member name, valid until the next read.
  bool begin_object();
  bool next_member(std::string_view &key);
  // Arrays: begin_array, then next_element until it returns false.
  bool begin_array();
  bool next_element();

  bool read_string(std::string_view &out);  // valid until the next read
  bool read_string(std::string &out);
  // A non-negative integer that fits 32 bits.
  bool read_u32(u32 &out);
  // Skips one value of any kind, nested up to a fixed depth.
  bool skip_value();
  // True when only white space remains.
  bool at_end();
  // The next value is a string / an array (without consuming it).
  bool next_is_string();
  bool next_is_array();

  bool fail(const char *what);

 private:
  void skip_space();
  bool expect(char c);
  bool read_raw_string(std::string_view &out);
  bool skip_number();

  const char *p_;
  const char *end_;
  const char *begin_;
  bool failed_ = false;
  // Per nesting level: whether the first member/element has been read.
  static constexpr int max_depth = 64;
  bool started_[max_depth] = {};
  int depth_ = 0;
  std::string scratch_;
  std::string error_;
};

}  // namespace vectors
