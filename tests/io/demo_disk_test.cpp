// The demonstration disk (<build>/run/disks/df0.adf, made by tools/demo-disk) booted by
// the built-in boot ROM through the real run loop: the boot block loads the main program,
// which sets up the copper, bitplanes, sprites, blitter and audio and then reacts to the
// mouse, the joystick in port 2 and the keyboard. The checks read chip RAM (the program's
// state block at 0x0C00, its copper list, planes and sprites), the chips' registers and
// the frames drawn into the headless host's screen; copies of the checked
// frames go to <build>/pictures/demo_*.png.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chipset/audio.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "chipset/display_fixture.h"
#include "chipset/seams.h"
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "host/headless/headless_host.h"
#include "host/host_input.h"
#include "host/host_screen.h"
#include "host/host_sound.h"
#include "io/diskfile.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"
#include "support/machine_harness.h"

namespace {

// The program's memory, as tools/demo-disk/demo.s lays it out.
constexpr u32 state_block = 0x0C00;
constexpr u32 program_address = 0x10000;
constexpr u32 planes = 0x20000;
constexpr u32 plane_size = 0x2000;
constexpr u32 plane_bytes = 8000;
constexpr u32 copper_list = 0x28000;
constexpr u32 copper_colours = copper_list + 132;
constexpr u32 copper_gradient = copper_list + 256;
constexpr u32 gradient_lines = 214;
constexpr u32 copper_list_end = copper_gradient + gradient_lines * 8 + 4;
constexpr u32 sprites = 0x29000;
constexpr u32 gradient_table = 0x29A00;
constexpr u32 magic = 0x56524E4C;  // "VRNL"
constexpr int screen_rows = 216;  // host row r shows Amiga line 42 + r
constexpr int screen_columns = 320;

// Offsets in the state block.
enum : u32 {
  s_frames = 4,
  s_keys = 8,
  s_lastkey = 12,
  s_grad = 14,
  s_mousex = 16,
  s_mousey = 18,
  s_shipx = 20,
  s_shipy = 22,
  s_picpal = 24,
  s_music = 26,
  s_balls = 28,
  s_row = 30,
  s_buttons = 32,
  s_restarts = 34,
  s_orbpal = 38,
  s_sfx = 42,
  s_keyhead = 44,
  s_keytail = 46,
  s_ball = 64,
  s_blits = 140,
  s_workline = 144,
  s_blitline = 146,
};

u32 state_word(u32 offset) { return harness::chip_word(state_block + offset); }
u32 state_long(u32 offset) { return harness::chip_long(state_block + offset); }

std::string disk_path() { return std::string(VORNALI_ASM_DIR) + "/../run/disks/df0.adf"; }

std::vector<u8> read_disk() {
  std::ifstream in(disk_path(), std::ios::binary);
  return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

u32 be_long(const std::vector<u8> &b, std::size_t at) {
  return (static_cast<u32>(b[at]) << 24) | (static_cast<u32>(b[at + 1]) << 16) | (static_cast<u32>(b[at + 2]) << 8) |
         b[at + 3];
}

// What a test sees of the machine at one frame end, taken before the frame's vertical
// blank is served.
struct snapshot {
  std::array<u16, 80> state{};  // the state block, 160 bytes
  std::vector<u16> plane_words[4];
  std::vector<u16> gradient;
  std::array<u16, 8> sprite_control{};  // POS and CTL of sprites 0, 2, 4 and 5
  u32 copper_pc_at_end = 0;
  s32 copper_state_at_end = -1;
  u16 dmacon = 0;
  u16 intena = 0;
  u32 cop1lc = 0;
  u16 picture_colour1 = 0;  // the value of the copper list's COLOR01 MOVE
  std::vector<u16> screen;  // the host screen: the frame drawn at the previous frame end

  u16 word(u32 offset) const { return state.at(offset / 2); }
  u32 plane_bits(unsigned plane) const {
    u32 n = 0;
    for (u16 w : plane_words[plane]) n += static_cast<u32>(__builtin_popcount(w));
    return n;
  }
  u16 pixel(int x, int row) const { return screen[static_cast<std::size_t>(row) * screen_columns + x]; }
  // Pixels of rows [first, end) showing the 12-bit colour.
  u32 pixels_of(u32 colour, int first, int end) const {
    const u16 host = static_cast<u16>(colour_table[colour & 0xFFF]);
    u32 n = 0;
    for (int row = first; row < end; row++)
      for (int x = 0; x < screen_columns; x++) n += pixel(x, row) == host;
    return n;
  }
};

u16 host_colour(u32 amiga) { return static_cast<u16>(colour_table[amiga & 0xFFF]); }

void save_picture(const snapshot &s, const std::string &name) {
  std::error_code ignored;
  std::filesystem::create_directories(display_test::pictures_dir(), ignored);
  const std::string path = display_test::pictures_dir() + "/" + name + ".png";
  EXPECT_TRUE(display_test::write_png(path, screen_columns, screen_rows, [&](int x, int y) {
    const pixel_rgb c = headless_pixel_rgb(s.pixel(x, y));
    return (static_cast<u32>(c.r) << 16) | (static_cast<u32>(c.g) << 8) | c.b;
  })) << "cannot write " << path;
}

snapshot take_snapshot() {
  snapshot s;
  for (u32 i = 0; i < s.state.size(); i++) s.state[i] = harness::chip_word(state_block + 2 * i);
  for (unsigned p = 0; p < 4; p++)
    for (u32 a = 0; a < plane_bytes; a += 2) s.plane_words[p].push_back(harness::chip_word(planes + p * plane_size + a));
  for (u32 k = 0; k < gradient_lines; k++) s.gradient.push_back(harness::chip_word(copper_gradient + 8 * k + 6));
  const u32 blocks[] = {0x000, 0x200, 0x400, 0x500};
  for (unsigned i = 0; i < 4; i++) {
    s.sprite_control[2 * i] = harness::chip_word(sprites + blocks[i]);
    s.sprite_control[2 * i + 1] = harness::chip_word(sprites + blocks[i] + 2);
  }
  s.copper_pc_at_end = copper_pc;
  s.copper_state_at_end = copper_state;
  s.dmacon = DMACON;
  s.intena = INTENA;
  s.cop1lc = COP1LC;
  s.picture_colour1 = harness::chip_word(copper_colours + 2);
  if (screen_pixels && screen_width >= screen_columns && screen_height >= screen_rows)
    for (int row = 0; row < screen_rows; row++)
      for (int x = 0; x < screen_columns; x++)
        s.screen.push_back(reinterpret_cast<const u16 *>(screen_pixels + static_cast<std::size_t>(row) * screen_pitch)[x]);
  return s;
}

// One scripted run: at every frame end the script may move the mouse, hold buttons, set
// the joystick, type keys, and take snapshots.
struct frame_input {
  int joystick = 0;  // JOY1DAT direction word
  int fire = 0;
};

struct script {
  virtual ~script() = default;
  virtual void at_frame(u32 frame, frame_input &input) = 0;
};

script *running_script;
u32 frames_ended;
frame_input held_input;

void scripted_ports(int port, int *direction, int *fire) {
  if (port == 0) {
    ++frames_ended;
    held_input = {};
    if (running_script) running_script->at_frame(frames_ended, held_input);
    *direction = held_input.joystick;
    *fire = held_input.fire;
  } else {
    *direction = 0;
    *fire = 0;
  }
}

class DemoDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = read_disk();
    ASSERT_EQ(disk.size(), 901120u) << "the demonstration disk is missing: " << disk_path();
    ASSERT_LT(disk_path().size(), sizeof disk_path_df0);
    alarm(600);  // a machine that never comes back ends the test program
  }
  void TearDown() override {
    alarm(0);
    joystick_port_sampler = saved_sampler;
    running_script = nullptr;
    for (int &b : mouse_button) b = 0;
    sound_block_hook = nullptr;
    sound_output_level = 0;
    close_host_video();
  }

