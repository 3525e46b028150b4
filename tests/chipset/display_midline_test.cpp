// Register writes in the middle of a line: every write first brings the display state it
// affects up to its own position, so a line comes out the same whether or not some other
// access caught the display up a little earlier.
#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chipset/chipset_fixture.h"
#include "chipset/display.h"

namespace {

constexpr u32 plane_base = 0x10000;
constexpr u32 plane_stride = 0x2000;
constexpr u32 sprite_base = 0x30000;
constexpr u32 sprite_stride = 0x100;
constexpr u32 copper_list = 0x38000;

class DisplayMidLine : public ChipsetTest {
 protected:
  static void point_planes(int planes) {
    for (int p = 0; p < planes; p++) {
      const u32 a = plane_base + static_cast<u32>(p) * plane_stride;
      reg_write(0x0E0 + 4 * p, a >> 16);
      reg_write(0x0E2 + 4 * p, a & 0xFFFF);
    }
  }
  static void point_sprite(int n, u32 address) {
    reg_write(0x120 + 4 * n, address >> 16);
    reg_write(0x122 + 4 * n, address & 0xFFFF);
  }
  // One low-resolution plane, the standard window and fetch window, bitplane DMA on.
  static void one_plane_display() {
    for (u32 w = 0; w < 0x1000; w++) host_word(chip_ram, plane_base + 2 * w) = static_cast<u16>(w * 0x9E37u ^ 0x5A5A);
    reg_write(0x08E, 0x2C81);
    reg_write(0x090, 0x2CC1);
    reg_write(0x092, 0x38);
    reg_write(0x094, 0xD0);
    reg_write(0x100, 0x1200);
    reg_write(0x096, 0x8300);
  }
};

}  // namespace

// BPL1DAT written while bitplane DMA runs, from the processor or from the copper, after the
// line's first parallel load: the output began at that load (colour clock 64), and the line
// is the same as one without the write.
TEST_F(DisplayMidLine, Bpl1datDuringTheFetchLeavesTheLineAsTheFetchMadeIt) {
  for (bool by_copper : {false, true}) {
    SCOPED_TRACE(by_copper ? "copper MOVE" : "processor write");
    SetUp();
    one_plane_display();
    to_line(0x40);
    point_planes(1);
    next_line();  // line 0x40 untouched
    point_planes(1);
    if (by_copper) {
      put_words(copper_list, {0x4165, 0xFFFE, 0x0110, 0x1234, 0xFFFF, 0xFFFE});  // WAIT 0x41, 100
      start_copper(copper_list);
    } else {
      advance_to_hpos(100);
      reg_write(0x110, 0x1234);
    }
    next_line();  // line 0x41 with the write
    const line_decision &a = line_decisions[0x40];
    const line_decision &b = line_decisions[0x41];
    EXPECT_EQ(b.output_start, 64);
    EXPECT_EQ(b.output_end, a.output_end);
    EXPECT_EQ(b.output_longs, a.output_longs);
    for (int w = 0; w < std::min(a.output_longs, b.output_longs); w++)
      EXPECT_EQ(plane_line_data[0x41][0][w], plane_line_data[0x40][0][w]) << "word " << w;
  }
}

// DIWSTRT and DIWSTOP moved in the middle of a line: the window is first brought up to the
// write, so a start or stop the beam has already passed stays as it happened. Window
// 0x2C81-0x2CB1: native x 73 to 377; colour clock c is native x 2c - 56.
TEST_F(DisplayMidLine, WindowMovedMidLineKeepsWhatTheBeamPassed) {
  struct window_case {
    u16 reg, value;
    u32 at;
    s32 first, last;
  } cases[] = {
      {0x090, 0x2C40, 150, 73, 264},  // a stop ahead of the beam closes the window there
      {0x090, 0x2C00, 150, 73, 392},  // a stop the beam has passed: open to the line end
      {0x08E, 0x2CF0, 100, 73, 377},  // the window opened at 73 before the start moved
      {0x090, 0x2CC1, 220, 73, 377},  // it closed at 377 before the stop moved
  };
  for (const window_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << c.reg << " := 0x" << c.value << std::dec
                                    << " at colour clock " << c.at);
    SetUp();
    one_plane_display();
    reg_write(0x090, 0x2CB1);
    to_line(0x40);
    point_planes(1);
    advance_to_hpos(c.at);
    reg_write(c.reg, c.value);
    next_line();
    EXPECT_EQ(line_decisions[0x40].window_first, c.first);
    EXPECT_EQ(line_decisions[0x40].window_last, c.last);
  }
}

