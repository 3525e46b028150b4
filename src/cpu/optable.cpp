// Building the opcode table: op_illegal everywhere, then each family's form handlers.
#include "cpu/optable.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "core/assert.h"

// Fills the dispatch table that gives each 16-bit opcode word its handler. build_opcode_table
// resets every word to op_illegal, then runs the family registrations, which store through
// put_opcode. That function keeps the records and the handler-to-record map in step with the
// table, and handler_name follows the same path back from a word to a name.
opcode_handler opcode_table[65536];
u32 opcode_table_built = 0;

void op_illegal(u32 opcode, uintptr_t next_pc, s32 cycles_left);

namespace cpu {
namespace {
std::vector<handler_record> records;
// Holds indices, not pointers, because records may move as it grows.
std::unordered_map<opcode_handler, std::size_t> record_of;
}  // namespace

const std::vector<handler_record> &registered_handlers() { return records; }

const char *handler_name(u32 opcode_word) {
  auto it = record_of.find(opcode_table[opcode_word & 0xFFFF]);
  return it == record_of.end() ? "?" : records[it->second].name;
}

void put_opcode(u32 word, opcode_handler handler, const char *name) {
  word &= 0xFFFF;
  // Storing the same handler twice in a word fails here too.
  VORNALI_ASSERT(opcode_table[word] == op_illegal || handler == op_illegal);
  auto it = record_of.find(handler);
  if (it == record_of.end()) {
    // The size before push_back is the index the new record gets.
    it = record_of.emplace(handler, records.size()).first;
    records.push_back({handler, name, 0});
  }
  if (opcode_table[word] != handler) records[it->second].words++;
  opcode_table[word] = handler;
}

}  // namespace cpu

void build_opcode_table() {
  using namespace cpu;
  records.clear();
  record_of.clear();
  // Must come before the registrations: put_opcode asserts on words already taken.
  for (auto &entry : opcode_table) entry = op_illegal;
  // op_illegal must be record 0, since the final sum skips that index and writes its count there.
  records.push_back({op_illegal, "op_illegal", 65536});
  record_of.emplace(op_illegal, 0);

  register_illegal_forms();
  register_move_forms();
  register_movea_moveq_forms();
  register_branch_forms();
  register_jump_forms();
  register_immediate_forms();
  register_movep_forms();
  register_single_operand_forms();
  register_misc_forms();
  register_lea_pea_chk_forms();
  register_quick_forms();
  register_scc_forms();
  register_bit_forms();
  register_movem_forms();
  register_status_forms();
  register_system_forms();
  register_arith_dn_forms();
  register_address_arith_forms();
  register_arith_mem_forms();
  register_extended_forms();
  register_muldiv_forms();
  register_shift_reg_forms();
  register_shift_mem_forms();

  // op_illegal keeps every word no form took.
  u32 taken = 0;
  for (std::size_t i = 1; i < records.size(); i++) taken += records[i].words;
  records[0].words = 65536 - taken;
}