  // The program's start-up without a Kickstart file, so the built-in boot ROM boots df0.
  void boot_demo_machine(bool sound) {
    static bool chips_set_up = false;
    set_default_settings();
    sound_output_level = 0;
    frameskip_setting = 0;
    frameskip_request = 0;
    cpu_speed = 0;
    apply_cpu_speed();
    std::snprintf(rom_path, sizeof rom_path, "/tmp/vornali-demo-disk-%d-no-kickstart.rom", static_cast<int>(getpid()));
    std::snprintf(disk_path_df0, sizeof disk_path_df0, "%s", disk_path().c_str());
    disk_path_df1[0] = 0;
    if (!rtarea) rtarea_alloc();
    keybuf_clear();
    romfile_forget();
    chip_ram_size = 0x100000;
    setup_memory();
    ASSERT_EQ(builtin_rom_active, 1);
    if (!chips_set_up) chipset_setup();
    chips_set_up = true;
    floppy_insert_at_start();
    ASSERT_FALSE(floppy_drive_empty(0));
    init_cpu();
    reset_headless_input();
    // The host screen as the start-up opens it after the menu: every frame is drawn.
    ASSERT_TRUE(start_sdl_video() && open_machine_display()) << "no host screen";
    if (sound) {
      // The channels' states outlast machine resets: start from idle, silent ones.
      for (unsigned n = 0; n < audio_channel_count; n++) {
        audio_voices[n] = audio_voice{};
        audio_voices[n].period = audio_no_period;
        audio_state[n] = audio_idle;
        audio_countdown[n] = 0;
        audio_output[n] = 0;
        audio_volume[n] = 0;
        audio_mod_mask[n] = 0;
      }
      sound_output_level = 2;
      retune_sound_for_throttle();
    }
  }