// A sprite register written while no sprite is armed, at colour clock 30 of line 25: the
// slots at 21 and 23 (sprite 0's control words) have already run with what stood before.
TEST_F(DisplayMidLine, SpriteWritesComeAfterTheSlotsTheBeamPassed) {
  constexpr u32 old_list = sprite_base;
  constexpr u32 new_list = sprite_base + sprite_stride;
  struct sprite_case {
    u16 reg, value;
    u32 pointer;  // SPR0PT after the line
    u16 pos, ctl;
  } cases[] = {
      {0x122, new_list & 0xFFFF, new_list, 0x5040, 0x5800},   // SPR0PTL: the next words from the new list
      {0x120, 0x0004, 0x40000 | ((old_list + 4) & 0xFFFF), 0x5040, 0x5800},  // SPR0PTH likewise
      {0x140, 0x6677, old_list + 4, 0x6677, 0x5800},          // SPR0POS: the write stands
  };
  for (const sprite_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "register 0x" << std::hex << c.reg);
    SetUp();
    put_words(old_list, {0x5040, 0x5800});
    put_words(new_list, {0x7788, 0x9900});
    reg_write(0x096, 0x8220);  // sprite DMA, no bitplanes
    to_line(24);
    point_sprite(0, old_list);
    next_line();
    ASSERT_EQ(armed_sprite_count, 0);
    advance_to_hpos(30);
    reg_write(c.reg, c.value);
    next_line();
    EXPECT_EQ(sprite_channels[0].pointer, c.pointer);
    EXPECT_EQ(sprite_pos[0], c.pos);
    EXPECT_EQ(sprite_ctl[0], c.ctl);
  }
}

// BPLCON2 written after the line's fetch has ended belongs to the next line: the record
// takes it at the end of the fetch (colour clock 216 for the standard window).
TEST_F(DisplayMidLine, Bplcon2AfterTheFetchEndGoesToTheNextLine) {
  one_plane_display();
  to_line(0x40);
  point_planes(1);
  advance_to_hpos(220);
  reg_write(0x104, 0x0024);
  next_line();
  point_planes(1);
  next_line();
  EXPECT_EQ(line_decisions[0x40].bplcon2, 0);
  EXPECT_EQ(line_decisions[0x41].bplcon2, 0x0024);
}

// From the middle of a line on no plane is shown (none, or more than the resolution shows):
// no parallel load lines the shifters' output up with the fetch units any more, yet the
// output still ends where the words put out end, at 2 pixels a colour clock in low
// resolution and 4 in high.
TEST_F(DisplayMidLine, OutputEndsWhereItsWordsEnd) {
  struct drop_case {
    u16 from, to;
    u32 at;
  } cases[] = {
      {0x6600, 0x0200, 181},  // 6 planes to none
      {0x2200, 0x7200, 183},  // 2 planes to 7, which low resolution does not show
      {0xC200, 0xD200, 151},  // high resolution, 4 planes to 5
  };
  for (const drop_case &c : cases) {
    SCOPED_TRACE(testing::Message() << "BPLCON0 0x" << std::hex << c.from << " to 0x" << c.to << std::dec << " at "
                                    << c.at);
    SetUp();
    one_plane_display();
    reg_write(0x100, c.from);
    to_line(0x40);
    point_planes(6);
    advance_to_hpos(c.at);
    reg_write(0x100, c.to);
    next_line();
    const line_decision &d = line_decisions[0x40];
    ASSERT_GT(d.output_longs, 0);
    EXPECT_EQ(d.output_end, d.output_start + d.output_longs * (d.plane_res ? 8 : 16));
  }
}

