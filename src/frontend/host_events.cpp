#include "frontend/host_events.h"

#include <SDL.h>
#include <signal.h>

#include <array>
#include <csignal>

#include "core/machine.h"
#include "frontend/host_notice.h"
#include "frontend/pad_controls.h"
#include "frontend/pad_input.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"

int mouse_count_x;
int mouse_count_y;
int mouse_button[3];
int amiga_key_held[256];

namespace {

// A quit asked by a signal or seen as SDL's quit event. Both stay set for the rest of the
// run, so that no loop that drains or reads events can lose them.
volatile std::sig_atomic_t quit_signal_seen;
int quit_event_seen;

void on_quit_signal(int) { quit_signal_seen = 1; }

constexpr int key_symbol_count = 512;

struct key_pair {
  int symbol;
  int code;
};

// SDL key symbol to Amiga raw key code. Keypad equals, Num Lock, Scroll Lock and F11 to F15
// have no Amiga key.
constexpr key_pair key_pairs[] = {
    {SDLK_BACKSPACE, 0x41}, {SDLK_TAB, 0x42},       {SDLK_RETURN, 0x44},     {SDLK_ESCAPE, 0x45},
    {SDLK_SPACE, 0x40},     {SDLK_DELETE, 0x46},    {SDLK_QUOTE, 0x00},      {SDLK_BACKQUOTE, 0x2A},
    {SDLK_COMMA, 0x38},     {SDLK_MINUS, 0x0B},     {SDLK_PERIOD, 0x39},     {SDLK_SLASH, 0x3A},
    {SDLK_SEMICOLON, 0x29}, {SDLK_EQUALS, 0x0C},    {SDLK_LEFTBRACKET, 0x1A}, {SDLK_BACKSLASH, 0x0D},
    {SDLK_RIGHTBRACKET, 0x1B},
    {SDLK_0, 0x0A},         {SDLK_1, 0x01},         {SDLK_2, 0x02},          {SDLK_3, 0x03},
    {SDLK_4, 0x04},         {SDLK_5, 0x05},         {SDLK_6, 0x06},          {SDLK_7, 0x07},
    {SDLK_8, 0x08},         {SDLK_9, 0x09},
    {SDLK_a, 0x20}, {SDLK_b, 0x35}, {SDLK_c, 0x33}, {SDLK_d, 0x22}, {SDLK_e, 0x12}, {SDLK_f, 0x23},
    {SDLK_g, 0x24}, {SDLK_h, 0x25}, {SDLK_i, 0x17}, {SDLK_j, 0x26}, {SDLK_k, 0x27}, {SDLK_l, 0x28},
    {SDLK_m, 0x37}, {SDLK_n, 0x36}, {SDLK_o, 0x18}, {SDLK_p, 0x19}, {SDLK_q, 0x10}, {SDLK_r, 0x13},
    {SDLK_s, 0x21}, {SDLK_t, 0x14}, {SDLK_u, 0x16}, {SDLK_v, 0x34}, {SDLK_w, 0x11}, {SDLK_x, 0x32},
    {SDLK_y, 0x15}, {SDLK_z, 0x31},
    {SDLK_KP0, 0x0F}, {SDLK_KP1, 0x1D}, {SDLK_KP2, 0x1E}, {SDLK_KP3, 0x1F}, {SDLK_KP4, 0x2D},
    {SDLK_KP5, 0x2E}, {SDLK_KP6, 0x2F}, {SDLK_KP7, 0x3D}, {SDLK_KP8, 0x3E}, {SDLK_KP9, 0x3F},
    {SDLK_KP_PERIOD, 0x3C}, {SDLK_KP_DIVIDE, 0x5C}, {SDLK_KP_MULTIPLY, 0x5D},
    {SDLK_KP_MINUS, 0x4A},  {SDLK_KP_PLUS, 0x5E},   {SDLK_KP_ENTER, 0x43},
    {SDLK_UP, 0x4C},        {SDLK_DOWN, 0x4D},      {SDLK_RIGHT, 0x4E},      {SDLK_LEFT, 0x4F},
    {SDLK_INSERT, 0x5F},    {SDLK_HOME, 0x5A},      {SDLK_END, 0x5B},        {SDLK_PAGEUP, 0x67},
    {SDLK_PAGEDOWN, 0x66},
    {SDLK_F1, 0x50}, {SDLK_F2, 0x51}, {SDLK_F3, 0x52}, {SDLK_F4, 0x53}, {SDLK_F5, 0x54},
    {SDLK_F6, 0x55}, {SDLK_F7, 0x56}, {SDLK_F8, 0x57}, {SDLK_F9, 0x58}, {SDLK_F10, 0x59},
    {SDLK_CAPSLOCK, 0x62},  {SDLK_RSHIFT, 0x61},    {SDLK_LSHIFT, 0x60},
    {SDLK_RCTRL, 0x63},     {SDLK_LCTRL, 0x63},
    {SDLK_RALT, 0x65},      {SDLK_LALT, 0x64},      {SDLK_RMETA, 0x67},      {SDLK_LMETA, 0x66},
};

constexpr std::array<int, key_symbol_count> build_key_table() {
  std::array<int, key_symbol_count> table{};
  for (int &entry : table) entry = -1;
  for (const key_pair &pair : key_pairs) table[static_cast<std::size_t>(pair.symbol)] = pair.code;
  return table;
}

constexpr std::array<int, key_symbol_count> key_table = build_key_table();

// Keys the event loop ignores: Page Up (which the pad logic still types as Right Amiga
// through the table) and F11, F12.
inline bool ignored_key_symbol(int symbol) { return symbol == SDLK_PAGEUP || symbol == SDLK_F11 || symbol == SDLK_F12; }

// Pad buttons that stand in for mouse buttons when they arrive as events.
constexpr int pad_button_circle = 1;
constexpr int pad_button_cross = 2;

void key_down(const SDL_keysym &key) {
  if (ignored_key_symbol(key.sym)) return;
  const int code = sdl_key_to_amiga_code(&key);
  if (code < 0) return;
  if (amiga_key_held[code]) return;
  amiga_key_held[code] = 1;
  keybuf_put(code * 2);
}

void key_up(const SDL_keysym &key) {
  if (ignored_key_symbol(key.sym)) return;
  const int code = sdl_key_to_amiga_code(&key);
  if (code < 0) return;
  amiga_key_held[code] = 0;
  keybuf_put(code * 2 + 1);
}

}  // namespace