  harness::run_result run(script &s, u32 frames, bool sound = false) {
    boot_demo_machine(sound);
    if (HasFatalFailure()) return {};
    saved_sampler = joystick_port_sampler;
    joystick_port_sampler = scripted_ports;
    running_script = &s;
    frames_ended = 0;
    harness::run_result result = harness::run_frames(frames);
    joystick_port_sampler = saved_sampler;
    running_script = nullptr;
    return result;
  }

  // The main program's length from its header (the third long of the disk's third sector).
  u32 program_length() const { return be_long(disk, 0x408); }

  std::vector<u8> disk;
  void (*saved_sampler)(int, int *, int *) = nullptr;
};

// Takes snapshots at the given frame ends.
struct snapshots_at : script {
  std::vector<u32> frames;
  std::vector<snapshot> taken;
  u32 ready_frame = 0;  // first frame end at which the program had set the machine up
  explicit snapshots_at(std::vector<u32> f) : frames(std::move(f)) {}
  void at_frame(u32 frame, frame_input &) override {
    if (!ready_frame && harness::chip_long(state_block) == magic) ready_frame = frame;
    for (u32 f : frames)
      if (f == frame) taken.push_back(take_snapshot());
  }
};

TEST_F(DemoDisk, ImageHasACheckedBootBlockAndTheProgramAfterIt) {
  EXPECT_EQ(be_long(disk, 0), 0x444F5300u);  // "DOS\0"
  EXPECT_EQ(be_long(disk, 8), 880u);
  // The boot block checksum: the 256 longs of both boot sectors, added with the carry
  // folded back in, give all ones.
  u32 sum = 0;
  for (std::size_t at = 0; at < 1024; at += 4) {
    const u32 before = sum;
    sum += be_long(disk, at);
    if (sum < before) sum++;
  }
  EXPECT_EQ(sum, 0xFFFFFFFFu);
  // The main program from the third sector: its header holds "VRNL" and its length, which
  // the boot block reads first; it fits below the program's buffers.
  EXPECT_EQ(be_long(disk, 0x404), magic);
  const u32 length = program_length();
  EXPECT_GT(length, 1024u);
  EXPECT_LE(length, 0x10000u);
}