// Sprite DMA on a line whose fetch-start decision comes before the last sprites' slots: with
// no bitplane fetch starting there, those slots still run; a fetch that starts takes them.
TEST_F(DisplayMidLine, SpriteSlotsAfterTheFetchStartRunWhenNoFetchStarts) {
  struct slot_case {
    const char *what;
    u16 diwstrt, dmacon;
    u16 pos7;  // SPR7POS after line 25, read in slot 49
  } cases[] = {
      {"bitplane DMA off", 0x1981, 0x8220, 0x5040},
      {"outside the vertical window", 0x2C81, 0x8320, 0x5040},
      {"the fetch starts at 40", 0x1981, 0x8320, 0x0000},
  };
  for (const slot_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    put_words(sprite_base, {0x5040, 0x5800});
    reg_write(0x08E, c.diwstrt);
    reg_write(0x090, 0x2CC1);
    reg_write(0x092, 0x28);
    reg_write(0x094, 0xD0);
    reg_write(0x100, 0x1200);
    reg_write(0x096, c.dmacon);
    to_line(24);
    point_sprite(7, sprite_base);
    next_line();
    next_line();  // line 25: every sprite loads its control words
    EXPECT_EQ(sprite_pos[7], c.pos7);
  }
}

// ---------------------------------------------------------------------------------------
// Random lines fetched lazily against the same lines caught up at every colour clock: random
// fetch and display windows, scroll, 0-7 planes in both resolutions, moduli, and writes in
// the middle of lines of BPLCON0-2, DDFSTRT/STOP, BPL1DAT, DIWSTRT/STOP, the moduli, plane
// and sprite pointers, with sprite DMA running over lists of random sprites.
// ---------------------------------------------------------------------------------------

