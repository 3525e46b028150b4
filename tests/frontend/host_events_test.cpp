// Host events: the SDL key table and the per-frame event handling, fed with synthetic SDL
// events (the dummy video driver gives SDL an event queue without a window).
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/machine.h"
#include "frontend/host_events.h"
#include "host/host_system.h"
#include "keybuf/keybuf.h"
#include "platform/platform.h"

namespace {

// The suite brings SDL's video up once and every test uses the same event queue, key ring and
// input state, so SetUp has to put them back. A test pushes events with the helpers, runs
// poll_host_input to handle them, then reads the ring, the held-key and mouse arrays and
// run_request.
class HostEvents : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    SDL_Event discard;
    // Events left by SDL's start or by an earlier test would otherwise be handled by this test's
    // first poll and add to its results.
    while (SDL_PollEvent(&discard)) {
    }
    keybuf_reset();
    reset_host_input();
    // A quit request is remembered outside the event queue, so emptying the queue does not clear
    // it.
    reset_host_quit();
    run_request = 0;
  }
  void TearDown() override { reset_host_quit(); }

  // The event is zeroed first so that fields the test does not set have a known value. A failed
  // ASSERT_EQ here returns from this helper only; the calling test goes on.
  static void push_key(Uint8 type, int symbol) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(symbol);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }
  static void key_down(int symbol) { push_key(SDL_KEYDOWN, symbol); }
  static void key_up(int symbol) { push_key(SDL_KEYUP, symbol); }

  static void push_mouse_button(Uint8 type, int button) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }

  // Only the pad number and the button are set; the event type alone tells a press from a release.
  static void push_pad_button(Uint8 type, int button) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = type;
    event.jbutton.which = 0;
    event.jbutton.button = static_cast<Uint8>(button);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
  }

  // Reading takes the events out, so a second call returns only what came in after the first.
  static std::vector<u32> ring_contents() {
    std::vector<u32> events;
    while (keybuf_has_key()) events.push_back(keybuf_take());
    return events;
  }
};

// Only the symbol is filled in, with scancode, modifiers and unicode left at zero, so the code has
// to come from the symbol alone.
int code_of(int symbol) {
  SDL_keysym key;
  std::memset(&key, 0, sizeof key);
  key.sym = static_cast<SDLKey>(symbol);
  return sdl_key_to_amiga_code(&key);
}

// The Amiga keyboard's rows, left to right, give the raw codes of the letter keys.
struct key_row {
  // Each character serves directly as the SDL symbol, since SDL's letter symbols are their
  // lower-case ASCII values; the terminating zero ends the row.
  const char *keys;
  int first_code;
};
const key_row letter_rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x20}, {"zxcvbnm", 0x31}};

struct symbol_run {
  // Both ends belong to the run: F1 to F10 starts at 0x50 and so ends at 0x59.
  int first_symbol;
  int last_symbol;
  int first_code;
};
// Runs of consecutive symbols with consecutive codes.
const symbol_run symbol_runs[] = {
    {SDLK_1, SDLK_9, 0x01},   {SDLK_KP1, SDLK_KP3, 0x1D}, {SDLK_KP4, SDLK_KP6, 0x2D},
    {SDLK_KP7, SDLK_KP9, 0x3D}, {SDLK_F1, SDLK_F10, 0x50}, {SDLK_UP, SDLK_LEFT, 0x4C},
};

