// The on-screen keyboard pictures: a picture of a keyboard and up to 110 pictures of single
// keys, loaded after every options menu and freed before the next one. Loading draws the
// keyboard picture once onto the host screen; the key pictures are held and not shown.
#pragma once

struct SDL_Surface;

constexpr int osk_key_picture_count = 110;

extern SDL_Surface *osk_picture;
extern SDL_Surface *osk_key_pictures[osk_key_picture_count];

// Loads the pictures and draws the keyboard picture at (20, screen height - 40); 0, or -1
// (after a message on the standard output) when "./data/vkbd.bmp" is missing. Also forgets
// the keys typed by pad combinations in this frame (see forget_combo_keys).
int osk_load();
// Frees every picture; the handles become null.
void osk_unload();
// How many key pictures are loaded now.
int osk_key_pictures_loaded();
