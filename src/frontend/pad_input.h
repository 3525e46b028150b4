// The pad as the rest of the front-end reads it: 14 buttons in the handheld's order and
// the analogue stick as axes 0 and 1.
//
// On the handheld the pad is SDL joystick 0 and every read goes straight to it. On a
// desktop build a stand-in gives the same buttons from a fixed set of keyboard keys (the
// arrow keys are the D-pad) and from an ordinary gamepad when one is present, so that every
// menu and every pad function can be reached without the handheld. The keys are listed in
// README.md ("Pad keys on a desktop").
//
// Every event the front-end reads goes through pad_poll_event, which turns the stand-in's
// keys, the gamepad's buttons and its hat into the handheld's pad-button events (SDL
// joystick button events of joystick 0 with the handheld's button numbers). The keys it
// takes for the pad never reach the emulated keyboard.
#pragma once

union SDL_Event;

enum pad_button : int {
  pad_triangle = 0,
  pad_circle = 1,
  pad_cross = 2,
  pad_square = 3,
  pad_l = 4,
  pad_r = 5,
  pad_down = 6,
  pad_left = 7,
  pad_up = 8,
  pad_right = 9,
  pad_select = 10,
  pad_start = 11,
  pad_home = 12,
  pad_hold = 13,
};
constexpr int pad_button_count = 14;

// 1 while the button is held on host joystick `joystick` (0 the pad, 1 a second joystick).
int pad_button_held(int joystick, int button);
// Axis 0 (x) or 1 (y) of the joystick's stick, -32768 to 32767.
int pad_axis(int joystick, int axis);

// SDL_PollEvent, with the stand-in's translation: 1 and an event, or 0 when the queue is
// empty. Every other event comes through unchanged; a quit event is also noted as asked
// (note_host_quit), so that no reader can lose it.
int pad_poll_event(SDL_Event *event);
// The translation alone, for an event read some other way: 1 when `event` is to be
// handled (possibly rewritten), 0 when the stand-in took it.
int pad_translate_event(SDL_Event *event);

// The stand-in's keyboard side, as its key events set it: a pad button held or released,
// and the stick.
void pad_standin_set_button(int button, int held);
// The pad logic has read the buttons for this frame: a key tapped and released since the
// last frame stops counting as held (a tap is seen by one frame's pad logic at least).
void pad_standin_frame();
// dx, dy each -1, 0 or 1: the stick pushed fully to that side (0 centred).
void pad_standin_set_stick(int dx, int dy);
// Everything released, nothing queued (tests, and after the joysticks are closed).
void pad_standin_reset();
// 1 on a desktop build (the stand-in is there), 0 on the handheld.
int pad_standin_present();
