// Single-instruction 68000 cases as the vector files hold them: one gzip-compressed JSON
// array per instruction family, each case giving the processor and memory state before and
// after one instruction, its length in clock periods and its bus cycles.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"
#include "json_reader.h"

namespace vectors {

struct ram_byte {
  u32 address;  // 24-bit
  u8 value;
};

struct processor_state {
  u32 d[8] = {};
  u32 a[7] = {};  // A0-A6; A7 is ssp or usp by the S bit of sr
  u32 usp = 0;
  u32 ssp = 0;
  u16 sr = 0;
  u32 pc = 0;           // address of the instruction
  u16 prefetch[2] = {};  // the words at pc and pc + 2 (the opcode word first)
  std::vector<ram_byte> ram;
};

struct bus_cycle {
  char kind;  // 'r', 'w', 't' (read-modify-write), 'n' (idle)
  u8 size;    // 1 (".b") or 2 (".w"); 0 for idle cycles
  u32 cycles;
  u32 function_code;
  u32 address;
  u32 value;
};

struct vector_case {
  std::string name;  // opcode word, disassembly and serial number, for people
  processor_state initial;
  processor_state final;
  u32 length = 0;  // execution time in clock periods
  std::vector<bus_cycle> transactions;

  u16 opcode() const { return initial.prefetch[0]; }
  // The case takes an address error: it reads the address-error vector (words at 12 and
  // 14) right after stacking the seven words of the address-error frame.
  bool address_error() const;
  // The case reads the vector of the illegal-instruction exception (words at 16 and 18).
  bool reads_illegal_vector() const;
};

// One family file, decompressed whole and read case by case.
class family_file {
 public:
  family_file() = default;
  family_file(const family_file &) = delete;
  family_file &operator=(const family_file &) = delete;

  // Reads and decompresses the file; false (with error()) when it cannot be read, is not
  // gzip data, or grows beyond max_text bytes.
  bool open(const std::string &path);
  // Parses the next case into c (reusing its storage). False at the end of the array or
  // on a format error (then error() is set).
  bool next(vector_case &c);
  const std::string &error() const { return error_; }

  static constexpr std::size_t max_text = std::size_t(1) << 30;

 private:
  bool read_state(processor_state &s);
  bool read_transactions(std::vector<bus_cycle> &out);

  std::string text_;
  json_reader reader_{nullptr, 0};
  bool done_ = true;
  std::string error_;
};

// Reads a whole gzip-compressed (or plain) file into text. False with a message when the
// file cannot be read or exceeds limit bytes once decompressed.
bool read_gzip_file(const std::string &path, std::string &text, std::size_t limit, std::string &error);

// The opcode map beside the vectors ("68000.official.json.gz"): which of the 65,536 words the
// 68000 defines. Empty when the file is absent.
struct opcode_map {
  std::vector<bool> defined;  // 65,536 entries when loaded
  bool loaded() const { return !defined.empty(); }
  bool load(const std::string &path, std::string &error);
};

}  // namespace vectors
