// The on-screen keyboard pictures: a picture of a keyboard and up to 110 pictures of single
// keys, loaded after every options menu and freed before the next one. The keyboard is
// shown while its picture is loaded: it lies over the bottom of the machine's picture, so
// it is drawn again over every run of rows the machine pushes there. The key pictures are
// held and not shown.
#pragma once

struct SDL_Rect;
struct SDL_Surface;

constexpr int osk_key_picture_count = 110;

extern SDL_Surface *osk_picture;
extern SDL_Surface *osk_key_pictures[osk_key_picture_count];

// Loads the pictures and draws and shows the keyboard picture at (20, screen height - 40);
// 0, or -1 (after a message on the standard output) when "./data/vkbd.bmp" is missing.
// Also forgets the keys typed by pad combinations in this frame (see forget_combo_keys).
int osk_load();
// While the keyboard is shown, draws the part of its picture that lies on host rows
// first_row..last_row (just written by the machine), and answers 1 with the part drawn in
// *drawn so that the update of those rows can take it in; 0 when it covers none of them.
// Nothing is drawn while the keyboard is hidden.
int osk_draw_over_rows(int first_row, int last_row, SDL_Rect *drawn);
// Frees every picture; the handles become null.
void osk_unload();
// How many key pictures are loaded now.
int osk_key_pictures_loaded();
