/*
 * Replays recorded 68000 cases on the emulated core and turns the results into verdicts, counts
 * and report text. For one family, run_family sets up the rig, fetches the folder's opcode map and
 * passes each accepted case to run_case, which loads the state, executes, compares and then picks
 * a verdict. The processor context and the rig's RAM are shared by all cases, so the bytes a case
 * lists are zeroed after its comparison and leftovers are wiped at the end of the family. The
 * report functions only format a finished result.
 */
#include "vector_checker.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "cpu/core.h"
#include "cpu/optable.h"
#include "cpu_rig.h"

namespace vectors {

namespace {

constexpr const char *map_file = "68000.official.json.gz";
constexpr const char *suffix = ".json.gz";
// Caps the entries listed per case, not the judgement: further differing bytes still set their
// field bit.
constexpr std::size_t max_memory_differences = 16;

// By field bit; null for bits that name no field.
const char *const single_field_names[32] = {
    "d0",     "d1",     "d2",     "d3",     "d4",     "d5",        "d6",     "d7",     "a0",
    "a1",     "a2",     "a3",     "a4",     "a5",     "a6",        "usp",    "ssp",    "pc",
    "flag_c", "flag_v", "flag_z", "flag_n", "flag_x", "sr_system", "memory", "cycles", "frame",
    nullptr,  nullptr,  nullptr,  "dn(bits 2-0)", "dn(bits 11-9)",
};

std::string join_path(const std::string &folder, const std::string &file) {
  // An empty folder gives the bare file name, relative to the working directory, rather than a
  // path at the root.
  if (folder.empty() || folder.back() == '/') return folder + file;
  return folder + "/" + file;
}

// The opcode map of each folder, read once.
const opcode_map &defined_words_of(const std::string &folder) {
  // A failed load is cached too, so a map that appears later is not picked up by this process.
  // References handed out stay valid because std::map does not move its elements when others are
  // added.
  static std::map<std::string, opcode_map> maps;
  auto it = maps.find(folder);
  if (it == maps.end()) {
    opcode_map m;
    std::string error;
    m.load(join_path(folder, map_file), error);  // absent or unreadable: left empty
    it = maps.emplace(folder, std::move(m)).first;
  }
  return it->second;
}

void load_state(const processor_state &s) {
  rig::reset_processor(s.ssp, s.usp, s.pc, s.sr);
  cpu_context &c = live_context;
  for (unsigned i = 0; i < 8; i++) c.regs[reg_d0 + i] = s.d[i];
  // Stops at A6: the cases hold A7 as the two stack pointers, which the reset call above receives.
  for (unsigned i = 0; i < 7; i++) c.regs[reg_a0 + i] = s.a[i];
  rig::poke_w(s.pc, s.prefetch[0]);
  rig::poke_w(s.pc + 2, s.prefetch[1]);
  // Comes after the prefetch words, so where the case lists the same address its own byte wins.
  for (const ram_byte &b : s.ram) rig::poke_b(b.address, b.value);
}

// Both lists are needed: the final one can name bytes that only the instruction wrote. The
// prefetch words are zeroed separately because a case need not list them as RAM.
void clear_case_memory(const vector_case &c) {
  for (const ram_byte &b : c.initial.ram) rig::poke_b(b.address, 0);
  for (const ram_byte &b : c.final.ram) rig::poke_b(b.address, 0);
  rig::poke_w(c.initial.pc, 0);
  rig::poke_w(c.initial.pc + 2, 0);
}

void compare(const vector_case &c, u32 cycles, case_outcome &o) {
  const cpu_context &ctx = live_context;
  const processor_state &f = c.final;
  auto check = [&](u32 fields, u32 expected, u32 got) {
    if (expected != got) {
      o.differences.push_back({fields, 0, expected, got});
      o.differing |= fields;
    }
  };
  for (unsigned i = 0; i < 8; i++) check(field::d(i), f.d[i], ctx.regs[reg_d0 + i]);
  for (unsigned i = 0; i < 7; i++) check(field::a(i), f.a[i], ctx.regs[reg_a0 + i]);
  // Bit 13 of the SR is the supervisor bit. It is read after execution, so if the instruction
  // changed mode, the two stack pointers are still taken from the right slots.
  const bool super = ctx.sr & 0x2000;
  const u32 usp = super ? ctx.regs[reg_inactive_sp] : ctx.regs[reg_a7];
  const u32 ssp = super ? ctx.regs[reg_a7] : ctx.regs[reg_inactive_sp];
  check(field::usp, f.usp, usp);
  check(field::ssp, f.ssp, ssp);
  // The core keeps the PC as an address of the 24-bit space (every rebase masks it), while
  // the cases hold the 68000's full 32-bit register: the PC is compared on its 24 bits.
  check(field::pc, f.pc & 0xFFFFFF, ctx.pc & 0xFFFFFF);
  // The SR becomes one entry that carries every differing flag. Expected 0x2704 against 0x2700
  // gives a difference of 0x04, so only flag_z is set.
  const u32 sr_diff = static_cast<u32>(f.sr ^ ctx.sr);
  u32 sr_fields = 0;
  if (sr_diff & 0x01) sr_fields |= field::flag_c;
  if (sr_diff & 0x02) sr_fields |= field::flag_v;
  if (sr_diff & 0x04) sr_fields |= field::flag_z;
  if (sr_diff & 0x08) sr_fields |= field::flag_n;
  if (sr_diff & 0x10) sr_fields |= field::flag_x;
  if (sr_diff & 0xFFE0) sr_fields |= field::sr_system;
  if (sr_fields) check(sr_fields, f.sr, ctx.sr);
  std::size_t memory_differences = 0;
  for (const ram_byte &b : f.ram) {
    const u8 got = rig::peek_b(b.address);
    if (got != b.value) {
      // The six bytes at the final SSP hold an exception's frame, when one was taken.
      const bool in_frame = ((b.address - f.ssp) & 0xFFFFFF) < 6;
      const u32 which = in_frame ? field::frame : field::memory;
      o.differing |= which;
      if (memory_differences++ < max_memory_differences) o.differences.push_back({which, b.address, b.value, got});
    }
  }
  check(field::cycles, c.length, cycles);
}

// A loaded map decides alone; the case's own vector read is consulted only without one.
bool is_illegal_case(const vector_case &c, const opcode_map &defined_words) {
  if (defined_words.loaded()) return !defined_words.defined[c.opcode()];
  return c.reads_illegal_vector();
}

// The serial number that ends a case's name ("e502 [ASL.b Q, D2] 1761"), or 0.
unsigned serial_of(const std::string &name) {
  std::size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') start--;
  // Nine digits reach at most 999999999, which fits in 32 bits. Longer runs and names without a
  // final number give 0, the value that means "no serial" in a departure.
  if (start == name.size() || name.size() - start > 9) return 0;
  return static_cast<unsigned>(std::stoul(name.substr(start)));
}

}  // namespace

bool departure_applies(const departure &d, const std::string &family, const vector_case &c) {
  // A match with a bit set outside the mask can never be equal, so such an entry would apply to no
  // case.
  if (family != d.family || (c.opcode() & d.mask) != d.match) return false;
  if (d.serial != 0 && serial_of(c.name) != d.serial) return false;
  return !d.applies || d.applies(c);
}

u32 departure_fields(const departure &d, const vector_case &c) {
  // The two placeholders are replaced by real registers, since compare only reports those. For
  // word 0xD641, dn_low becomes D1 (bits 2-0 are 1) and dn_high becomes D3 (bits 11-9 are 3).
  u32 fields = d.may_differ & ~(field::dn_low | field::dn_high);
  if (d.may_differ & field::dn_low) fields |= field::d(c.opcode() & 7);
  if (d.may_differ & field::dn_high) fields |= field::d((c.opcode() >> 9) & 7);
  // compare files a differing byte under frame purely by its address, so memory alone would not
  // cover a write that lands there.
  if (fields & field::memory) fields |= field::frame;
  return fields;
}

std::string field_names(u32 fields) {
  std::string s;
  for (unsigned i = 0; i < 32; i++) {
    if (!(fields & (1u << i)) || !single_field_names[i]) continue;
    if (!s.empty()) s += ' ';
    s += single_field_names[i];
  }
  return s;
}

const char *verdict_name(verdict v) {
  switch (v) {
    case verdict::passed: return "passed";
    case verdict::departed: return "departed";
    case verdict::failed: return "failed";
    case verdict::address_error: return "address error";
    case verdict::skipped: return "skipped";
  }
  return "?";
}

std::vector<std::string> list_families(const std::string &folder) {
  std::vector<std::string> names;
  DIR *d = opendir(folder.c_str());
  if (!d) return names;
  const std::size_t suffix_len = std::strlen(suffix);
  while (dirent *e = readdir(d)) {
    const std::string file = e->d_name;
    // The size test also rejects a file named just ".json.gz", which would give an empty family
    // name. "ADD.w.json.gz" has 13 characters, 8 of them suffix, and yields "ADD.w".
    if (file.size() <= suffix_len || file.compare(file.size() - suffix_len, suffix_len, suffix) != 0) continue;
    if (file == map_file) continue;
    names.push_back(file.substr(0, file.size() - suffix_len));
  }
  closedir(d);
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

bool prepare_rig() { return rig::setup(); }

case_outcome run_case(const vector_case &c, const std::string &family, std::span<const departure> departures,
                      const opcode_map &defined_words) {
  case_outcome o;
  const bool address_error = c.address_error();
  // Decided before anything is loaded, so a skipped case leaves the rig untouched. Words that are
  // meant to be illegal go on and run through op_illegal, and address-error cases run whatever
  // their handler.
  if (!address_error && std::strcmp(cpu::handler_name(c.opcode()), "op_illegal") == 0 &&
      !is_illegal_case(c, defined_words)) {
    o.kind = verdict::skipped;
    return o;
  }

  load_state(c.initial);
  const u32 before = live_context.total_cycles;
  // A budget of 0 runs exactly one instruction: the dispatch loop runs once and the
  // instruction's charge leaves the counter at or below 0.
  core_execute(0);
  o.cycles = live_context.total_cycles - before;
  compare(c, o.cycles, o);
  // Must follow compare, which reads the final bytes from the same RAM.
  clear_case_memory(c);

  // An address-error case has its verdict whatever the departures say.
  if (!address_error)
    for (const departure &d : departures)
      if (departure_applies(d, family, c)) o.excused |= departure_fields(d, c);
  if (address_error)
    o.kind = verdict::address_error;
  else if (o.differing == 0)
    o.kind = verdict::passed;
  else if ((o.differing & ~o.excused) == 0)
    o.kind = verdict::departed;
  else
    o.kind = verdict::failed;
  return o;
}

family_result run_family(const std::string &folder, const std::string &family, const run_options &options) {
  family_result r;
  r.family = family;
  if (!prepare_rig()) {
    r.error = "cannot allocate the 16 MB RAM";
    return r;
  }
  const opcode_map &defined_words = defined_words_of(folder);
  const std::string path = join_path(folder, family + suffix);
  family_file file;
  if (!file.open(path)) {
    r.error = file.error();
    return r;
  }
  vector_case c;
  // The limit is tested before reading, so no case beyond it is fetched.
  while ((options.max_cases == 0 || r.cases < options.max_cases) && file.next(c)) {
    if (options.include && !options.include(c)) continue;
    r.cases++;
    const case_outcome o = run_case(c, family, options.departures, defined_words);
    switch (o.kind) {
      case verdict::passed: r.passed++; break;
      case verdict::departed:
        r.passed++;
        r.departed++;
        // The outcome holds only the pooled fields, so the table is walked again to find which
        // rules were needed. Two rules that allow the same differing field are both counted, and
        // the use counts can add up to more than r.departed.
        for (const departure &d : options.departures) {
          if (!departure_applies(d, family, c) || (departure_fields(d, c) & o.differing) == 0) continue;
          // Rules are identified by address, and the result keeps these pointers: the caller's
          // departure table must outlive the family_result.
          auto it = std::find_if(r.departures.begin(), r.departures.end(),
                                 [&](const departure_use &u) { return u.rule == &d; });
          if (it == r.departures.end())
            r.departures.push_back({&d, 1});
          else
            it->cases++;
        }
        break;
      case verdict::failed:
        r.failed++;
        if (r.failures.size() < options.keep_failures)
          r.failures.push_back({c.name, c.opcode(), cpu::handler_name(c.opcode()), o});
        break;
      case verdict::address_error:
        r.address_errors++;
        if (o.differing == 0) r.address_errors_matching++;
        break;
      case verdict::skipped: r.skipped++; break;
    }
    // Failed cases count here too when their cycles agree, so this can exceed the number passed.
    if (o.kind != verdict::skipped && o.kind != verdict::address_error && !(o.differing & field::cycles))
      r.cycle_matches++;
    if (options.log) {
      std::fprintf(options.log, "%-13s %s", verdict_name(o.kind), c.name.c_str());
      if (o.differing) std::fprintf(options.log, "  [%s]", field_names(o.differing).c_str());
      std::fputc('\n', options.log);
    }
  }
  // After a read error partway, the counts so far are kept and loaded stays false; summary_line
  // then marks the line as stopped.
  if (!file.error().empty()) {
    r.error = path + ": " + file.error();
  } else {
    r.loaded = true;
  }
  // Writes that no case listed (the cases with address errors write where the 68000 did
  // not) are counted and wiped, so the next family starts on clear RAM.
  u32 dirty;
  if (!rig::ram_is_clear(&dirty)) {
    // Only nonzero bytes can be seen, so a stray write of 0 is not counted.
    for (u32 a = 0; a < rig::ram_size; a++) r.stray_bytes += rig::ram[a] != 0;
    rig::clear_ram();
  }
  return r;
}

std::string summary_line(const family_result &r) {
  char buf[256];
  if (!r.loaded && r.cases == 0) {
    std::snprintf(buf, sizeof buf, "%-12s not read: %s", r.family.c_str(), r.error.c_str());
    return buf;
  }
  std::snprintf(buf, sizeof buf,
                "%-12s %5u cases: %5u passed (%5u exact, %4u departed), %4u failed, %4u address error, %5u skipped, "
                "%5u cycle match",
                r.family.c_str(), r.cases, r.passed, r.passed - r.departed, r.departed, r.failed, r.address_errors,
                r.skipped, r.cycle_matches);
  std::string s = buf;
  if (!r.loaded) s += " (stopped: " + r.error + ")";
  return s;
}

std::string describe_case(const std::string &name, u16 opcode, const char *handler, const case_outcome &o) {
  std::string s;
  char buf[200];
  std::snprintf(buf, sizeof buf, "  %s: %s (word 0x%04X, %s)\n", verdict_name(o.kind), name.c_str(), opcode,
                handler ? handler : "?");
  s += buf;
  for (const difference &d : o.differences) {
    // An entry is excused as a whole: an SR entry differing in flag_n and flag_v gets the note
    // only if both are allowed. A failed case can therefore mix noted and unnoted lines.
    const bool excused = (d.fields & ~o.excused) == 0;
    const char *note = excused ? "  (allowed by a departure)" : "";
    if (d.fields & (field::memory | field::frame)) {
      std::snprintf(buf, sizeof buf, "    ram 0x%06X: expected 0x%02X, got 0x%02X%s\n", d.address, d.expected, d.got,
                    note);
    } else if (d.fields & field::sr) {
      std::snprintf(buf, sizeof buf, "    sr: expected 0x%04X, got 0x%04X (%s)%s\n", d.expected, d.got,
                    field_names(d.fields).c_str(), note);
    } else if (d.fields & field::cycles) {
      std::snprintf(buf, sizeof buf, "    cycles: expected %u, got %u%s\n", d.expected, d.got, note);
    } else {
      std::snprintf(buf, sizeof buf, "    %s: expected 0x%08X, got 0x%08X%s\n", field_names(d.fields).c_str(),
                    d.expected, d.got, note);
    }
    s += buf;
  }
  return s;
}

std::string failure_report(const family_result &r) {
  std::string s;
  if (!r.error.empty()) s += "  " + r.error + "\n";
  for (const case_record &f : r.failures) s += describe_case(f.name, f.opcode, f.handler, f.outcome);
  // With 25 failures and 10 kept, this adds "15 more".
  if (r.failed > r.failures.size())
    s += "  ... and " + std::to_string(r.failed - r.failures.size()) + " more failing cases\n";
  return s;
}

std::string departure_line(const departure &d, u32 cases) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "  %s: %u %s departed, word & 0x%04X = 0x%04X", d.family, cases,
                cases == 1 ? "case" : "cases", d.mask, d.match);
  std::string s = buf;
  if (d.serial) s += ", case " + std::to_string(d.serial);
  // Prints the rule as written, not resolved for a case, so dn_low appears as "dn(bits 2-0)".
  return s + ", may differ: " + field_names(d.may_differ) + " (" + d.reason + ")\n";
}

std::string departure_report(const family_result &r) {
  std::string s;
  for (const departure_use &u : r.departures) s += departure_line(*u.rule, u.cases);
  return s;
}

}  // namespace vectors
