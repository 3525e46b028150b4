// The pad: straight SDL joystick reads on the handheld; on a desktop build the stand-in
// that makes the same 14 buttons and the stick out of keyboard keys and a gamepad.
#include "frontend/pad_input.h"

#include <SDL.h>

#include <cstring>

#include "frontend/host_events.h"
#include "frontend/host_joystick.h"

#if defined(__PSP__)

int pad_standin_present() { return 0; }

int pad_button_held(int joystick, int button) {
  SDL_Joystick *handle = host_joysticks[joystick & 1];
  return handle ? SDL_JoystickGetButton(handle, button) : 0;
}

int pad_axis(int joystick, int axis) {
  SDL_Joystick *handle = host_joysticks[joystick & 1];
  return handle ? SDL_JoystickGetAxis(handle, axis) : 0;
}

int pad_translate_event(SDL_Event *) { return 1; }
int pad_poll_event(SDL_Event *event) {
  if (!SDL_PollEvent(event)) return 0;
  if (event->type == SDL_QUIT) note_host_quit();
  return 1;
}
void pad_standin_set_button(int, int) {}
void pad_standin_frame() {}
void pad_standin_set_stick(int, int) {}
void pad_standin_reset() {}

#else

namespace {

// Keyboard keys of the stand-in, chosen among those the emulated keyboard can spare: the
// arrow keys are the D-pad; Home, Insert, Page Up and End sit in a diamond like the pad's
// four face buttons; F9 to F12 are L, R, Start and Select (Page Up, F11 and F12 type
// nothing anyway, and F9 and F10 can still be typed with the pad's combinations).
struct key_button {
  SDLKey key;
  int button;
};
constexpr key_button key_buttons[] = {
    {SDLK_UP, pad_up},           {SDLK_DOWN, pad_down},      {SDLK_LEFT, pad_left},
    {SDLK_RIGHT, pad_right},     {SDLK_HOME, pad_triangle},  {SDLK_INSERT, pad_square},
    {SDLK_PAGEUP, pad_circle},   {SDLK_END, pad_cross},      {SDLK_F9, pad_l},
    {SDLK_F10, pad_r},           {SDLK_F11, pad_start},      {SDLK_F12, pad_select},
    {SDLK_SCROLLOCK, pad_home},  {SDLK_PAUSE, pad_hold},
};

// Keypad keys that push the stick: dx, dy.
struct key_stick {
  SDLKey key;
  int dx;
  int dy;
};
constexpr key_stick key_sticks[] = {
    {SDLK_KP8, 0, -1}, {SDLK_KP2, 0, 1},  {SDLK_KP4, -1, 0}, {SDLK_KP6, 1, 0},
    {SDLK_KP7, -1, -1}, {SDLK_KP9, 1, -1}, {SDLK_KP1, -1, 1}, {SDLK_KP3, 1, 1},
};
constexpr int stick_key_count = sizeof key_sticks / sizeof key_sticks[0];

// A gamepad in the usual layout (A, B, X, Y, left and right shoulder, back, start, guide):
// its button number for each pad button, or -1. The D-pad comes from its first hat.
constexpr int gamepad_buttons[pad_button_count] = {
    3,   // Triangle: Y
    1,   // Circle: B
    0,   // Cross: A
    2,   // Square: X
    4,   // L: left shoulder
    5,   // R: right shoulder
    -1,  // Down: hat
    -1,  // Left: hat
    -1,  // Up: hat
    -1,  // Right: hat
    6,   // Select: back
    7,   // Start: start
    8,   // Home: guide
    -1,  // Hold: none
};

int keyboard_held[pad_button_count];
// A key pressed since the last pad frame: read as held until the frame has passed, so that
// a tap shorter than a frame is still seen once.
int keyboard_pressed[pad_button_count];
int stick_keys_held[stick_key_count];
int stick_dx;
int stick_dy;
Uint8 hat_seen[2];

// Pad-button events made from a hat change (up to four at once), handed out one by one.
SDL_Event queued_events[8];
int queued_first;
int queued_count;

int keyboard_button(SDLKey key) {
  for (const key_button &entry : key_buttons)
    if (entry.key == key) return entry.button;
  return -1;
}

int keyboard_stick(SDLKey key) {
  for (int i = 0; i < stick_key_count; i++)
    if (key_sticks[i].key == key) return i;
  return -1;
}

int gamepad_to_pad(int raw) {
  for (int b = 0; b < pad_button_count; b++)
    if (gamepad_buttons[b] == raw) return b;
  return -1;
}

void make_button_event(SDL_Event *event, int button, int held) {
  std::memset(event, 0, sizeof *event);
  event->type = held ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  event->jbutton.type = event->type;
  event->jbutton.which = 0;
  event->jbutton.button = static_cast<Uint8>(button);
  event->jbutton.state = held ? SDL_PRESSED : SDL_RELEASED;
}

void queue_button_event(int button, int held, Uint8 which) {
  if (queued_count == static_cast<int>(sizeof queued_events / sizeof queued_events[0])) return;
  SDL_Event &slot = queued_events[(queued_first + queued_count) % 8];
  make_button_event(&slot, button, held);
  slot.jbutton.which = which;
  queued_count++;
}

void restick() {
  int dx = 0;
  int dy = 0;
  for (int i = 0; i < stick_key_count; i++) {
    if (!stick_keys_held[i]) continue;
    dx += key_sticks[i].dx;
    dy += key_sticks[i].dy;
  }
  stick_dx = dx < 0 ? -1 : dx > 0 ? 1 : 0;
  stick_dy = dy < 0 ? -1 : dy > 0 ? 1 : 0;
}

int hat_held(SDL_Joystick *handle, int button) {
  if (SDL_JoystickNumHats(handle) < 1) return 0;
  const Uint8 hat = SDL_JoystickGetHat(handle, 0);
  switch (button) {
    case pad_up: return (hat & SDL_HAT_UP) ? 1 : 0;
    case pad_down: return (hat & SDL_HAT_DOWN) ? 1 : 0;
    case pad_left: return (hat & SDL_HAT_LEFT) ? 1 : 0;
    case pad_right: return (hat & SDL_HAT_RIGHT) ? 1 : 0;
    default: return 0;
  }
}

int gamepad_held(int joystick, int button) {
  SDL_Joystick *handle = host_joysticks[joystick & 1];
  if (!handle) return 0;
  if (button >= pad_down && button <= pad_right) return hat_held(handle, button);
  const int raw = gamepad_buttons[button];
  if (raw < 0 || raw >= SDL_JoystickNumButtons(handle)) return 0;
  return SDL_JoystickGetButton(handle, raw) ? 1 : 0;
}

}  // namespace

