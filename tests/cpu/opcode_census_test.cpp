// The opcode census: after the table is built, every one of the 65,536 words holds the
// handler of its form, named by the naming scheme, and the handler, word and per-line
// counts are those of the decoding rules.
//
// The expected form of each word comes from a reference decoder written here straight from
// the decoding rules (line by line, encoding by encoding), which is much simpler than the
// family sources that register the real handlers: it only names forms.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cpu/core.h"
#include "cpu/optable.h"

namespace {

// --- The handler families with their handler and word counts ---

enum family_id : int {
  // The values index families[], the reference forms and the per-family tallies in the tests, so
  // this order and the rows of families[] must change together.
  f_move_bw, f_move_l, f_movea, f_moveq,
  f_branch, f_dbcc, f_jump, f_return, f_link, f_immediate, f_movep, f_single, f_nbcd, f_tas, f_ext_swap,
  f_lea_pea, f_chk, f_quick, f_scc, f_bit_imm, f_bit_dn, f_movem, f_sr_move, f_sr_imm, f_trap, f_system,
  f_line_a_f, f_illegal,
  f_arith_ea_dn, f_arith_dn_ea, f_eor, f_address_arith, f_addx, f_bcd, f_cmpm, f_mul, f_div, f_exg,
  f_shift_reg, f_shift_mem,
  family_count
};

// One row of expected totals: handlers counts distinct handler names, words counts the opcode
// words that lead to them.
struct family_row {
  const char *name;
  unsigned handlers;
  unsigned words;
};

// The words add up to 65,536 and the handlers to 1,948, so moving words between families means
// changing two rows. As an example, MOVE.B has 61 source encodings and 50 destinations, 3,050
// words, under 14 source and 10 destination tokens, 140 handlers; MOVE.W doubles both to 6,100 and
// 280.
const family_row families[family_count] = {
    {"MOVE.B and MOVE.W", 280, 6100},
    {"MOVE.L", 140, 3050},
    {"MOVEA.W and MOVEA.L", 28, 976},
    {"MOVEQ", 1, 2048},
    {"Bcc, BRA, BSR (.B and .W)", 32, 4096},
    {"DBcc", 16, 128},
    {"JMP, JSR", 14, 56},
    {"RTS, RTE, RTR", 3, 3},
    {"LINK, UNLK", 4, 16},
    {"ORI, ANDI, SUBI, ADDI, EORI, CMPI #imm,<ea>", 180, 900},
    {"MOVEP", 4, 256},
    {"NEGX, CLR, NEG, NOT, TST", 150, 750},
    {"NBCD", 10, 50},
    {"TAS", 10, 50},
    {"EXT.W, EXT.L, SWAP", 3, 24},
    {"LEA, PEA", 14, 252},
    {"CHK", 13, 424},
    {"ADDQ, SUBQ", 64, 2656},
    {"Scc", 160, 800},
    {"BTST, BCHG, BCLR, BSET with #n", 42, 202},
    {"BTST, BCHG, BCLR, BSET with Dn", 43, 1624},
    {"MOVEM, both directions", 32, 140},
    {"MOVE SR,<ea>; MOVE <ea>,CCR; MOVE <ea>,SR; MOVE USP", 38, 172},
    {"ORI, ANDI, EORI to CCR and to SR", 6, 6},
    {"TRAP, TRAPV", 2, 17},
    {"STOP, RESET, NOP", 3, 3},
    {"line A, line F", 2, 8192},
    {"op_illegal", 1, 10937},
    {"OR, AND, SUB, ADD, CMP <ea>,Dn", 204, 6936},
    {"OR, AND, SUB, ADD Dn,<ea>", 108, 4032},
    {"EOR Dn,<ea>", 30, 1200},
    {"ADDA, SUBA, CMPA", 84, 2928},
    {"ADDX, SUBX", 30, 768},
    {"ABCD, SBCD", 10, 256},
    {"CMPM", 12, 192},
    {"MULU, MULS", 26, 848},
    {"DIVU, DIVS", 26, 848},
    {"EXG", 3, 192},
    {"shifts and rotates of a data register", 48, 3072},
    {"shifts and rotates of memory", 72, 336},
};

// Expected totals of the 4,096 words that share their top four bits; words and illegal add up to
// 4,096 in each row. op_illegal is left out of handlers.
struct line_row {
  unsigned handlers;  // form handlers
  unsigned words;     // words with a form
  unsigned illegal;   // words to op_illegal
};

// Indexed by the top four bits of the word. No form handler serves two lines, so the handlers add
// up to 1,947, one less than the sum over families[], which counts op_illegal too.
const line_row lines[16] = {
    {275, 2988, 1108}, {140, 3050, 1046}, {154, 3538, 558}, {154, 3538, 558},
    {296, 1957, 2139}, {240, 3584, 512},  {32, 4096, 0},    {1, 2048, 2048},
    {97, 3256, 840},   {112, 3832, 264},  {1, 4096, 0},     {112, 3832, 264},
    {100, 3448, 648},  {112, 3832, 264},  {120, 3408, 688}, {1, 4096, 0},
};

// --- Reference decoder ---

enum token : int { t_dn, t_an, t_ind, t_postinc, t_postinc7, t_predec, t_predec7, t_disp, t_index, t_absw, t_absl,
                   // t_absw to t_imm must stay consecutive and in this order, because ea_token
                   // adds the register number of mode 7 to t_absw. t_none comes last, at 14,
                   // outside the fourteen bits of set_all.
                   t_pcdisp, t_pcindex, t_imm, t_none };
// Indexed by token. There is no entry for t_none, so a caller has to rule that out before asking
// for a name.
const char *const token_names[] = {"dn",   "an",    "ind",  "postinc", "postinc7", "predec",  "predec7",
                                   "disp", "index", "absw", "absl",    "pcdisp",   "pcindex", "imm"};

constexpr unsigned bit(int t) { return 1u << t; }
// The sets are masks with one bit for each token, fourteen in all, and they decide which
// addressing modes an instruction accepts.
constexpr unsigned set_all = (1u << 14) - 1;
constexpr unsigned set_data = set_all & ~bit(t_an);
// Leaves out An, the two PC-relative modes and the immediate: 10 tokens covering 50 encodings, six
// modes of eight registers plus the two absolute ones.
constexpr unsigned set_data_alterable = bit(t_dn) | bit(t_ind) | bit(t_postinc) | bit(t_postinc7) | bit(t_predec) |
                                        bit(t_predec7) | bit(t_disp) | bit(t_index) | bit(t_absw) | bit(t_absl);
// Drops Dn for the forms that write to memory; in those lines the register encodings either belong
// to other instructions, such as ADDX and ABCD, or are illegal.
constexpr unsigned set_memory_alterable = set_data_alterable & ~bit(t_dn);
constexpr unsigned set_alterable = set_data_alterable | bit(t_an);
// Modes that name an address without stepping a register, so (An)+ and -(An) are absent. MOVEM
// adds back the one it needs for each direction.
constexpr unsigned set_control =
    bit(t_ind) | bit(t_disp) | bit(t_index) | bit(t_absw) | bit(t_absl) | bit(t_pcdisp) | bit(t_pcindex);
constexpr unsigned set_control_alterable = bit(t_ind) | bit(t_disp) | bit(t_index) | bit(t_absw) | bit(t_absl);

// Turns a mode and register pair into a token. Mode 7 uses the register field as a selector:
// register 4 gives t_absw + 4, which is t_imm, while 5 to 7 encode nothing and give t_none. A7 is
// set apart in modes 3 and 4 because the 68000 steps it by 2 even for bytes, to keep the stack
// even.
int ea_token(unsigned mode, unsigned reg) {
  switch (mode) {
    case 0: return t_dn;
    case 1: return t_an;
    case 2: return t_ind;
    case 3: return reg == 7 ? t_postinc7 : t_postinc;
    case 4: return reg == 7 ? t_predec7 : t_predec;
    case 5: return t_disp;
    case 6: return t_index;
    default: return reg <= 4 ? t_absw + static_cast<int>(reg) : t_none;
  }
}

// t_none belongs to no set, so one test rejects both the unused encodings of mode 7 and the modes
// an instruction does not take.
bool in_set(int t, unsigned set) { return t != t_none && (set & bit(t)); }

const char *const conditions[16] = {"t", "f", "hi", "ls", "cc", "cs", "ne", "eq",
                                    "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
const char *const sizes[3] = {"b", "w", "l"};

// What decode expects of a word. The name is compared character for character with the registered
// handler's name, so both have to spell tokens alike.
struct form {
  int family;
  std::string name;
};

form illegal() { return {f_illegal, "op_illegal"}; }

// Joins the parts with underscores, source operand before destination: "move", "b" and {"an",
// "dn"} give op_move_b_an_dn. A null size leaves out the size part, as JMP and JSR need.
std::string op(const std::string &mnemonic, const char *size, std::initializer_list<std::string> operands) {
  std::string s = "op_" + mnemonic;
  if (size) s += std::string("_") + size;
  for (const std::string &o : operands) s += "_" + o;
  return s;
}

// Valid only for a token other than t_none; decode gets here after a set test or an explicit check
// has excluded it.
std::string tok(int t) { return token_names[t]; }
// -(An) and (An)+ of the two-register memory forms: register 7 has its own token.
std::string predec_of(unsigned reg) { return reg == 7 ? "predec7" : "predec"; }
std::string postinc_of(unsigned reg) { return reg == 7 ? "postinc7" : "postinc"; }

// Each path returns at the first match, and narrow encodings are tested before the wider patterns
// around them, so the order of the tests matters. The fields overlap on purpose: ss is bits 6 and
// 7, ooo adds bit 8, and each line uses the one it needs. t is computed for all words, even where
// the low six bits are no effective address.
form decode(u32 w) {
  const unsigned line = w >> 12;
  const unsigned mode = (w >> 3) & 7, reg = w & 7;
  const unsigned xreg = (w >> 9) & 7;
  const unsigned ss = (w >> 6) & 3, ooo = (w >> 6) & 7;
  const int t = ea_token(mode, reg);
  switch (line) {
    case 0x0: {
      static const char *const ccr_sr[] = {"ori", "andi", nullptr, nullptr, nullptr, "eori"};
      // Bits 9 to 11 pick the operation: 0x0A3C has 5 there and is EORI to CCR. This must precede
      // the general immediate forms, which reject an immediate destination. 0x043C has 2, a null
      // entry, so it falls through and ends up illegal. The bound of 5 keeps the index inside the
      // six entries.
      if ((w & 0xF1FF) == 0x003C && ((w >> 9) & 7) <= 5 && ccr_sr[(w >> 9) & 7])
        return {f_sr_imm, op(ccr_sr[(w >> 9) & 7], "b", {"imm", "ccr"})};
      if ((w & 0xF1FF) == 0x007C && ((w >> 9) & 7) <= 5 && ccr_sr[(w >> 9) & 7])
        return {f_sr_imm, op(ccr_sr[(w >> 9) & 7], "w", {"imm", "sr"})};
      static const char *const bit_ops[] = {"btst", "bchg", "bclr", "bset"};
      if (w & 0x0100) {
        // Mode 1 is no valid destination for a bit operation, so the encoding is MOVEP's; ss then
        // selects both direction and size.
        if (mode == 1) {
          static const char *const movep[] = {"op_movep_w_disp_dn", "op_movep_l_disp_dn", "op_movep_w_dn_disp",
                                              "op_movep_l_dn_disp"};
          return {f_movep, movep[ss]};
        }
        // BTST only reads, so it also takes PC-relative and immediate operands: 0x013C is
        // op_btst_b_dn_imm. The other three write back and need an alterable one.
        if (!in_set(t, ss == 0 ? set_data : set_data_alterable)) return illegal();
        return {f_bit_dn, op(bit_ops[ss], t == t_dn ? "l" : "b", {"dn", tok(t)})};
      }
      const unsigned ttt = (w >> 9) & 7;
      if (ttt == 4) {
        // With the bit number itself an immediate, BTST accepts no immediate operand, which is the
        // one difference from the Dn form: 12 tokens here against 13 there.
        if (!in_set(t, ss == 0 ? set_data & ~bit(t_imm) : set_data_alterable)) return illegal();
        return {f_bit_imm, op(bit_ops[ss], t == t_dn ? "l" : "b", {"imm", tok(t)})};
      }
      static const char *const imm_ops[] = {"ori", "andi", "subi", "addi", nullptr, "eori", "cmpi", nullptr};
      // Operation 4 has returned already, so the null at 7 is what rejects words such as 0x0E00;
      // ss of 3 names no size.
      if (!imm_ops[ttt] || ss == 3 || !in_set(t, set_data_alterable)) return illegal();
      return {f_immediate, op(imm_ops[ttt], sizes[ss], {"imm", tok(t)})};
    }
    case 0x1:
    case 0x2:
    case 0x3: {
      // MOVE codes its size in the line number as 1 byte, 3 word, 2 long, unlike the 0, 1, 2 of
      // ss, so sizes[] cannot be indexed here.
      const char *size = line == 1 ? "b" : line == 3 ? "w" : "l";
      // The destination field has mode and register swapped compared with the source. 0x2F00 has
      // mode 4 in bits 6 to 8 and register 7 in bits 9 to 11, giving op_move_l_dn_predec7.
      const unsigned dmode = (w >> 6) & 7;
      const int dt = ea_token(dmode, xreg);
      // All fourteen source modes pass, An included even for bytes: 0x1008 is expected to be
      // op_move_b_an_dn.
      if (t == t_none) return illegal();
      // An address register as destination makes it MOVEA, which has no byte size, so 0x1048 is
      // illegal.
      if (dmode == 1) {
        if (line == 1) return illegal();
        return {f_movea, op("movea", size, {tok(t), "an"})};
      }
      if (!in_set(dt, set_data_alterable)) return illegal();
      return {line == 2 ? f_move_l : f_move_bw, op("move", size, {tok(t), tok(dt)})};
    }
    case 0x4: {
      // The fixed words and the small 0x4E groups must be taken first. What is left of 0x4E, such
      // as 0x4E74 and 0x4E7A, runs on to the default of the later switch and is illegal.
      switch (w) {
        case 0x4E70: return {f_system, "op_reset"};
        case 0x4E71: return {f_system, "op_nop"};
        case 0x4E72: return {f_system, "op_stop_imm"};
        case 0x4E73: return {f_return, "op_rte"};
        case 0x4E75: return {f_return, "op_rts"};
        case 0x4E76: return {f_trap, "op_trapv"};
        case 0x4E77: return {f_return, "op_rtr"};
        default: break;
      }
      if ((w & 0xFFF0) == 0x4E40) return {f_trap, "op_trap_vector"};
      // LINK and UNLK on A7 have handlers of their own, since there the frame register is also the
      // stack pointer that the instruction moves.
      if ((w & 0xFFF8) == 0x4E50) return {f_link, reg == 7 ? "op_link_w_a7_imm" : "op_link_w_an_imm"};
      if ((w & 0xFFF8) == 0x4E58) return {f_link, reg == 7 ? "op_unlk_a7" : "op_unlk_an"};
      if ((w & 0xFFF8) == 0x4E60) return {f_sr_move, "op_move_l_an_usp"};
      if ((w & 0xFFF8) == 0x4E68) return {f_sr_move, "op_move_l_usp_an"};
      if ((w & 0xFF80) == 0x4E80) {
        if (!in_set(t, set_control)) return illegal();
        return {f_jump, op(w & 0x40 ? "jmp" : "jsr", nullptr, {tok(t)})};
      }
      // CHK and LEA hold a register number in bits 9 to 11, so they cut across the switch on bits
      // 8 to 11 below and have to be decided before it.
      if ((w & 0x01C0) == 0x0180) {
        if (!in_set(t, set_data)) return illegal();
        return {f_chk, op("chk", "w", {tok(t), "dn"})};
      }
      if ((w & 0x01C0) == 0x01C0) {
        if (!in_set(t, set_control)) return illegal();
        return {f_lea_pea, op("lea", "l", {tok(t), "an"})};
      }
      // With CHK and LEA gone, no form in this line has bit 8 set (0x4100 is illegal), and the
      // switch below sees only even values.
      if (w & 0x0100) return illegal();
      switch ((w >> 8) & 0xF) {
        case 0x0:
        case 0x2:
        case 0x4:
        case 0x6: {
          static const char *const ops[] = {"negx", "clr", "neg", "not"};
          const unsigned k = (w >> 9) & 3;
          if (ss < 3) {
            if (!in_set(t, set_data_alterable)) return illegal();
            return {f_single, op(ops[k], sizes[ss], {tok(t)})};
          }
          // ss of 3 turns the four operations into moves with the status register. k of 1 has
          // none, so 0x42C0 is illegal. Only the move from SR writes its operand; the moves to CCR
          // and SR read it and accept the wider set_data.
          if (k == 0 && in_set(t, set_data_alterable)) return {f_sr_move, op("move", "w", {"sr", tok(t)})};
          if (k == 2 && in_set(t, set_data)) return {f_sr_move, op("move", "w", {tok(t), "ccr"})};
          if (k == 3 && in_set(t, set_data)) return {f_sr_move, op("move", "w", {tok(t), "sr"})};
          return illegal();
        }
        case 0x8:
          if (ss == 0) {
            if (!in_set(t, set_data_alterable)) return illegal();
            return {f_nbcd, op("nbcd", "b", {tok(t)})};
          }
          if (ss == 1) {
            // PEA cannot take a data register, and SWAP occupies that encoding. Mode 1 belongs to
            // neither, so 0x4848 is illegal.
            if (t == t_dn) return {f_ext_swap, "op_swap_w_dn"};
            if (!in_set(t, set_control)) return illegal();
            return {f_lea_pea, op("pea", "l", {tok(t)})};
          }
          // EXT likewise occupies the data register encodings of MOVEM; ss is 2 or 3 by now, for
          // word and long.
          if (t == t_dn) return {f_ext_swap, ss == 2 ? "op_ext_w_dn" : "op_ext_l_dn"};
          // Storing allows -(An) but not (An)+, and no PC-relative target. Loading, in case 0xC,
          // allows (An)+ and PC-relative sources but not -(An).
          if (!in_set(t, set_control_alterable | bit(t_predec) | bit(t_predec7))) return illegal();
          return {f_movem, op("movem", ss == 2 ? "w" : "l", {"list", tok(t)})};
        case 0xA:
          // This test also settles 0x4AFC, the ILLEGAL instruction: it would be TAS on an
          // immediate, which is not alterable, so it needs no case of its own.
          if (!in_set(t, set_data_alterable)) return illegal();
          if (ss < 3) return {f_single, op("tst", sizes[ss], {tok(t)})};
          return {f_tas, op("tas", "b", {tok(t)})};
        case 0xC:
          if (ss < 2 || !in_set(t, set_control | bit(t_postinc) | bit(t_postinc7))) return illegal();
          return {f_movem, op("movem", ss == 2 ? "w" : "l", {tok(t), "list"})};
        default: return illegal();
      }
    }
    case 0x5: {
      const unsigned cc = (w >> 8) & 0xF;
      if (ss == 3) {
        // Scc cannot write to an address register, so mode 1 under ss of 3 is free for DBcc.
        if (mode == 1) return {f_dbcc, op(std::string("db") + conditions[cc], "w", {"dn", "rel"})};
        if (!in_set(t, set_data_alterable)) return illegal();
        return {f_scc, op(std::string("s") + conditions[cc], "b", {tok(t)})};
      }
      // An is a valid destination for words and longs only: 0x5048 is op_addq_w_quick_an, while
      // the byte form 0x5008 is illegal.
      if (!in_set(t, set_alterable) || (t == t_an && ss == 0)) return illegal();
      return {f_quick, op(w & 0x0100 ? "subq" : "addq", sizes[ss], {"quick", tok(t)})};
    }
    case 0x6: {
      const unsigned cc = (w >> 8) & 0xF;
      const std::string m = cc == 0 ? "bra" : cc == 1 ? "bsr" : std::string("b") + conditions[cc];
      // A zero low byte means that a displacement word follows. 0xFF is an ordinary byte
      // displacement here, so 0x60FF is op_bra_b_rel.
      return {f_branch, op(m, (w & 0xFF) ? "b" : "w", {"rel"})};
    }
    case 0x7:
      if (w & 0x0100) return illegal();
      return {f_moveq, "op_moveq_l_quick_dn"};
    case 0x8:
    case 0x9:
    case 0xB:
    case 0xC:
    case 0xD: {
      const char *base = line == 0x8 ? "or" : line == 0x9 ? "sub" : line == 0xB ? "cmp" : line == 0xC ? "and" : "add";
      if (ooo == 3 || ooo == 7) {
        const bool long_form = ooo == 7;
        if (line == 0x8 || line == 0xC) {
          if (!in_set(t, set_data)) return illegal();
          const char *m = line == 0x8 ? (long_form ? "divs" : "divu") : (long_form ? "muls" : "mulu");
          return {line == 0x8 ? f_div : f_mul, op(m, "w", {tok(t), "dn"})};
        }
        if (t == t_none) return illegal();
        return {f_address_arith, op(std::string(base) + "a", long_form ? "l" : "w", {tok(t), "an"})};
      }
      if (ooo < 3) {
        // OR and AND refuse An as a source, so 0x8008 and 0xC008 are illegal. ADD, SUB and CMP
        // take it at all three sizes, so 0xD008 is op_add_b_an_dn.
        const unsigned set = (line == 0x8 || line == 0xC) ? set_data : set_all;
        if (!in_set(t, set)) return illegal();
        return {f_arith_ea_dn, op(base, sizes[ooo], {tok(t), "dn"})};
      }
      const unsigned size = ooo - 4;
      if (line == 0xB) {
        // CMPM takes the mode 1 encodings that EOR cannot use. The low register is the source and
        // comes first in the name; each of the two may be A7, which gives four names a size.
        if (mode == 1) return {f_cmpm, op("cmpm", sizes[size], {postinc_of(reg), postinc_of(xreg)})};
        if (!in_set(t, set_data_alterable)) return illegal();
        return {f_eor, op("eor", sizes[size], {"dn", tok(t)})};
      }
      // EXG must be recognised before the BCD test below, which would call its words illegal. Size
      // code 1 exchanges two registers of one kind, and size code 2 exists only with mode 1, as Dn
      // with An: 0xC188 is a form, 0xC180 is not.
      if (line == 0xC && mode <= 1 && size > 0) {
        if (size == 1) return {f_exg, mode == 0 ? "op_exg_l_dn_dn" : "op_exg_l_an_an"};
        if (mode == 1) return {f_exg, "op_exg_l_dn_an"};
        return illegal();
      }
      // Register modes in this direction mean ADDX and SUBX, or ABCD and SBCD in lines C and 8;
      // the latter two exist only as bytes. Mode 0 works on two data registers, mode 1 on two
      // predecremented addresses.
      if (mode <= 1) {
        const bool bcd = line == 0x8 || line == 0xC;
        if (bcd && size != 0) return illegal();
        const std::string m = bcd ? (line == 0x8 ? "sbcd" : "abcd") : std::string(base) + "x";
        if (mode == 0) return {bcd ? f_bcd : f_addx, op(m, sizes[size], {"dn", "dn"})};
        return {bcd ? f_bcd : f_addx, op(m, sizes[size], {predec_of(reg), predec_of(xreg)})};
      }
      if (!in_set(t, set_memory_alterable)) return illegal();
      return {f_arith_dn_ea, op(base, sizes[size], {"dn", tok(t)})};
    }
    case 0xE: {
      static const char *const kinds[] = {"as", "ls", "rox", "ro"};
      const char *dir = (w & 0x0100) ? "l" : "r";
      // Memory shifts are word only and keep the kind in bits 9 and 10, with bit 11 clear: 0xE8C0
      // is illegal for bit 11, 0xE0C0 because its operand is Dn. Register shifts keep the kind in
      // bits 3 and 4, and bit 5 tells whether the count is in a register or in the opcode.
      if (ss == 3) {
        if ((w & 0x0800) || !in_set(t, set_memory_alterable)) return illegal();
        return {f_shift_mem, op(std::string(kinds[(w >> 9) & 3]) + dir, "w", {tok(t)})};
      }
      return {f_shift_reg, op(std::string(kinds[(w >> 3) & 3]) + dir, sizes[ss], {(w & 0x20) ? "dn" : "quick", "dn"})};
    }
    case 0xA: return {f_line_a_f, "op_linea"};
    default: return {f_line_a_f, "op_linef"};
  }
}

// --- The naming scheme ---

const std::set<std::string> &known_mnemonics() {
  static const std::set<std::string> m = [] {
    std::set<std::string> s = {
        "move", "movea", "moveq", "ori",  "andi", "subi", "addi", "eori", "cmpi", "btst", "bchg", "bclr",  "bset",
        "movep", "negx", "clr",  "neg",  "not",  "tst",  "nbcd", "swap", "pea",  "ext",  "movem", "tas", "trap",
        "link",  "unlk", "reset", "nop", "stop", "rte",  "rts",  "trapv", "rtr", "jsr",  "jmp",  "chk",   "lea",
        "addq",  "subq", "bra",  "bsr",  "or",   "and",  "sub",  "add",  "cmp",  "eor",  "suba", "adda",  "cmpa",
        "subx",  "addx", "sbcd", "abcd", "cmpm", "mulu", "muls", "divu", "divs", "exg",  "asl",  "asr",   "lsl",
        "lsr",   "roxl", "roxr", "rol",  "ror",  "linea", "linef", "illegal"};
    for (int cc = 0; cc < 16; cc++) {
      s.insert(std::string("db") + conditions[cc]);
      s.insert(std::string("s") + conditions[cc]);
      // Conditions 0 and 1 get no branch name, as those codes are BRA and BSR; a handler called bt
      // or bf is reported as an unknown mnemonic.
      if (cc >= 2) s.insert(std::string("b") + conditions[cc]);
    }
    return s;
  }();
  return m;
}

// The set works both ways: scheme_fault rejects a size token on these mnemonics and demands one on
// all others, including those with a single size, such as LEA.
const std::set<std::string> unsized = {"jmp", "jsr",  "unlk", "trap", "trapv", "rts",   "rte",
                                       "rtr", "nop", "stop", "reset", "linea", "linef", "illegal"};

// Broader than token_names: a7, quick, vector, list, rel, sr, ccr and usp are operands that no
// effective address produces.
const std::set<std::string> operand_tokens = {
    "dn",     "an",      "ind", "postinc", "postinc7", "predec", "predec7", "disp", "index", "absw", "absl",
    "pcdisp", "pcindex", "imm", "a7",      "quick",    "vector", "list",    "rel",  "sr",    "ccr",  "usp"};

// Empty when the name follows the scheme, else what is wrong with it.
std::string scheme_fault(const std::string &name) {
  if (name.rfind("op_", 0) != 0) return "does not start with op_";
  std::vector<std::string> parts;
  std::string part;
  for (char c : name.substr(3)) {
    if (c == '_') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  // The loop stores a part only on meeting an underscore, so the last one is added here. A
  // trailing underscore, or a bare "op_", leaves an empty part for the next check to report, and
  // parts[0] is not empty from there on.
  parts.push_back(part);
  for (const std::string &p : parts)
    if (p.empty()) return "empty part";
  for (char c : parts[0])
    if (c < 'a' || c > 'z') return "mnemonic '" + parts[0] + "' is not lower-case letters";
  if (!known_mnemonics().count(parts[0])) return "unknown mnemonic '" + parts[0] + "'";
  std::size_t i = 1;
  const bool sized = parts.size() > 1 && (parts[1] == "b" || parts[1] == "w" || parts[1] == "l");
  if (sized) i = 2;
  // Being sized and being listed as unsized must differ. "op_jmp_w_ind" has both true and
  // "op_move_dn_dn" has both false, so each is a fault, and sized tells which message applies.
  if (sized == (unsized.count(parts[0]) != 0))
    return sized ? "size token on an unsized mnemonic" : "size token missing";
  // Only the vocabulary is checked, not the number or order of operands; EveryWordHoldsItsForm
  // covers those by comparing whole names.
  for (; i < parts.size(); i++)
    if (!operand_tokens.count(parts[i])) return "unknown operand token '" + parts[i] + "'";
  return "";
}

// --- Fixture ---

class OpcodeCensus : public ::testing::Test {
 protected:
  // Runs once before the tests of the suite. core_init must come first, since the names are read
  // from the table it builds. Clearing both vectors keeps the position equal to the opcode word if
  // the suite is repeated in one process.
  static void SetUpTestSuite() {
    core_init();
    reference.clear();
    for (u32 w = 0; w < 65536; w++) reference.push_back(decode(w));
    built.clear();
    for (u32 w = 0; w < 65536; w++) built.push_back(cpu::handler_name(w));
  }
  static std::vector<form> reference;
  static std::vector<std::string> built;
};

std::vector<form> OpcodeCensus::reference;
std::vector<std::string> OpcodeCensus::built;

std::string hex(u32 w) {
  // "0x", four digits and the terminator take 7 bytes, enough for words up to 0xFFFF.
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%04X", w);
  return buf;
}

TEST_F(OpcodeCensus, TotalsOfTheWholeTable) {
  const auto &records = cpu::registered_handlers();
  EXPECT_EQ(records.size(), 1948u) << "distinct handlers in the table";
  unsigned form_words = 0, illegal_words = 0;
  for (const auto &r : records) {
    if (std::string(r.name) == "op_illegal")
      illegal_words += r.words;
    else
      form_words += r.words;
  }
  // One less than the records, because op_illegal is registered as a handler too.
  EXPECT_EQ(records.size() - 1, 1947u) << "form handlers";
  EXPECT_EQ(form_words, 54599u) << "words held by form handlers";
  EXPECT_EQ(illegal_words, 10937u) << "words left to op_illegal";

  // Counted again from the table entries, so the total does not rest on the word counts stored in
  // the records alone.
  unsigned illegal_in_table = 0;
  for (u32 w = 0; w < 65536; w++) illegal_in_table += built[w] == "op_illegal";
  EXPECT_EQ(illegal_in_table, 10937u) << "entries of the table holding op_illegal";
}

TEST_F(OpcodeCensus, RecordsAgreeWithTheTable) {
  std::map<std::string, unsigned> words_of;
  for (const std::string &n : built) words_of[n]++;
  for (const auto &r : cpu::registered_handlers()) {
    // A handler that is registered but holds no entry looks up as 0 here, so it shows as a
    // mismatch unless its record says 0 as well.
    EXPECT_EQ(r.words, words_of[r.name]) << r.name << ": recorded word count against the table";
  }
  for (const std::string &n : built) EXPECT_NE(n, "?") << "a table entry holds an unregistered handler";
}

TEST_F(OpcodeCensus, NamesFollowTheSchemeAndAreDistinct) {
  std::set<std::string> names;
  for (const auto &r : cpu::registered_handlers()) {
    const std::string name = r.name;
    const std::string fault = scheme_fault(name);
    EXPECT_TRUE(fault.empty()) << name << ": " << fault;
    // insert reports false for a name already in the set. The other tests tell handlers apart by
    // name alone, so two sharing one would be counted as one.
    EXPECT_TRUE(names.insert(name).second) << name << " names two handlers";
  }
}

TEST_F(OpcodeCensus, FamiliesHaveTheirHandlersAndWords) {
  std::vector<std::set<std::string>> handlers(family_count);
  std::vector<unsigned> words(family_count, 0);
  for (u32 w = 0; w < 65536; w++) {
    // The handler comes from the real table but the family from the reference. A word wrongly left
    // at op_illegal is therefore counted there, and its own family comes up short.
    if (built[w] == "op_illegal") {
      handlers[f_illegal].insert(built[w]);
      words[f_illegal]++;
      continue;
    }
    const int f = reference[w].family;
    if (f == f_illegal) continue;  // a word that should be illegal: see EveryWordHoldsItsForm
    handlers[f].insert(built[w]);
    words[f]++;
  }
  for (int f = 0; f < family_count; f++) {
    EXPECT_EQ(handlers[f].size(), families[f].handlers) << families[f].name << ": handlers";
    EXPECT_EQ(words[f], families[f].words) << families[f].name << ": words";
  }
}

TEST_F(OpcodeCensus, LinesHaveTheirHandlersAndWords) {
  for (unsigned line = 0; line < 16; line++) {
    std::set<std::string> handlers;
    unsigned words = 0, illegal_words = 0;
    for (u32 w = line << 12; w < ((line + 1) << 12); w++) {
      if (built[w] == "op_illegal") {
        illegal_words++;
      } else {
        handlers.insert(built[w]);
        words++;
      }
    }
    EXPECT_EQ(handlers.size(), lines[line].handlers) << "line " << std::hex << line << ": form handlers";
    EXPECT_EQ(words, lines[line].words) << "line " << std::hex << line << ": words with a form";
    EXPECT_EQ(illegal_words, lines[line].illegal) << "line " << std::hex << line << ": words to op_illegal";
  }
}

TEST_F(OpcodeCensus, EveryWordHoldsItsForm) {
  std::vector<unsigned> wrong(family_count, 0);
  std::vector<std::string> examples(family_count);
  for (u32 w = 0; w < 65536; w++) {
    const form &f = reference[w];
    if (built[w] == f.name) continue;
    // The post-increment counts all mismatches but keeps the text of the first three in each
    // family, so one misplaced family does not flood the output.
    if (wrong[f.family]++ < 3) examples[f.family] += "\n  " + hex(w) + " holds " + built[w] + ", not " + f.name;
  }
  for (int f = 0; f < family_count; f++)
    EXPECT_EQ(wrong[f], 0u) << families[f].name << ": words holding another handler than their form's" << examples[f];
}

// These expectations are written out by hand and compared with the table directly, so they hold
// even where decode itself might be mistaken. They sit at the borders: illegal neighbours of valid
// forms, byte and word branches, and A7 variants.
TEST_F(OpcodeCensus, EdgeCaseWordsHoldTheNamedHandlers) {
  const struct {
    u32 word;
    const char *handler;
  } cases[] = {
      {0x4AFC, "op_illegal"}, {0x4E74, "op_illegal"}, {0x4E7A, "op_illegal"}, {0x4E7B, "op_illegal"},
      {0x42C0, "op_illegal"}, {0x4848, "op_illegal"}, {0x49C0, "op_illegal"}, {0x4C00, "op_illegal"},
      {0x4100, "op_illegal"}, {0x0E00, "op_illegal"}, {0xE8C0, "op_illegal"}, {0xE0C0, "op_illegal"},
      {0x6000, "op_bra_w_rel"}, {0x6001, "op_bra_b_rel"}, {0x60FF, "op_bra_b_rel"}, {0x6100, "op_bsr_w_rel"},
      {0x61FF, "op_bsr_b_rel"}, {0x6200, "op_bhi_w_rel"}, {0x62FF, "op_bhi_b_rel"},
      {0x7000, "op_moveq_l_quick_dn"}, {0x70FF, "op_moveq_l_quick_dn"}, {0x7100, "op_illegal"},
      {0x1008, "op_move_b_an_dn"}, {0xD008, "op_add_b_an_dn"}, {0x9008, "op_sub_b_an_dn"},
      {0xB008, "op_cmp_b_an_dn"}, {0x8008, "op_illegal"}, {0xC008, "op_illegal"}, {0x5008, "op_illegal"},
      {0x1048, "op_illegal"}, {0x5048, "op_addq_w_quick_an"}, {0x2048, "op_movea_l_an_an"},
      {0x3048, "op_movea_w_an_an"}, {0x2E1F, "op_move_l_postinc7_dn"}, {0x2F00, "op_move_l_dn_predec7"},
      {0x4E56, "op_link_w_an_imm"}, {0x4E57, "op_link_w_a7_imm"}, {0x4E5E, "op_unlk_an"}, {0x4E5F, "op_unlk_a7"},
      {0x003C, "op_ori_b_imm_ccr"}, {0x007C, "op_ori_w_imm_sr"}, {0x043C, "op_illegal"}, {0x083C, "op_illegal"},
      {0x013C, "op_btst_b_dn_imm"}, {0xC140, "op_exg_l_dn_dn"}, {0xC148, "op_exg_l_an_an"},
      {0xC188, "op_exg_l_dn_an"}, {0xC180, "op_illegal"}, {0x50C8, "op_dbt_w_dn_rel"}, {0x51C8, "op_dbf_w_dn_rel"},
      {0x50C0, "op_st_b_dn"}, {0x4AC0, "op_tas_b_dn"}, {0x4AFA, "op_illegal"}, {0x4AFB, "op_illegal"},
      {0xA000, "op_linea"}, {0xAFFF, "op_linea"}, {0xF000, "op_linef"}, {0xFF0D, "op_linef"}, {0xFFFF, "op_linef"},
  };
  for (const auto &c : cases) EXPECT_EQ(built[c.word], c.handler) << hex(c.word);
  for (u32 w = 0xA000; w <= 0xAFFF; w++) EXPECT_EQ(built[w], "op_linea") << hex(w);
  for (u32 w = 0xF000; w <= 0xFFFF; w++) EXPECT_EQ(built[w], "op_linef") << hex(w);
}

TEST_F(OpcodeCensus, ASecondInitLeavesTheTableAsItIs) {
  // SetUpTestSuite has already built the table, so the call below is a repeat. The copy lets all
  // 65,536 entries be compared afterwards, and opcode_table_built has to stay at 1.
  std::vector<opcode_handler> before(opcode_table, opcode_table + 65536);
  core_init();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), opcode_table));
  EXPECT_EQ(opcode_table_built, 1u);
}

}  // namespace