namespace {

constexpr s32 first_test_line = 24;
constexpr s32 test_lines = 26;  // lines 24 to 49: sprite reloads on 25, colour records from 42

struct timed_write {
  s32 line;  // from first_test_line
  u32 hpos;  // 1 to 226
  u32 reg;
  u16 value;
};

struct random_display {
  u32 seed;  // chip RAM contents
  u16 diwstrt, diwstop, ddfstrt, ddfstop, bplcon0, bplcon1, bplcon2, dmacon;
  s16 mod1, mod2;
  bool by_copper;  // the writes are MOVEs of a copper list, each after a WAIT for its position
  std::vector<timed_write> writes;  // in order of line and position
};

// What a run leaves behind: per test line its record, plane words, colour changes, sprite
// entries with their pixels and the bitplane pointers after it; then the sprite channels.
struct display_outcome {
  std::vector<std::string> lines;
  std::string dma;
};

u16 random_bplcon0(std::mt19937 &rng) {
  const u32 planes = rng() % 8 == 0 ? rng() % 8 : 1 + rng() % 6;
  const u32 hires = rng() % 3 == 0 ? 0x8000 : 0;
  return static_cast<u16>(hires | (planes << 12) | 0x0200 | (rng() & 0x0C00));
}

random_display make_random_display(std::mt19937 &rng) {
  random_display d{};
  d.seed = rng();
  const u32 v_start = 20 + rng() % 8;  // the window opens on or before line 27
  d.diwstrt = static_cast<u16>((v_start << 8) | (rng() & 0xFF));
  d.diwstop = static_cast<u16>(((rng() % 0x80) << 8) | (rng() & 0xFF));  // closes below line 255
  d.ddfstrt = static_cast<u16>(0x10 + rng() % 0xC8);
  d.ddfstop = static_cast<u16>(0x18 + rng() % 0xC8);
  d.bplcon0 = random_bplcon0(rng);
  d.bplcon1 = static_cast<u16>(rng() % 4 == 0 ? rng() : rng() & 0xFF);
  d.bplcon2 = static_cast<u16>(rng() & 0x7F);
  d.dmacon = static_cast<u16>(0x8300 | (rng() % 4 ? 0x20 : 0));
  d.mod1 = static_cast<s16>(2 * (static_cast<s32>(rng() % 81) - 40));
  d.mod2 = static_cast<s16>(2 * (static_cast<s32>(rng() % 81) - 40));
  d.by_copper = rng() % 3 == 0;
  for (s32 line = 0; line < test_lines; line++) {
    if (rng() % 3) continue;
    const u32 count = 1 + rng() % 4;
    std::vector<timed_write> on_line;
    for (u32 i = 0; i < count; i++) {
      const u32 at = static_cast<u32>(rng() % 2 ? 1 + rng() % 60 : 1 + rng() % 226);  // often among the sprite slots
      timed_write w{line, at, 0, 0};
      switch (rng() % 12) {
        case 0: w.reg = 0x100; w.value = random_bplcon0(rng); break;
        case 1: w.reg = 0x102; w.value = static_cast<u16>(rng()); break;
        case 2: w.reg = 0x094; w.value = static_cast<u16>(0x18 + rng() % 0xC8); break;
        case 3: w.reg = 0x092; w.value = static_cast<u16>(0x10 + rng() % 0xC8); break;
        case 4: w.reg = 0x110; w.value = static_cast<u16>(rng()); break;
        case 5: w.reg = 0x08E; w.value = static_cast<u16>((d.diwstrt & 0xFF00) | (rng() & 0xFF)); break;
        case 6: w.reg = 0x090; w.value = static_cast<u16>((d.diwstop & 0xFF00) | (rng() & 0xFF)); break;
        case 7: w.reg = rng() % 2 ? 0x108 : 0x10A; w.value = static_cast<u16>(2 * (static_cast<s32>(rng() % 81) - 40)); break;
        case 8: {  // the low half of a plane pointer, somewhere in its own area
          const u32 p = rng() % 6;
          w.reg = 0x0E2 + 4 * p;
          w.value = static_cast<u16>((plane_base + p * plane_stride + 2 * (rng() % 0x400)) & 0xFFFF);
          break;
        }
        case 9: w.reg = 0x104; w.value = static_cast<u16>(rng() & 0x7F); break;
        default: {  // a sprite pointer, to one of the sprite lists
          const u32 n = rng() % 8;
          const u32 target = sprite_base + (rng() % 8) * sprite_stride + 4 * (rng() % 4);
          w.reg = rng() % 4 ? 0x122 + 4 * n : 0x120 + 4 * n;
          w.value = static_cast<u16>(w.reg & 2 ? target & 0xFFFF : target >> 16);
          break;
        }
      }
      on_line.push_back(w);
    }
    std::stable_sort(on_line.begin(), on_line.end(),
                     [](const timed_write &a, const timed_write &b) { return a.hpos < b.hpos; });
    d.writes.insert(d.writes.end(), on_line.begin(), on_line.end());
  }
  return d;
}

class DisplayLazyFetch : public DisplayMidLine {
 protected:
  // Chip RAM as the seed makes it: random plane words, and eight sprite lists of random
  // control and data words with starts and stops among the test lines.
  static void fill_chip_ram(u32 seed) {
    std::mt19937 rng(seed);
    for (u32 a = plane_base; a < plane_base + 6 * plane_stride; a += 2) host_word(chip_ram, a) = static_cast<u16>(rng());
    for (u32 n = 0; n < 8; n++) {
      const u32 list = sprite_base + n * sprite_stride;
      for (u32 a = list; a < list + sprite_stride; a += 2) host_word(chip_ram, a) = static_cast<u16>(rng());
      for (u32 k = 0; k < 3; k++) {  // three control word pairs along the list
        const u32 vstart = static_cast<u32>(first_test_line) + 1 + rng() % test_lines;
        const u32 vstop = vstart + 1 + rng() % 6;
        const u32 at = list + k * 0x50;
        host_word(chip_ram, at) = static_cast<u16>((vstart << 8) | (0x20 + rng() % 0xB0));
        host_word(chip_ram, at + 2) = static_cast<u16>((vstop << 8) | (rng() & 0x87));
      }
    }
  }

  static std::string describe(const line_decision &d) {
    std::ostringstream s;
    s << "output " << d.output_start << "-" << d.output_end << " longs " << d.output_longs << " window "
      << d.window_first << "-" << d.window_last << " bplcon0 " << std::hex << d.bplcon0 << " bplcon2 " << d.bplcon2
      << std::dec << " planes " << int{d.plane_count} << " res " << int{d.plane_res};
    return s.str();
  }