int pad_standin_present() { return 1; }

int pad_button_held(int joystick, int button) {
  if (button < 0 || button >= pad_button_count) return 0;
  if ((joystick & 1) == 0 && (keyboard_held[button] || keyboard_pressed[button])) return 1;
  return gamepad_held(joystick, button);
}

int pad_axis(int joystick, int axis) {
  if ((joystick & 1) == 0) {
    const int d = axis == 0 ? stick_dx : stick_dy;
    if (d < 0) return -32768;
    if (d > 0) return 32767;
  }
  SDL_Joystick *handle = host_joysticks[joystick & 1];
  if (!handle || axis >= SDL_JoystickNumAxes(handle)) return 0;
  return SDL_JoystickGetAxis(handle, axis);
}

void pad_standin_set_button(int button, int held) {
  if (button < 0 || button >= pad_button_count) return;
  keyboard_held[button] = held ? 1 : 0;
  if (held) keyboard_pressed[button] = 1;
}

void pad_standin_frame() {
  for (int &pressed : keyboard_pressed) pressed = 0;
}

void pad_standin_set_stick(int dx, int dy) {
  for (int &held : stick_keys_held) held = 0;
  stick_dx = dx < 0 ? -1 : dx > 0 ? 1 : 0;
  stick_dy = dy < 0 ? -1 : dy > 0 ? 1 : 0;
}

void pad_standin_reset() {
  for (int &held : keyboard_held) held = 0;
  for (int &pressed : keyboard_pressed) pressed = 0;
  for (int &held : stick_keys_held) held = 0;
  stick_dx = 0;
  stick_dy = 0;
  hat_seen[0] = hat_seen[1] = 0;
  queued_first = 0;
  queued_count = 0;
}

int pad_translate_event(SDL_Event *event) {
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int held = event->type == SDL_KEYDOWN ? 1 : 0;
      const SDLKey key = event->key.keysym.sym;
      const int button = keyboard_button(key);
      if (button >= 0) {
        // A key already in that state (a repeat) makes no second pad event.
        if (keyboard_held[button] == held) return 0;
        pad_standin_set_button(button, held);
        make_button_event(event, button, held);
        return 1;
      }
      const int stick = keyboard_stick(key);
      if (stick >= 0) {
        stick_keys_held[stick] = held;
        restick();
        return 0;
      }
      return 1;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      // Only a gamepad that is open has a layout of its own; other button events already
      // use the pad's numbering.
      if (!host_joysticks[event->jbutton.which & 1]) return 1;
      const int button = gamepad_to_pad(event->jbutton.button);
      if (button < 0) return 0;
      event->jbutton.button = static_cast<Uint8>(button);
      return 1;
    }
    case SDL_JOYHATMOTION: {
      if (event->jhat.hat != 0) return 0;
      const Uint8 which = event->jhat.which & 1;
      const Uint8 before = hat_seen[which];
      const Uint8 now = event->jhat.value;
      hat_seen[which] = now;
      constexpr struct {
        Uint8 bit;
        int button;
      } hat_buttons[] = {{SDL_HAT_UP, pad_up}, {SDL_HAT_DOWN, pad_down}, {SDL_HAT_LEFT, pad_left}, {SDL_HAT_RIGHT, pad_right}};
      // Releases first, so that a roll from one side to the next never shows both held.
      for (const auto &h : hat_buttons)
        if ((before & h.bit) && !(now & h.bit)) queue_button_event(h.button, 0, event->jhat.which);
      for (const auto &h : hat_buttons)
        if (!(before & h.bit) && (now & h.bit)) queue_button_event(h.button, 1, event->jhat.which);
      if (queued_count == 0) return 0;
      *event = queued_events[queued_first];
      queued_first = (queued_first + 1) % 8;
      queued_count--;
      return 1;
    }
    default:
      return 1;
  }
}

int pad_poll_event(SDL_Event *event) {
  for (;;) {
    if (queued_count > 0) {
      *event = queued_events[queued_first];
      queued_first = (queued_first + 1) % 8;
      queued_count--;
      return 1;
    }
    if (!SDL_PollEvent(event)) return 0;
    if (event->type == SDL_QUIT) note_host_quit();
    if (pad_translate_event(event)) return 1;
  }
}

#endif