TEST_F(DemoDisk, BootsIntoTheProgramWhichDrivesEveryChipFrameAfterFrame) {
  snapshots_at s({80, 81, 120});
  const harness::run_result result = run(s, 120);
  ASSERT_FALSE(result.program_left);
  ASSERT_EQ(s.taken.size(), 3u);
  ASSERT_NE(s.ready_frame, 0u) << "the main program never set the machine up";
  EXPECT_LT(s.ready_frame, 50u);
  const snapshot &a = s.taken[0], &b = s.taken[1], &c = s.taken[2];

  // The boot block loaded the program from the disk's third sector.
  const u32 length = program_length();
  ASSERT_LE(length, 0x10000u);
  u32 differing = 0;
  for (u32 i = 0; i < length; i++)
    if (harness::chip_byte(program_address + i) != disk[0x400 + i]) differing++;
  EXPECT_EQ(differing, 0u);

  // The vertical blank runs the frame work once per frame, without a single restart.
  EXPECT_EQ(c.word(s_restarts), 0u);
  EXPECT_EQ((static_cast<u32>(c.word(s_frames)) << 16 | c.word(s_frames + 2)) -
                (static_cast<u32>(a.word(s_frames)) << 16 | a.word(s_frames + 2)),
            40u);

  // DMA for bitplanes, copper, blitter, sprites and all four audio channels; the vertical
  // blank and the keyboard's interrupt.
  EXPECT_EQ(c.dmacon & 0x03EF, 0x03EF);
  EXPECT_EQ(c.intena, 0x4028);

  // The copper ran the whole list to its end in the frame.
  EXPECT_EQ(c.cop1lc, copper_list);
  EXPECT_EQ(c.copper_state_at_end, copper_stopped);
  EXPECT_EQ(c.copper_pc_at_end, copper_list_end);
  for (u32 k = 0; k < gradient_lines; k++) {
    EXPECT_EQ(harness::chip_word(copper_gradient + 8 * k), ((42 + k) << 8) | 0x07) << "WAIT of gradient line " << k;
    EXPECT_EQ(harness::chip_word(copper_gradient + 8 * k + 4), 0x180u);
  }
  EXPECT_EQ(harness::chip_long(copper_list_end - 4), 0xFFFFFFFEu);
  // The gradient flows: its colours move on between frames.
  EXPECT_NE(a.gradient, c.gradient);

  // The picture: the weave and the name in planes 0 to 2, drawn once; the blitter's plane
  // holds balls and the square and changes every frame.
  EXPECT_GT(a.plane_bits(0), 10000u);
  EXPECT_GT(a.plane_bits(1), 10000u);
  EXPECT_GT(a.plane_bits(2), 3000u);
  EXPECT_EQ(a.plane_words[2], c.plane_words[2]);
  EXPECT_GT(a.plane_bits(3), 500u);
  EXPECT_NE(a.plane_words[3], b.plane_words[3]);
  EXPECT_NE(b.plane_words[3], c.plane_words[3]);
  EXPECT_GT(static_cast<u32>(c.word(s_blits)) << 16 | c.word(s_blits + 2), 100u);
  // The vertical blank's work: the sprites and the blitter's plane are ready before the
  // first picture line (44), and all of it takes well under a frame.
  EXPECT_LT(c.word(s_blitline), 44u);
  EXPECT_LT(c.word(s_workline), 200u);

  // The orbs move; the pointer and the ship stay where nothing moved them.
  EXPECT_NE(a.sprite_control[4], c.sprite_control[4]);
  EXPECT_NE(a.sprite_control[6], c.sprite_control[6]);
  EXPECT_EQ(a.sprite_control[0], c.sprite_control[0]);
  EXPECT_EQ(a.sprite_control[2], c.sprite_control[2]);

  // The tune goes on: one song row every six frames.
  const u32 rows = (c.word(s_row) - a.word(s_row)) & 127;
  EXPECT_GE(rows, 6u);
  EXPECT_LE(rows, 7u);

  // The frames as drawn: many colours, and a new picture every frame.
  ASSERT_EQ(a.screen.size(), static_cast<std::size_t>(screen_rows * screen_columns));
  save_picture(a, "demo_boot_080");
  save_picture(c, "demo_boot_120");
  EXPECT_GE(std::set<u16>(a.screen.begin(), a.screen.end()).size(), 16u);
  EXPECT_NE(a.screen, b.screen);
  // Below the picture the background shows, line by line the colour of the copper list's
  // gradient MOVE for that line (host row r is line 42 + r, gradient line r). The screen
  // taken at frame end 81 holds frame 80, drawn with the list as it was at frame end 80.
  for (int row = 204; row < 214; row++)
    for (int x = 0; x < screen_columns; x++)
      ASSERT_EQ(b.pixel(x, row), host_colour(a.gradient[static_cast<std::size_t>(row)])) << "row " << row << " x " << x;
  // The name in its colour, and the pointer (sprite 0, in front of everything) at picture
  // position 160, 100: host x 161, row 102, its outline in colour 17 and body in 18.
  EXPECT_GT(a.pixels_of(0xFC4, 38, 70), 1500u);
  EXPECT_EQ(a.pixel(161, 102), host_colour(0x111));
  EXPECT_EQ(a.pixel(161, 103), host_colour(0x111));
  EXPECT_EQ(a.pixel(162, 103), host_colour(0xFFF));
  EXPECT_EQ(a.pixel(163, 103), host_colour(0x111));
}