  static display_outcome capture() {
    display_outcome o;
    for (s32 line = first_test_line; line < first_test_line + test_lines; line++) {
      std::ostringstream s;
      const line_decision &d = line_decisions[line];
      s << describe(d) << "\n";
      for (s32 p = 0; p < d.plane_count; p++) {
        s << " plane " << p << ":" << std::hex;
        for (s32 w = 0; w < std::min(d.output_longs, plane_line_words); w++) s << " " << plane_line_data[line][p][w];
        s << std::dec << "\n";
      }
      const line_draw_info &info = line_draw_infos[change_set][line];
      for (s32 i = info.first_colour_change; i < info.last_colour_change; i++) {
        const colour_change &c = colour_changes[change_set][i];
        s << " colour change at " << c.hpos << ": " << static_cast<s32>(c.register_number) << " " << c.value << "\n";
      }
      for (s32 i = info.first_sprite_entry; i < info.last_sprite_entry; i++) {
        const sprite_entry &e = sprite_entries[change_set][i];
        s << " sprites " << e.pos << "-" << e.max << " attached " << e.has_attached << ":" << std::hex;
        for (s32 k = e.first_pixel; k < sprite_entries[change_set][i + 1].first_pixel; k++)
          s << " " << sprite_pixels[k] << "/" << int{sprite_attach_bits[k]};
        s << std::dec << "\n";
      }
      o.lines.push_back(s.str());
    }
    std::ostringstream s;
    s << std::hex;
    for (int n = 0; n < 8; n++) {
      const sprite_channel &c = sprite_channels[n];
      s << "sprite " << n << ": pointer " << c.pointer << " pos " << sprite_pos[n] << " ctl " << sprite_ctl[n]
        << " data " << sprite_data[n] << " " << sprite_datb[n] << " armed " << c.armed << " state " << c.dma_state
        << "\n";
    }
    o.dma = s.str();
    return o;
  }

  // The lines run once with only the program's own writes (by the processor at their exact
  // positions, or by the copper), and once with the display brought up to every colour clock
  // first, as a processor polling a register would bring it: a DMACON write that changes
  // nothing runs the fetch and the sprite slots up to it (and wakes a copper whose writes it
  // could see), and the window is brought up as a colour write brings it.
  display_outcome run(const random_display &d, bool every_clock) {
    SetUp();
    std::memset(plane_line_data, 0xA5, sizeof plane_line_data);
    fill_chip_ram(d.seed);
    reg_write(0x08E, d.diwstrt);
    reg_write(0x090, d.diwstop);
    reg_write(0x092, d.ddfstrt);
    reg_write(0x094, d.ddfstop);
    reg_write(0x100, d.bplcon0);
    reg_write(0x102, d.bplcon1);
    reg_write(0x104, d.bplcon2);
    reg_write(0x108, static_cast<u16>(d.mod1));
    reg_write(0x10A, static_cast<u16>(d.mod2));
    reg_write(0x096, d.dmacon);
    to_line(first_test_line);
    point_planes(8);  // BPL7PT and BPL8PT are never fetched, but 7 planes give them moduli
    for (int n = 0; n < 8; n++) point_sprite(n, sprite_base + static_cast<u32>(n) * sprite_stride);
    if (d.by_copper) {
      u32 at = copper_list;
      for (const timed_write &w : d.writes) {
        const u32 line = static_cast<u32>(first_test_line + w.line);
        put_words(at, {static_cast<u16>((line << 8) | (w.hpos & 0xFE) | 1), 0xFFFE, static_cast<u16>(w.reg), w.value});
        at += 8;
      }
      put_words(at, {0xFFFF, 0xFFFE});
      start_copper(copper_list);
    }

    std::size_t next = 0;
    std::vector<std::string> pointers_after;
    for (s32 line = 0; line < test_lines; line++) {
      for (u32 c = 1; c < static_cast<u32>(line_length); c++) {
        const bool has_write =
            !d.by_copper && next < d.writes.size() && d.writes[next].line == line && d.writes[next].hpos == c;
        if (!every_clock && !has_write) continue;
        advance_to_hpos(c);
        if (every_clock) {
          reg_write(0x096, 0x8000);
          update_window_h(2 * static_cast<s32>(c) - 56);
        }
        for (; has_write && next < d.writes.size() && d.writes[next].line == line && d.writes[next].hpos == c; next++)
          reg_write(d.writes[next].reg, d.writes[next].value);
      }
      next_line();
      std::ostringstream s;
      s << std::hex << "bitplane pointers after the line:";
      for (u32 p : BPLxPT) s << " " << p;
      pointers_after.push_back(s.str());
    }
    display_outcome o = capture();
    for (s32 l = 0; l < test_lines; l++) o.lines[l] += pointers_after[l] + "\n";
    return o;
  }
};

}  // namespace

