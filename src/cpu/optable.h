// Filling the opcode table: each instruction family registers its form handlers, each
// under its name, in exactly the opcode words of its form.
#pragma once
#include <vector>

#include "cpu/core.h"

namespace cpu {

struct handler_record {
  opcode_handler handler;
  const char *name;
  u32 words;  // opcode words that hold it
};

// Every handler stored in the table, with its name (filled with the table; read by tests
// and tools).
const std::vector<handler_record> &registered_handlers();
// Name of the handler in an opcode word ("op_illegal" for the catch-all).
const char *handler_name(u32 opcode_word);

// Stores a handler at one opcode word. A word may receive only one form handler; a second
// store is a decoding fault and ends the program with an assertion message.
void put_opcode(u32 word, opcode_handler handler, const char *name);

// Calls f(field) for each 6-bit effective-address field (mode << 3 | register) that the
// token T stands for.
template <class T, class F>
void for_each_ea_field(F f) {
  for (unsigned r = T::reg_first; r <= T::reg_last; r++) f((T::mode << 3) | r);
}

// The destination field of MOVE and MOVEA: register in bits 11-9, mode in bits 8-6.
inline u32 move_dest_field(u32 ea_field) { return ((ea_field & 7) << 9) | ((ea_field >> 3) << 6); }

// Calls f(x) for each x of the form (bits of mask set in any combination).
template <class F>
void for_each_submask(u32 mask, F f) {
  u32 x = 0;
  do {
    f(x);
    x = (x - mask) & mask;
  } while (x != 0);
}

// Registers a handler whose operand is an effective-address field in bits 5-0 and whose
// other variable bits are given by free_mask (register fields, data in the opcode word).
template <class T>
void put_ea_form(u32 base, u32 free_mask, opcode_handler handler, const char *name) {
  for_each_ea_field<T>([&](u32 field) {
    for_each_submask(free_mask, [&](u32 x) { put_opcode(base | x | field, handler, name); });
  });
}

// Registration functions of the instruction families (one per source file).
void register_illegal_forms();    // op_illegal, line A, line F
void register_move_forms();       // MOVE.B, MOVE.W, MOVE.L
void register_movea_moveq_forms();
void register_branch_forms();     // Bcc, BRA, BSR, DBcc
void register_jump_forms();       // JMP, JSR, RTS, RTE, RTR, LINK, UNLK
void register_immediate_forms();  // ORI, ANDI, SUBI, ADDI, EORI, CMPI #imm,<ea>
void register_movep_forms();
void register_single_operand_forms();  // NEGX, CLR, NEG, NOT, TST
void register_misc_forms();            // NBCD, TAS, EXT, SWAP
void register_lea_pea_chk_forms();
void register_quick_forms();  // ADDQ, SUBQ
void register_scc_forms();
void register_bit_forms();
void register_movem_forms();
void register_status_forms();  // SR, CCR and USP moves, immediate to CCR/SR
void register_system_forms();  // TRAP, TRAPV, STOP, RESET, NOP
void register_arith_dn_forms();      // OR, AND, SUB, ADD, CMP <ea>,Dn
void register_address_arith_forms();  // ADDA, SUBA, CMPA, EXG
void register_arith_mem_forms();      // OR, AND, SUB, ADD, EOR Dn,<ea>
void register_extended_forms();       // ADDX, SUBX, ABCD, SBCD, CMPM
void register_muldiv_forms();
void register_shift_reg_forms();
void register_shift_mem_forms();

}  // namespace cpu

// Declares and registers a handler under its own name.
#define VORNALI_OP(name) name, #name
