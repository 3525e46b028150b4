// Runs single-instruction 68000 cases through the real processor core and judges them.
//
// Each case of a family file (vector_case.h) is loaded into the flat 16 MB RAM rig
// (cpu_rig.h): registers, SR, PC, the two prefetch words at the PC and the case's RAM bytes.
// core_execute then runs exactly one instruction, and the registers, the stack pointers, the
// PC, the SR, the case's final RAM bytes and the executed cycles (the growth of
// total_cycles) are compared with the case's final state and length. Every case gets one
// verdict (the PC is compared on its 24 address bits, the core's PC being an address of
// the 24-bit space, while the cases hold the full 32-bit register):
//
//   passed         everything matches;
//   departed       only fields that a departure of the caller's table allows differ (it
//                  counts as passed and is reported with its departure);
//   failed         anything else differs;
//   address error  the case takes an address error on the real 68000 (it reads the
//                  address-error vector after stacking the address-error frame); it is
//                  run, but does not count as a pass or a failure;
//   skipped        the opcode word still reaches op_illegal although the 68000 defines it
//                  (its family is not built yet); it is not run.
//
// The departures of the core's own rules from the 68000 are one table (departures.h) that
// the family tests and vector-check share. A family test for the instruction group it
// covers:
//
//   #include "departures.h"
//   #include "vector_checker.h"
//
//   TEST(VectorsSystem, BuiltFormsMatchThe68000) {
//     vectors::run_options options;
//     options.departures = vectors::core_departures();
//     for (const char *family : {"TRAP", "TRAPV", "CHK"}) {
//       const vectors::family_result r = vectors::run_family(VORNALI_VECTOR_DIR, family, options);
//       ASSERT_TRUE(r.loaded) << r.error;
//       EXPECT_EQ(r.failed, 0u) << vectors::failure_report(r);
//       std::printf("%s\n%s", vectors::summary_line(r).c_str(), vectors::departure_report(r).c_str());
//     }
//   }
//
// A family file that holds other instructions besides the group's (the ADD files also
// hold ADDI and ADDQ, for instance) is run with a case filter, which leaves the cases of
// the other instructions out of the result altogether:
//
//   options.include = [](const vectors::vector_case &c) { return (c.opcode() >> 12) == 0xD; };
//   const vectors::family_result r = vectors::run_family(VORNALI_VECTOR_DIR, "ADD.w", options);
//
// A departure applies to a case of its family whose opcode word satisfies
// (word & mask) == match, whose name ends in its serial number when it names one, and for
// which its `applies` test, when given, returns true. Address-error cases get their verdict
// before departures are looked at, so no departure ever applies to one. The fields of all
// departures that apply are pooled: a case whose differences all lie in the pool is
// departed, and each departure whose fields it needed is counted as used. A case that
// matches exactly is passed whether or not a departure applies.
#pragma once
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/types.h"
#include "vector_case.h"