TEST_F(DisplayLazyFetch, RandomLinesComeOutTheSameCaughtUpAtEveryClock) {
  std::mt19937 rng(20270117);
  int differing = 0;
  for (int i = 0; i < 400 && differing < 3; i++) {
    const random_display d = make_random_display(rng);
    const display_outcome lazy = run(d, false);
    const display_outcome stepped = run(d, true);
    bool same = lazy.dma == stepped.dma;
    for (s32 l = 0; l < test_lines && same; l++) same = lazy.lines[l] == stepped.lines[l];
    if (same) continue;
    differing++;
    std::ostringstream what;
    what << "case " << i << ": BPLCON0 " << std::hex << d.bplcon0 << " BPLCON1 " << d.bplcon1 << " DDF " << d.ddfstrt
         << "-" << d.ddfstop << " DIW " << d.diwstrt << "-" << d.diwstop << " DMACON " << d.dmacon << std::dec
         << " modulos " << d.mod1 << " " << d.mod2 << (d.by_copper ? ", by the copper" : "") << "\n";
    for (const timed_write &w : d.writes)
      what << "  line " << first_test_line + w.line << " clock " << w.hpos << ": 0x" << std::hex << w.reg << " := 0x"
           << w.value << std::dec << "\n";
    if (lazy.dma != stepped.dma) what << "DMA state, lazy:\n" << lazy.dma << "\nstepped:\n" << stepped.dma << "\n";
    for (s32 l = 0; l < test_lines; l++)
      if (lazy.lines[l] != stepped.lines[l]) {
        what << "line " << first_test_line + l << ", lazy:\n" << lazy.lines[l] << "stepped:\n" << stepped.lines[l];
        break;
      }
    ADD_FAILURE() << what.str();
  }
}

// Copper MOVEs that wait for bus slots while the processor, polling a register, keeps the
// display ahead of the copper (a sleeping copper is woken only for accesses its writes
// could be seen by): the copper still finds each slot as the fetch had it at the copper's
// own position. Lines found by the random test above, cut down to what shows the fault.
TEST_F(DisplayLazyFetch, CopperBehindTheDisplayFindsTheSlotsAsTheyWere) {
  struct copper_case {
    const char *what;
    u16 bplcon0, ddfstrt, ddfstop;
    std::vector<timed_write> writes;
  };
  const copper_case cases[] = {  // write lines counted from line 24
      {"slots before the fetch start", 0xE200, 0xA8, 0x20, {{22, 53, 0x0F6, 0xA570}, {22, 208, 0x110, 0xFBD2}}},
      {"the first unit, before the output opens", 0xB200, 0x32, 0x24, {{9, 40, 0x0EA, 0x412C}, {9, 53, 0x102, 0x0244}}},
      {"the first unit, low resolution", 0x5A00, 0x2D, 0x81, {{8, 41, 0x12C, 0x0003}, {8, 42, 0x102, 0x1545}}},
      {"a fetch unit changed by BPLCON0", 0xB600, 0x1C, 0xC2, {{16, 50, 0x100, 0x5A00}, {16, 126, 0x102, 0x636F}}},
  };
  for (const copper_case &c : cases) {
    SCOPED_TRACE(c.what);
    random_display d{};
    d.seed = 1;
    d.diwstrt = 0x1A81;
    d.diwstop = 0x2CC1;
    d.ddfstrt = c.ddfstrt;
    d.ddfstop = c.ddfstop;
    d.bplcon0 = c.bplcon0;
    d.dmacon = 0x8320;
    d.by_copper = true;
    d.writes = c.writes;
    const display_outcome alone = run(d, false);
    const display_outcome polled = run(d, true);
    for (s32 l = 0; l < test_lines; l++) EXPECT_EQ(alone.lines[l], polled.lines[l]) << "line " << first_test_line + l;
    EXPECT_EQ(alone.dma, polled.dma);
  }
}