// The inputs one after the other, each with the frame from which its effect is checked.
struct input_script : script {
  std::vector<snapshot> taken;
  std::vector<u32> at;
  void snap(u32 frame) {
    taken.push_back(take_snapshot());
    at.push_back(frame);
  }
  void at_frame(u32 frame, frame_input &input) override {
    if (frame >= 60 && frame < 70) {  // the mouse 4 right and 3 down per frame
      mouse_count_x += 4;
      mouse_count_y += 3;
    }
    // JOY1DAT: right in bit 1, left in bit 9, right XOR down in bit 0, left XOR up in bit 8.
    if (frame >= 80 && frame < 90) input.joystick = 0x0003;   // right
    if (frame >= 90 && frame < 100) input.joystick = 0x0100;  // up
    mouse_button[0] = frame >= 110 && frame < 115;
    mouse_button[2] = frame >= 125 && frame < 128;
    if (frame >= 130 && frame < 140) input.fire = 1;
    if (frame == 145) {
      for (int key : {0x52, 0x03, 0x40}) {  // F3, 3, Space: each down and up
        keybuf_put(static_cast<u32>(key) * 2);
        keybuf_put(static_cast<u32>(key) * 2 + 1);
      }
    }
    if (frame == 175) {
      keybuf_put(0x45 * 2);  // Esc
      keybuf_put(0x45 * 2 + 1);
    }
    if (frame == 59 || frame == 75 || frame == 105 || frame == 120 || frame == 132 || frame == 170 || frame == 185)
      snap(frame);
  }
  const snapshot &at_frame_end(u32 frame) const {
    for (std::size_t i = 0; i < at.size(); i++)
      if (at[i] == frame) return taken[i];
    return taken.front();
  }
};