struct single_key {
  int symbol;
  int code;
};
// Codes need not be unique: both Ctrl keys give 0x63, and Page Up shares 0x67 with right Meta. The
// quote key's code is 0x00, so zero is a valid code and cannot mean "no key".
const single_key single_keys[] = {
    {SDLK_BACKSPACE, 0x41}, {SDLK_TAB, 0x42},        {SDLK_RETURN, 0x44},     {SDLK_ESCAPE, 0x45},
    {SDLK_SPACE, 0x40},     {SDLK_DELETE, 0x46},     {SDLK_QUOTE, 0x00},      {SDLK_BACKQUOTE, 0x2A},
    {SDLK_COMMA, 0x38},     {SDLK_MINUS, 0x0B},      {SDLK_PERIOD, 0x39},     {SDLK_SLASH, 0x3A},
    {SDLK_SEMICOLON, 0x29}, {SDLK_EQUALS, 0x0C},     {SDLK_LEFTBRACKET, 0x1A}, {SDLK_BACKSLASH, 0x0D},
    {SDLK_RIGHTBRACKET, 0x1B}, {SDLK_0, 0x0A},       {SDLK_KP0, 0x0F},        {SDLK_KP_PERIOD, 0x3C},
    {SDLK_KP_DIVIDE, 0x5C}, {SDLK_KP_MULTIPLY, 0x5D}, {SDLK_KP_MINUS, 0x4A},  {SDLK_KP_PLUS, 0x5E},
    {SDLK_KP_ENTER, 0x43},  {SDLK_INSERT, 0x5F},     {SDLK_HOME, 0x5A},       {SDLK_END, 0x5B},
    {SDLK_PAGEUP, 0x67},    {SDLK_PAGEDOWN, 0x66},   {SDLK_CAPSLOCK, 0x62},   {SDLK_RSHIFT, 0x61},
    {SDLK_LSHIFT, 0x60},    {SDLK_RCTRL, 0x63},      {SDLK_LCTRL, 0x63},      {SDLK_RALT, 0x65},
    {SDLK_LALT, 0x64},      {SDLK_RMETA, 0x67},      {SDLK_LMETA, 0x66},
};

// SDLK_LAST and 400 lie beyond the real symbols, so they check that the lookup refuses values past
// its range as well as keys it has no code for.
const int unmapped_symbols[] = {SDLK_UNKNOWN, SDLK_KP_EQUALS, SDLK_NUMLOCK, SDLK_SCROLLOCK, SDLK_F11, SDLK_F12,
                                SDLK_F13,     SDLK_F15,       SDLK_PAUSE,   SDLK_z + 1,     SDLK_EXCLAIM,
                                SDLK_WORLD_0, SDLK_LAST,      400};

}  // namespace

TEST(KeyTable, LettersFollowTheAmigaKeyboardRows) {
  for (const key_row &row : letter_rows)
    for (int i = 0; row.keys[i]; i++) EXPECT_EQ(code_of(row.keys[i]), row.first_code + i) << row.keys[i];
}

TEST(KeyTable, RunsOfConsecutiveKeys) {
  for (const symbol_run &run : symbol_runs)
    for (int s = run.first_symbol; s <= run.last_symbol; s++)
      EXPECT_EQ(code_of(s), run.first_code + (s - run.first_symbol)) << "symbol " << s;
}

TEST(KeyTable, SingleKeys) {
  for (const single_key &key : single_keys) EXPECT_EQ(code_of(key.symbol), key.code) << "symbol " << key.symbol;
}

TEST(KeyTable, KeysWithoutAnAmigaCode) {
  for (int symbol : unmapped_symbols) EXPECT_EQ(code_of(symbol), -1) << "symbol " << symbol;
  EXPECT_EQ(sdl_key_to_amiga_code(nullptr), -1);
}

TEST(KeyTable, NinetySevenSymbolsHaveACode) {
  int mapped = 0;
  for (int s = 0; s < SDLK_LAST; s++)
    if (code_of(s) >= 0) mapped++;
  // The tables above add up to this: 26 letters, 32 keys in runs (9 + 3 + 3 + 3 + 10 + 4) and 39
  // single keys. A mapping added to the key table without a test entry changes the count and fails
  // here.
  EXPECT_EQ(mapped, 97);
}