namespace vectors {

// What a comparison looks at; departures name the fields that may differ.
namespace field {
constexpr u32 d(unsigned n) { return 1u << (n & 7); }        // D0-D7
constexpr u32 a(unsigned n) { return 1u << (8 + (n % 7)); }  // A0-A6 (A7 is usp or ssp)
constexpr u32 usp = 1u << 15;
constexpr u32 ssp = 1u << 16;
constexpr u32 pc = 1u << 17;
constexpr u32 flag_c = 1u << 18;
constexpr u32 flag_v = 1u << 19;
constexpr u32 flag_z = 1u << 20;
constexpr u32 flag_n = 1u << 21;
constexpr u32 flag_x = 1u << 22;
constexpr u32 flags = flag_c | flag_v | flag_z | flag_n | flag_x;  // the CCR
constexpr u32 sr_system = 1u << 23;                               // T, S, the mask, bits 5-7
constexpr u32 sr = flags | sr_system;
constexpr u32 memory = 1u << 24;  // the case's final RAM bytes (those of `frame` aside)
constexpr u32 cycles = 1u << 25;  // executed cycles against the case's length
// The six bytes of an exception frame, SR and PC, at the case's final SSP. A departure
// that allows `memory` allows these too.
constexpr u32 frame = 1u << 26;
// In a departure only, for the data register that the opcode word names: in bits 2-0
// (`dn_low`) or in bits 11-9 (`dn_high`).
constexpr u32 dn_low = 1u << 30;
constexpr u32 dn_high = 1u << 31;
constexpr u32 data_registers = 0xFFu;
constexpr u32 address_registers = 0x7F00u | usp | ssp;
constexpr u32 stack_pointers = usp | ssp;
}  // namespace field

// "d0 a3 flag_n cycles" for a set of fields.
std::string field_names(u32 fields);

struct departure {
  const char *family;  // family name as its file is named, e.g. "MOVE.w", "DIVU"
  u16 mask;
  u16 match;          // applies when (opcode word & mask) == match
  u32 may_differ;     // field:: set
  const char *reason;
  bool (*applies)(const vector_case &) = nullptr;  // optional further test of the case
  unsigned serial = 0;  // when not 0: only the case whose name ends in this number
};

// The departure applies to the case of the family (its word, serial and test; the verdict
// of an address-error case comes first).
bool departure_applies(const departure &d, const std::string &family, const vector_case &c);
// The fields that the departure allows to differ in the case (dn_low and dn_high turned
// into the register they name, `frame` added to `memory`).
u32 departure_fields(const departure &d, const vector_case &c);

enum class verdict : u8 { passed, departed, failed, address_error, skipped };
const char *verdict_name(verdict v);

struct difference {
  u32 fields;  // field:: bits this entry covers (all differing flags for the SR)
  u32 address;  // for field::memory
  u32 expected;
  u32 got;
};

struct case_outcome {
  verdict kind = verdict::skipped;
  u32 differing = 0;  // union of the differences' fields
  u32 excused = 0;    // fields the departures that apply allow to differ
  std::vector<difference> differences;
  u32 cycles = 0;  // executed
};

// A failing case kept for the report.
struct case_record {
  std::string name;
  u16 opcode;
  const char *handler;
  case_outcome outcome;
};

struct departure_use {
  const departure *rule;
  u32 cases;  // cases that needed it
};

struct family_result {
  std::string family;
  bool loaded = false;  // the file was read without a format error, to its end or to max_cases
  std::string error;
  u32 cases = 0;
  u32 passed = 0;    // departed cases included
  u32 departed = 0;  // passed by a departure
  u32 failed = 0;
  u32 address_errors = 0;
  u32 address_errors_matching = 0;  // address-error cases that matched anyway
  u32 skipped = 0;
  u32 cycle_matches = 0;  // cases run (not address errors) that charged exactly their length
  u32 stray_bytes = 0;    // RAM bytes outside every case's lists found written after the family
  std::vector<case_record> failures;  // the first run_options::keep_failures failing cases
  std::vector<departure_use> departures;
};

struct run_options {
  std::span<const departure> departures;
  unsigned keep_failures = 10;
  FILE *log = nullptr;  // when set, one line per case
  // When not 0, the run stops after this many cases of the family (those include accepts).
  u32 max_cases = 0;
  // When set, only the cases it accepts are run; the others are passed over as if the
  // file did not hold them (no verdict, not counted in family_result, not logged).
  std::function<bool(const vector_case &)> include;
};

// Family names of a folder: its "*.json.gz" files except the opcode map, sorted.
std::vector<std::string> list_families(const std::string &folder);

// Runs one family file of the folder. Sets up the rig (mapping the flat RAM over the core
// tables) each time, so it may follow code that remapped the core.
family_result run_family(const std::string &folder, const std::string &family, const run_options &options = {});

// Runs one case on a rig that run_family (or prepare_rig) has set up. defined_words is
// the opcode map of the folder (empty: a case counts as an illegal-instruction case when it
// reads the illegal-instruction vector).
case_outcome run_case(const vector_case &c, const std::string &family, std::span<const departure> departures,
                      const opcode_map &defined_words);
bool prepare_rig();

// One line: "MOVE.w  1009 cases:  412 passed (400 exact, 12 departed),  0 failed,  597 address error,
// 0 skipped,  412 cycle match".
std::string summary_line(const family_result &r);
// The kept failing cases, one block each: which field differs, expected against got.
std::string failure_report(const family_result &r);
std::string describe_case(const std::string &name, u16 opcode, const char *handler, const case_outcome &o);
// The departures used, with their case counts and reasons.
std::string departure_report(const family_result &r);
// One departure with the number of cases it was needed for: family, word, fields, reason.
std::string departure_line(const departure &d, u32 cases);

}  // namespace vectors