TEST_F(DemoDisk, ReactsToTheMouseTheJoystickAndTheKeyboard) {
  input_script s;
  run(s, 186);
  ASSERT_EQ(s.taken.size(), 7u);
  const snapshot &start = s.at_frame_end(59);
  EXPECT_EQ(start.word(s_mousex), 160u);
  EXPECT_EQ(start.word(s_mousey), 100u);
  EXPECT_EQ(start.word(s_shipx), 152u);
  EXPECT_EQ(start.word(s_shipy), 160u);
  EXPECT_EQ(start.word(s_lastkey), 0xFFFFu);

  // The pointer follows the mouse's counts, and sprite 0 is placed there: HSTART 328,
  // VSTART 174, 13 lines high.
  const snapshot &moved = s.at_frame_end(75);
  EXPECT_EQ(moved.word(s_mousex), 200u);
  EXPECT_EQ(moved.word(s_mousey), 130u);
  EXPECT_EQ(moved.sprite_control[0], 0xAEA4);
  EXPECT_EQ(moved.sprite_control[1], 0xBB00);
  EXPECT_EQ(moved.pixel(201, 132), host_colour(0x111));
  EXPECT_EQ(moved.pixel(202, 133), host_colour(0xFFF));

  // Ten frames right, ten frames up: two pixels a frame; sprite 2 follows.
  const snapshot &steered = s.at_frame_end(105);
  EXPECT_EQ(steered.word(s_shipx), 172u);
  EXPECT_EQ(steered.word(s_shipy), 140u);
  EXPECT_EQ(steered.sprite_control[2], ((140 + 44) << 8) | ((172 + 128) >> 1));

  // One press of the left button: the next picture colours, in the copper list too.
  const snapshot &coloured = s.at_frame_end(120);
  EXPECT_EQ(coloured.word(s_picpal), 1u);
  EXPECT_EQ(harness::chip_word(copper_colours), 0x182u);
  EXPECT_EQ(start.picture_colour1, 0x124u);
  EXPECT_EQ(coloured.picture_colour1, 0x412u);
  EXPECT_GT(coloured.pixels_of(0xFF6, 38, 70), 1500u);  // the name in the new colours
  EXPECT_EQ(coloured.pixels_of(0xFC4, 38, 70), 0u);
  save_picture(coloured, "demo_inputs_120");
  EXPECT_EQ(s.at_frame_end(132).word(s_orbpal), 1u);  // the right button's orb colours

  // Fire held: the zap plays and the button shows as held.
  const snapshot &firing = s.at_frame_end(132);
  EXPECT_NE(firing.word(s_buttons) & 4, 0u);
  EXPECT_GE(firing.word(s_sfx), 1u);
  EXPECT_LE(firing.word(s_sfx), 16u);

  // F3, 3 and Space, each pressed and released: gradient 2 (its first colour in the
  // table), three balls, the tune off; the status line shows the last code, C0.
  const snapshot &typed = s.at_frame_end(170);
  EXPECT_EQ(typed.word(s_keys + 2), 6u);
  EXPECT_EQ(typed.word(s_lastkey), 0xC0u);
  EXPECT_EQ(typed.word(s_grad), 2u);
  EXPECT_EQ(typed.word(s_balls), 3u);
  EXPECT_EQ(typed.word(s_music), 0u);
  EXPECT_EQ(typed.word(s_keyhead), typed.word(s_keytail));
  const u8 glyph_c[7] = {0x78, 0xCC, 0xC0, 0xC0, 0xC0, 0xCC, 0x78};
  const u8 glyph_0[7] = {0x78, 0xCC, 0xDC, 0xFC, 0xEC, 0xCC, 0x78};
  for (u32 row = 0; row < 7; row++) {
    const u32 line = planes + (189 + row) * 40;
    EXPECT_EQ(typed.plane_words[0][(line - planes + 5) / 2] & 0xFF, glyph_c[row]) << "row " << row;
    EXPECT_EQ(typed.plane_words[0][(line - planes + 6) / 2] >> 8, glyph_0[row]) << "row " << row;
  }
  // Three balls cut into plane 3 (each a disc of 30 pixels across, about 700 pixels).
  EXPECT_GT(typed.plane_bits(3), 3 * 600u);
  save_picture(typed, "demo_inputs_170");

  // Esc puts the positions and settings back.
  const snapshot &reset = s.at_frame_end(185);
  EXPECT_EQ(reset.word(s_mousex), 160u);
  EXPECT_EQ(reset.word(s_shipx), 152u);
  EXPECT_EQ(reset.word(s_balls), 2u);
  EXPECT_EQ(reset.word(s_grad), 0u);
  EXPECT_EQ(harness::chip_word(gradient_table), 0x013u);
  EXPECT_EQ(reset.word(s_restarts), 0u);
}