TEST_F(HostEvents, KeyDownAndUpReachTheRing) {
  key_down(SDLK_ESCAPE);
  key_up(SDLK_ESCAPE);
  poll_host_input();
  // A ring event is the key code shifted left by one, with bit 0 set on release: 0x45 gives 0x8A
  // down and 0x8B up.
  EXPECT_EQ(ring_contents(), (std::vector<u32>{0x8A, 0x8B}));
  EXPECT_EQ(amiga_key_held[0x45], 0);
}

TEST_F(HostEvents, HeldKeyIsPressedOnce) {
  key_down(SDLK_a);
  key_down(SDLK_a);
  poll_host_input();
  EXPECT_EQ(amiga_key_held[0x20], 1);
  // The repeat is dropped across polls too, because the held state outlives a single poll; one
  // 0x40 (0x20 shifted left) is all that reaches the ring.
  key_down(SDLK_a);
  poll_host_input();
  EXPECT_EQ(ring_contents(), (std::vector<u32>{0x40}));
}

TEST_F(HostEvents, ReleaseOfAKeyNeverPressedStillGoesOut) {
  key_up(SDLK_z);
  poll_host_input();
  // Releases are not filtered by the held state as repeated presses are: 0x31 shifted left, plus
  // the release bit, is 0x63.
  EXPECT_EQ(ring_contents(), (std::vector<u32>{0x63}));
}

TEST_F(HostEvents, BothCtrlKeysShareOneAmigaKey) {
  key_down(SDLK_LCTRL);
  key_down(SDLK_RCTRL);
  poll_host_input();
  EXPECT_EQ(amiga_key_held[0x63], 1);
  // Releasing either Ctrl frees the shared key, even though the left one has had no release event.
  // The second press counted as a repeat, so the ring holds one press and one release.
  key_up(SDLK_RCTRL);
  poll_host_input();
  EXPECT_EQ(amiga_key_held[0x63], 0);
  EXPECT_EQ(ring_contents(), (std::vector<u32>{0xC6, 0xC7}));
}

TEST_F(HostEvents, PageUpAndF11F12AreIgnoredByTheEventLoop) {
  // Page Up does have a code in the key table, 0x67, so it is the event loop that leaves it out;
  // the other three have no code at all.
  for (int symbol : {SDLK_PAGEUP, SDLK_F11, SDLK_F12, SDLK_KP_EQUALS}) {
    key_down(symbol);
    key_up(symbol);
  }
  poll_host_input();
  EXPECT_TRUE(ring_contents().empty());
  EXPECT_EQ(amiga_key_held[0x67], 0);
}

TEST_F(HostEvents, MouseMotionCountsTwicePerPixel) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_MOUSEMOTION;
  event.motion.xrel = 3;
  event.motion.yrel = -2;
  ASSERT_EQ(SDL_PushEvent(&event), 0);
  poll_host_input();
  EXPECT_EQ(mouse_count_x, 6);
  EXPECT_EQ(mouse_count_y, -4);
}

TEST_F(HostEvents, MouseButtonsAndWheel) {
  // Buttons 4 and 5, SDL's wheel up and down, act on the same entries as buttons 1 and 2.
  const struct {
    int button;
    int entry;
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}};
  for (const auto &c : cases) {
    reset_host_input();
    push_mouse_button(SDL_MOUSEBUTTONDOWN, c.button);
    poll_host_input();
    // All three entries are checked, so a press that also set a neighbouring button would fail.
    for (int e = 0; e < 3; e++) EXPECT_EQ(mouse_button[e], e == c.entry ? 1 : 0) << "button " << c.button;
    push_mouse_button(SDL_MOUSEBUTTONUP, c.button);
    poll_host_input();
    EXPECT_EQ(mouse_button[c.entry], 0);
  }
}