int sdl_key_to_amiga_code(const SDL_keysym *key) {
  if (!key) return -1;
  const int symbol = static_cast<int>(key->sym);
  if (symbol < 0 || symbol >= key_symbol_count) return -1;
  return key_table[static_cast<std::size_t>(symbol)];
}

void handle_host_event(const SDL_Event *event) {
  switch (event->type) {
    case SDL_KEYDOWN:
      key_down(event->key.keysym);
      break;
    case SDL_KEYUP:
      key_up(event->key.keysym);
      break;
    case SDL_MOUSEMOTION:
      mouse_count_x = add_wrapping(mouse_count_x, 2 * static_cast<int>(event->motion.xrel));
      mouse_count_y = add_wrapping(mouse_count_y, 2 * static_cast<int>(event->motion.yrel));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Buttons 1 to 3 are left, middle and right; the wheel's 4 and 5 land on left and middle.
      mouse_button[(static_cast<unsigned>(event->button.button) + 2) % 3] = event->type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      const int held = event->type == SDL_JOYBUTTONDOWN ? 1 : 0;
      if (event->jbutton.button == pad_button_cross) mouse_button[0] = held;
      if (event->jbutton.button == pad_button_circle) mouse_button[2] = held;
      break;
    }
    case SDL_QUIT:
      // The program is about to be left: what the disks hold is saved first.
      note_host_quit();
      floppy_save_all_changes();
      request_quit();
      break;
    default:
      break;
  }
}

// Events come through the pad's translation, so that the desktop stand-in's keys arrive as
// pad-button events and are not typed into the machine.
void poll_host_events() {
  SDL_Event event;
  while (pad_poll_event(&event)) {
    // A press takes a notice on the screen away.
    if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_KEYDOWN) clear_host_notice();
    handle_host_event(&event);
  }
}

void poll_host_input() {
  apply_pad_controls();
  pad_standin_frame();
  poll_host_events();
  // A quit that came while events were drained, or by a signal, is taken now.
  if (host_quit_requested() && run_request != -1 && run_request != 1) {
    floppy_save_all_changes();
    request_quit();
  }
  show_save_failures();
}

// The discarded events still pass the pad's translation, so that the stand-in's buttons
// are not left held by a release that was thrown away; a quit among them is kept.
void discard_host_events() {
  SDL_Event event;
  while (pad_poll_event(&event)) {
  }
  keybuf_clear();
}

void drain_host_events() {
  SDL_Delay(150);
  SDL_Event event;
  while (pad_poll_event(&event)) SDL_Delay(10);
  keybuf_clear();
}

void install_quit_signals() {
  struct sigaction action = {};
  action.sa_handler = on_quit_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void note_host_quit() { quit_event_seen = 1; }

int host_quit_requested() { return quit_signal_seen || quit_event_seen; }

void reset_host_quit() {
  quit_signal_seen = 0;
  quit_event_seen = 0;
}

void reset_host_input() {
  // The desktop pad stand-in's keys are held keys too.
  pad_standin_reset();
  mouse_count_x = 0;
  mouse_count_y = 0;
  for (int &held : mouse_button) held = 0;
  for (int &held : amiga_key_held) held = 0;
}