// Every output sample the mixer hands over, with the frame ends passed when its block
// was full.
std::vector<std::pair<u32, s16>> heard;
void hear(const u8 *block, u32 bytes) {
  for (u32 i = 0; i + 1 < bytes; i += 2)
    heard.emplace_back(frames_ended, static_cast<s16>(static_cast<u16>(block[i] | (block[i + 1] << 8))));
}

struct sound_script : script {
  audio_voice voices[audio_channel_count];
  u32 states[audio_channel_count] = {};
  void at_frame(u32 frame, frame_input &input) override {
    if (frame == 60)
      for (unsigned n = 0; n < audio_channel_count; n++) {
        voices[n] = audio_voices[n];
        states[n] = audio_state[n];
      }
    if (frame == 100) {  // Space: the tune off
      keybuf_put(0x40 * 2);
      keybuf_put(0x40 * 2 + 1);
    }
    input.fire = frame >= 140 && frame < 142;  // one zap
  }
};

struct sound_summary {
  u32 samples = 0, non_zero = 0, sign_changes = 0;
  s32 peak = 0;
  std::set<s16> values;
};

sound_summary sound_between(u32 first_frame, u32 end_frame) {
  sound_summary r;
  s16 last = 0;
  for (const auto &[frame, v] : heard) {
    if (frame < first_frame || frame >= end_frame) continue;
    r.samples++;
    r.non_zero += v != 0;
    r.peak = std::max(r.peak, std::abs(static_cast<s32>(v)));
    if ((v > 0 && last < 0) || (v < 0 && last > 0)) r.sign_changes++;
    if (v) last = v;
    r.values.insert(v);
  }
  return r;
}

TEST_F(DemoDisk, PlaysItsTuneUntilSpaceAndTheZapOnFire) {
  heard.clear();
  sound_script s;
  sound_block_hook = hear;
  const harness::run_result result = run(s, 180, true);
  sound_block_hook = nullptr;
  ASSERT_EQ(result.frames, 180u);
  EXPECT_EQ(state_word(s_music), 0u);

  // Each channel loops its wave by DMA: square, pulse, triangle, noise; the periods are
  // those of the program's note table (or a drum's), in colour clocks times 512.
  const u32 starts[4] = {0x2A000, 0x2A040, 0x2A020, 0x2A100};
  const u16 lengths[4] = {16, 8, 16, 512};
  for (unsigned n = 0; n < audio_channel_count; n++) {
    EXPECT_EQ(s.voices[n].start, starts[n]) << "channel " << n;
    EXPECT_EQ(s.voices[n].length, lengths[n]) << "channel " << n;
    EXPECT_EQ(s.voices[n].dma_on, 1u) << "channel " << n;
    EXPECT_NE(s.states[n], static_cast<u32>(audio_idle)) << "channel " << n;
    const u32 period = s.voices[n].period >> 9;
    EXPECT_GE(period, 114u) << "channel " << n;
    EXPECT_LE(period, 1695u) << "channel " << n;
  }

  // The tune: four channels of waves at changing pitches and volumes, at 882 samples a
  // frame; never beyond four channels of full-scale bytes at volume 64.
  const sound_summary tune = sound_between(40, 100);
  EXPECT_GT(tune.samples, 59u * 882 - 1024);
  EXPECT_GT(tune.non_zero, tune.samples * 9 / 10);
  EXPECT_GT(tune.peak, 3000);
  EXPECT_LE(tune.peak, 4 * 128 * 64);
  EXPECT_GT(tune.values.size(), 100u);
  EXPECT_GT(tune.sign_changes, 300u);  // the bass alone, A2 to G3, crosses 130 to 400 times a second

  // Space switched it off: every channel at volume 0.
  const sound_summary quiet = sound_between(106, 140);
  EXPECT_GT(quiet.samples, 30u * 882);
  EXPECT_EQ(quiet.non_zero, 0u);

  // Fire: the zap on channel 2 for 16 frames, then silence again.
  const sound_summary zap = sound_between(142, 157);
  EXPECT_GT(zap.non_zero, 5u * 882);
  EXPECT_EQ(sound_between(161, 180).non_zero, 0u);
}