TEST_F(HostEvents, PadCrossAndCircleEventsAreTheMouseButtons) {
  push_pad_button(SDL_JOYBUTTONDOWN, 2);
  push_pad_button(SDL_JOYBUTTONDOWN, 1);
  push_pad_button(SDL_JOYBUTTONDOWN, 0);  // Triangle: not a mouse button
  poll_host_input();
  EXPECT_EQ(mouse_button[0], 1);
  EXPECT_EQ(mouse_button[1], 0);
  EXPECT_EQ(mouse_button[2], 1);
  push_pad_button(SDL_JOYBUTTONUP, 2);
  poll_host_input();
  EXPECT_EQ(mouse_button[0], 0);
  EXPECT_EQ(mouse_button[2], 1);
}

// A quit that the drain after a menu (or the run loop's start) takes off the queue is not
// lost: the next frame's poll asks the machine to stop.
TEST_F(HostEvents, AQuitAmongDrainedEventsStillStopsTheMachine) {
  for (void (*drain)() : {drain_host_events, discard_host_events}) {
    // Clears the quit remembered in the first pass, which would otherwise let the second drain
    // function pass without keeping its own.
    reset_host_quit();
    run_request = 0;
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    drain();
    EXPECT_EQ(run_request, 0);
    poll_host_input();
    EXPECT_EQ(run_request, -1);
  }
}

TEST_F(HostEvents, QuitEventAsksTheMachineToStop) {
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&event), 0);
  poll_host_input();
  EXPECT_EQ(run_request, -1);
}

TEST_F(HostEvents, FullRingDropsTheEventButTheKeyIsHeld) {
  // 255 events fill the ring. The press of B must leave that count unchanged while still marking
  // code 0x35 as held.
  for (int i = 0; i < 255; i++) keybuf_put(0);
  key_down(SDLK_b);
  poll_host_input();
  EXPECT_EQ(amiga_key_held[0x35], 1);
  EXPECT_EQ(ring_contents().size(), 255u);
}

TEST_F(HostEvents, DrainDiscardsEventsAndEmptiesTheRing) {
  key_down(SDLK_c);
  poll_host_input();
  key_down(SDLK_d);
  // This release is thrown away by the drain before it is handled, which is why C still reads as
  // held afterwards.
  key_up(SDLK_c);
  drain_host_events();
  EXPECT_EQ(keybuf_has_key(), 0);
  EXPECT_EQ(amiga_key_held[0x33], 1) << "held keys are left as they were";
  poll_host_input();
  EXPECT_EQ(keybuf_has_key(), 0) << "the queued events are gone";
  EXPECT_EQ(amiga_key_held[0x22], 0);
}

namespace {

// SIGINT, SIGTERM and SIGHUP, once the program's handlers are in (after SDL's video, which
// puts its own on two of them), ask the quit and never end the program at once: it leaves
// in order. With the watcher thread running, as in the program.
void signal_then_look_for_the_quit(int signal_number) {
  // Runs in the death test's child process and leaves through _exit, with a separate status for
  // each early failure. The wait for the watcher's callback id is bounded at 1000 sleeps of 2 ms,
  // about two seconds, after which the test goes on regardless.
  start_exit_watch_thread();
  for (int i = 0; i < 1000 && platform_exit_callback_id() < 0; i++) usleep(2000);
  host_system_start();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) _exit(6);
  install_quit_signals();
  // A quit already pending here would make the final check succeed without the signal having done
  // anything.
  if (host_quit_requested()) _exit(5);
  // raise returns only after the handler has run in this thread, so the request can be checked at
  // once. If the default action were still in place, the process would die by the signal and never
  // reach status 42.
  raise(signal_number);
  _exit(host_quit_requested() ? 42 : 7);  // not 0: the HOME exit's status
}

TEST(HostEventsDeathTest, HostSignalsAskTheQuit) {
  // In this style the child starts the test program afresh instead of continuing from a bare fork,
  // so it does not inherit SDL state or threads from tests that ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
    EXPECT_EXIT(signal_then_look_for_the_quit(signal_number), ::testing::ExitedWithCode(42), "") << signal_number;
}

}  // namespace
