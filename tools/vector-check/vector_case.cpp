/*
 * Turns compressed JSON into single-instruction cases and an opcode table. family_file::open
 * decompresses the whole file into text_ and places reader_ inside the outer array; each call of
 * next then parses one element, leaving the two processor states to read_state and the bus cycles
 * to read_transactions. The reader points into text_, so that buffer must not change while cases
 * are being read. A format error is kept by the reader, copied to error_ by next, and ends the
 * sequence through done_.
 */
#include "vector_case.h"

#include <zlib.h>

#include <cstdio>

namespace vectors {

bool vector_case::address_error() const {
  const std::size_t n = transactions.size();
  // Written as i + 1 < n because n - 1 would wrap around for an empty list.
  for (std::size_t i = 0; i + 1 < n; i++) {
    const bus_cycle &hi = transactions[i], &lo = transactions[i + 1];
    if (hi.kind != 'r' || hi.size != 2 || hi.address != 12 || lo.kind != 'r' || lo.size != 2 || lo.address != 14)
      continue;
    // The frame: seven word writes before the vector, idle cycles aside.
    unsigned writes = 0;
    // Walks back from the cycle before the vector read; j-- > 0 ends at index 0 although j is
    // unsigned. A read, a byte write or a read-modify-write cycle ends the count. Seven word
    // writes, with or without idle cycles among them, followed by reads of 12 and 14 qualify; six
    // do not.
    for (std::size_t j = i; j-- > 0 && writes < 7;) {
      if (transactions[j].kind == 'n') continue;
      if (transactions[j].kind != 'w' || transactions[j].size != 2) break;
      writes++;
    }
    if (writes == 7) return true;
  }
  return false;
}

// The two word reads must be neighbours in the list: even an idle cycle between them prevents a
// match. Unlike address_error, this asks for no stacked frame before them.
bool vector_case::reads_illegal_vector() const {
  const std::size_t n = transactions.size();
  for (std::size_t i = 0; i + 1 < n; i++) {
    const bus_cycle &hi = transactions[i], &lo = transactions[i + 1];
    if (hi.kind == 'r' && hi.size == 2 && hi.address == 16 && lo.kind == 'r' && lo.size == 2 && lo.address == 18)
      return true;
  }
  return false;
}

bool read_gzip_file(const std::string &path, std::string &text, std::size_t limit, std::string &error) {
  text.clear();
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  constexpr unsigned chunk = 1u << 20;
  for (;;) {
    const std::size_t had = text.size();
    // Tested before each read, so text can grow past limit by up to one chunk before the file is
    // refused.
    if (had >= limit) {
      gzclose(f);
      error = path + ": more than " + std::to_string(limit) + " bytes of text";
      return false;
    }
    text.resize(had + chunk);
    // Reads straight into the newly added tail. The pointer is taken after the resize, which may
    // have moved the buffer.
    const int got = gzread(f, text.data() + had, chunk);
    if (got < 0) {
      int code = 0;
      const char *msg = gzerror(f, &code);
      // The message belongs to the open file, so it is copied before gzclose.
      error = path + ": " + (msg ? msg : "read error");
      gzclose(f);
      text.clear();
      return false;
    }
    // Cuts off the unused part of the chunk. A short read does not end the loop; a read of 0 bytes
    // does.
    text.resize(had + static_cast<std::size_t>(got));
    if (got == 0) break;
  }
  gzclose(f);
  return true;
}

bool family_file::open(const std::string &path) {
  error_.clear();
  // Stays true until the outer array is open, so after a failed open next returns false at once.
  done_ = true;
  if (!read_gzip_file(path, text_, max_text, error_)) return false;
  reader_ = json_reader(text_.data(), text_.size());
  if (!reader_.begin_array()) {
    error_ = path + ": " + reader_.error();
    return false;
  }
  done_ = false;
  return true;
}

namespace {

bool read_u16(json_reader &r, u16 &out) {
  u32 v;
  if (!r.read_u32(v)) return false;
  if (v > 0xFFFF) return r.fail("value above 0xFFFF");
  out = static_cast<u16>(v);
  return true;
}

}  // namespace

bool family_file::read_state(processor_state &s) {
  json_reader &r = reader_;
  // The list is appended to below, so entries of the previous case must go. The other fields are
  // overwritten, which the completeness test at the end guarantees.
  s.ram.clear();
  if (!r.begin_object()) return false;
  std::string_view key;
  u32 seen = 0;  // which of the fields were present
  while (r.next_member(key)) {
    int bit = -1;
    if (key.size() == 2 && (key[0] == 'd' || key[0] == 'a') && key[1] >= '0' && key[1] <= '7') {
      const unsigned n = static_cast<unsigned>(key[1] - '0');
      if (key[0] == 'a' && n == 7) return r.fail("a7 given (A7 is usp or ssp)");
      u32 &reg = key[0] == 'd' ? s.d[n] : s.a[n];
      if (!r.read_u32(reg)) return false;
      // D0-D7 take bits 0 to 7 and A0-A6 bits 8 to 14. key is still valid here because read_u32
      // does not touch the reader's string buffer.
      bit = static_cast<int>(key[0] == 'd' ? n : 8 + n);
    } else if (key == "usp") {
      if (!r.read_u32(s.usp)) return false;
      bit = 15;
    } else if (key == "ssp") {
      if (!r.read_u32(s.ssp)) return false;
      bit = 16;
    } else if (key == "sr") {
      if (!read_u16(r, s.sr)) return false;
      bit = 17;
    } else if (key == "pc") {
      if (!r.read_u32(s.pc)) return false;
      bit = 18;
    } else if (key == "prefetch") {
      if (!r.begin_array()) return false;
      unsigned n = 0;
      while (r.next_element()) {
        // Tested before the index is used, so a third word cannot be written past the array.
        if (n >= 2) return r.fail("more than two prefetch words");
        if (!read_u16(r, s.prefetch[n++])) return false;
      }
      if (r.failed()) return false;
      if (n != 2) return r.fail("prefetch needs two words");
      bit = 19;
    } else if (key == "ram") {
      if (!r.begin_array()) return false;
      while (r.next_element()) {
        u32 address, value;
        if (!r.begin_array() || !r.next_element() || !r.read_u32(address) || !r.next_element() ||
            !r.read_u32(value))
          return r.fail("bad ram entry");
        // This call also consumes the closing bracket: after exactly two values it returns false.
        if (r.next_element()) return r.fail("ram entry with more than two values");
        if (r.failed()) return false;
        if (address > 0xFFFFFF || value > 0xFF) return r.fail("ram entry out of range");
        s.ram.push_back({address, static_cast<u8>(value)});
      }
      if (r.failed()) return false;
      bit = 20;
    } else {
      if (!r.skip_value()) return false;
    }
    if (bit >= 0) seen |= 1u << bit;
  }
  if (r.failed()) return false;
  // All 21 bits, 0x1FFFFF, must be set; without a3, for example, bit 11 is missing. Unknown
  // members set no bit and are ignored.
  if (seen != (1u << 21) - 1) return r.fail("processor state incomplete");
  return true;
}

bool family_file::read_transactions(std::vector<bus_cycle> &out) {
  json_reader &r = reader_;
  out.clear();
  if (!r.begin_array()) return false;
  while (r.next_element()) {
    // Zeroed so that an idle cycle, which gives only its kind and length here, has size, address
    // and value 0.
    bus_cycle b{};
    std::string_view kind;
    if (!r.begin_array() || !r.next_element() || !r.read_string(kind)) return r.fail("bad transaction");
    if (kind.size() != 1 || (kind[0] != 'r' && kind[0] != 'w' && kind[0] != 't' && kind[0] != 'n'))
      return r.fail("unknown transaction kind");
    b.kind = kind[0];
    if (!r.next_element() || !r.read_u32(b.cycles)) return r.fail("bad transaction");
    if (b.kind != 'n') {
      std::string_view size;
      // The order in the file is fixed: ["r", 4, 6, 1024, ".w", 20081] is a read of 4 cycles with
      // function code 6, address 1024, word size and value 20081.
      if (!r.next_element() || !r.read_u32(b.function_code) || !r.next_element() || !r.read_u32(b.address) ||
          !r.next_element() || !r.read_string(size) || !r.next_element() || !r.read_u32(b.value))
        return r.fail("bad transaction");
      if (size == ".b")
        b.size = 1;
      else if (size == ".w")
        b.size = 2;
      else
        return r.fail("unknown transaction size");
    }
    // Whatever else the entry holds is not used.
    while (r.next_element())
      if (!r.skip_value()) return false;
    if (r.failed()) return false;
    out.push_back(b);
  }
  return !r.failed();
}

bool family_file::next(vector_case &c) {
  if (done_) return false;
  json_reader &r = reader_;
  if (!r.next_element()) {
    done_ = true;
    // A plain end of the array leaves error_ empty, which is how a caller tells it from a format
    // error.
    if (r.failed()) error_ = r.error();
    return false;
  }
  c.name.clear();
  c.length = 0;
  c.transactions.clear();
  bool have_initial = false, have_final = false, have_length = false;
  if (r.begin_object()) {
    std::string_view key;
    while (r.next_member(key)) {
      if (key == "name") {
        r.read_string(c.name);
      } else if (key == "initial") {
        have_initial = read_state(c.initial);
      } else if (key == "final") {
        have_final = read_state(c.final);
      } else if (key == "length") {
        have_length = r.read_u32(c.length);
      } else if (key == "transactions") {
        read_transactions(c.transactions);
      } else {
        r.skip_value();
      }
      // One test serves all the branches above, which is why some of them ignore the result of
      // their read.
      if (r.failed()) break;
    }
  }
  // Transactions are not required: a case without them keeps the empty list set above.
  if (!r.failed() && !(have_initial && have_final && have_length)) r.fail("case without initial, final or length");
  if (r.failed()) {
    done_ = true;
    error_ = r.error();
    return false;
  }
  return true;
}

bool opcode_map::load(const std::string &path, std::string &error) {
  // Cleared first and filled only at the very end, so loaded() is false after any failure.
  defined.clear();
  std::string text;
  if (!read_gzip_file(path, text, 64u << 20, error)) return false;
  json_reader r(text.data(), text.size());
  std::vector<bool> map(65536, false);
  std::vector<bool> seen(65536, false);
  std::string_view key;
  if (r.begin_object()) {
    while (r.next_member(key)) {
      u32 word = 0;
      // "4E71" becomes index 0x4E71. A key of another length or with another character clears ok,
      // so word is not used as an index.
      bool ok = key.size() == 4;
      for (char h : key) {
        word <<= 4;
        if (h >= '0' && h <= '9') word |= static_cast<u32>(h - '0');
        else if (h >= 'a' && h <= 'f') word |= static_cast<u32>(h - 'a' + 10);
        else if (h >= 'A' && h <= 'F') word |= static_cast<u32>(h - 'A' + 10);
        else ok = false;
      }
      std::string_view text_of_word;
      // The key is decoded before this read, since a string with escapes would overwrite the
      // buffer that key may point into.
      if (!r.read_string(text_of_word)) break;
      if (!ok) {
        r.fail("opcode key is not four hex digits");
        break;
      }
      map[word] = text_of_word != "None";
      seen[word] = true;
    }
  }
  if (r.failed()) {
    error = path + ": " + r.error();
    return false;
  }
  // A separate list is needed because false in map can mean either "None" or a word that was not
  // listed.
  for (bool s : seen)
    if (!s) {
      error = path + ": not every opcode word is listed";
      return false;
    }
  defined = std::move(map);
  return true;
}

}  // namespace vectors