// Wild input for many frames: big mouse jumps, buttons, every joystick word, bursts of
// random keys. The program keeps its state inside its ranges and never restarts.
struct random_input : script {
  u32 seed = 12345;
  u32 next() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  }
  void at_frame(u32, frame_input &input) override {
    mouse_count_x += static_cast<int>(next() % 601) - 300;
    mouse_count_y += static_cast<int>(next() % 601) - 300;
    mouse_button[0] = (next() & 7) == 0;
    mouse_button[2] = (next() & 7) == 0;
    input.joystick = static_cast<int>(next() & 0x0303);
    input.fire = (next() & 3) == 0;
    if ((next() & 15) == 0)
      for (u32 k = next() % 4; k > 0; k--) keybuf_put(next() & 0xFF);
  }
};

TEST_F(DemoDisk, StaysSaneUnderWildInputOverManyFrames) {
  random_input s;
  const harness::run_result result = run(s, 3000);
  ASSERT_FALSE(result.program_left);
  EXPECT_EQ(harness::chip_long(state_block), magic);
  EXPECT_EQ(state_word(s_restarts), 0u);
  EXPECT_GT(state_long(s_frames), 2950u);
  EXPECT_LE(state_word(s_mousex), 319u);
  EXPECT_LE(state_word(s_mousey), 199u);
  EXPECT_LE(state_word(s_shipx), 304u);
  EXPECT_LE(state_word(s_shipy), 187u);
  EXPECT_LE(state_word(s_grad), 9u);
  EXPECT_LE(state_word(s_picpal), 3u);
  EXPECT_GE(state_word(s_balls), 1u);
  EXPECT_LE(state_word(s_balls), 4u);
  EXPECT_LE(state_word(s_row), 127u);
  EXPECT_LE(state_word(s_keyhead), 15u);
  EXPECT_LE(state_word(s_keytail), 15u);
  EXPECT_GT(state_long(s_keys), 0u);
  for (u32 i = 0; i < 4; i++) {
    EXPECT_LE(state_word(s_ball + 8 * i), 288u);
    EXPECT_LE(state_word(s_ball + 8 * i + 2), 168u);
  }
  // The copper list and the picture are still whole.
  EXPECT_EQ(COP1LC, copper_list);
  EXPECT_EQ(harness::chip_long(copper_list_end - 4), 0xFFFFFFFEu);
  for (u32 k = 0; k < gradient_lines; k++)
    EXPECT_EQ(harness::chip_word(copper_gradient + 8 * k), ((42 + k) << 8) | 0x07) << "WAIT of gradient line " << k;
  // The processor is in the program's idle loop or its interrupt handlers, never lost.
  const u32 pc = harness::program_counter();
  EXPECT_TRUE(pc >= program_address && pc < program_address + program_length()) << std::hex << pc;
}

}  // namespace
