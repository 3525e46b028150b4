// The menus' drawing kit and the start screens. Every menu frame is drawn whole into
// menu_surface and copied onto the host screen with one blit and one flip.
#include "frontend/menu_draw.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/machine.h"
#include "frontend/host_events.h"
#include "frontend/host_joystick.h"
#include "frontend/host_sound.h"
#include "frontend/host_video.h"
#include "frontend/pad_input.h"
#include "io/diskfile.h"
#include "platform/platform_video.h"

// Composes menu screens off-screen and sends finished frames to the host screen.
// prepare_menu_screen must run first: it makes menu_surface in the host screen's format, loads the
// pictures and, on a first start, maps the colours before the splash and the Kickstart check draw
// with them. A frame then begins with draw_menu_backdrop, which covers the old picture and sets
// the window colours for that frame; windows and text go on top, and copy_and_flip shows the
// result.
SDL_Surface *menu_surface;
SDL_Surface *menu_font;
SDL_Surface *menu_background;
SDL_Surface *menu_window_tile;

u32 menu_inv_color;
u32 menu_win0_color;
u32 menu_win1_color;
u32 menu_barra0_color;
u32 menu_barra1_color;
u32 menu_win0_base;
u32 menu_win1_base;

// A start value of zero or more makes the first draw_menu_backdrop set the offset to minus the
// surface's width or height, so the screen size need not be known here.
int backdrop_offset_x = 12345678;
int backdrop_offset_y = 12345678;
int credits_x = 330;
int pulse_amount;
int pulse_falling;

const char menu_credits_line[] =
    "VORNALI r1.  An Amiga with a 68000 processor and the OCS chipset in your hands.  The D pad moves the "
    "mouse.  Cross and Circle click. Select opens this menu. Hold L and R for full speed.";
// The length matters to credits_end: 185 characters of 8 pixels are 1480 pixels, which must have
// passed the left edge before the line starts again. A text of more than 187 characters also needs
// a lower credits_end.
static_assert(sizeof menu_credits_line - 1 == 185);

namespace {

constexpr int glyph_size = 8;
constexpr int credits_start = 330;
constexpr int credits_end = -1500;
constexpr int pulse_top = 24;
constexpr int kickstart_attempts = 10;

// Exit statuses of a missing or unusable menu picture.
constexpr int exit_font_missing = -1;
constexpr int exit_font_unconverted = -2;
constexpr int exit_backdrop_missing = -3;
constexpr int exit_window_missing = -4;
constexpr int exit_window_unconverted = -5;
constexpr int exit_splash_missing = -6;

// This table and colour_defaults are indexed by menu_colour_index, so their order must follow that
// enum; the position is also the line of the colours file where the name is expected.
const char *const colour_names[menu_colour_count] = {
    "menu_inv_color", "menu_win0_color", "menu_win1_color", "menu_barra0_color", "menu_barra1_color",
};
constexpr menu_rgb colour_defaults[menu_colour_count] = {
    {32, 32, 64}, {16, 8, 8}, {32, 16, 16}, {48, 32, 32}, {80, 64, 64},
};

// Ends the program with status after saying what failed and SDL's reason.
[[noreturn]] void menu_failed(const char *what, const char *path, const char *how, int status) {
  std::fprintf(stderr, "%s%s%s: %s\n", what, path, how, SDL_GetError());
  std::exit(status);
}

[[noreturn]] void picture_failed(const char *path, const char *how, int status) {
  menu_failed("menu picture ", path, how, status);
}

// "0x" and one or more hexadecimal digits; the value's low 8 bits. Digits beyond eight are
// still read (and only the low bits kept), so a long number cannot overflow anything.
const char *parse_hex_byte(const char *p, u8 *out) {
  if (p[0] != '0' || (p[1] != 'x' && p[1] != 'X')) return nullptr;
  p += 2;
  if (!std::isxdigit(static_cast<unsigned char>(*p))) return nullptr;
  u32 value = 0;
  while (std::isxdigit(static_cast<unsigned char>(*p))) {
    const char c = *p++;
    const u32 digit = c <= '9' ? static_cast<u32>(c - '0') : static_cast<u32>((c | 0x20) - 'a' + 10);
    // Masking at each digit keeps the last two: 0x123 goes through 0x01 and 0x12 to 0x23.
    value = ((value << 4) | digit) & 0xFFu;
  }
  *out = static_cast<u8>(value);
  return p;
}

// One line "<name>=0x<r>,0x<g>,0x<b>" with nothing after it but the line end.
bool parse_colour_line(const char *line, const char *name, menu_rgb *out) {
  const std::size_t n = std::strlen(name);
  if (std::strncmp(line, name, n) != 0 || line[n] != '=') return false;
  const char *p = line + n + 1;
  menu_rgb rgb;
  p = parse_hex_byte(p, &rgb.r);
  if (!p || *p++ != ',') return false;
  p = parse_hex_byte(p, &rgb.g);
  if (!p || *p++ != ',') return false;
  p = parse_hex_byte(p, &rgb.b);
  if (!p) return false;
  while (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t') p++;
  if (*p) return false;
  *out = rgb;
  // The result is written only once the whole line has matched, so a line broken at its blue value
  // leaves the caller's default whole rather than half replaced.
  return true;
}

// Reads one line into buf; false at the end of the file. A line longer than the buffer is
// read to its end and comes back empty, so it matches nothing and the lines after it stay
// in step.
bool read_line(std::FILE *file, char *buf, int size) {
  if (!std::fgets(buf, size, file)) return false;
  const std::size_t len = std::strlen(buf);
  // fgets stores at most size - 1 characters, so 255 of them in a 256-byte buffer without a
  // closing newline mean that the line was cut. Testing the length first keeps buf[len - 1] from
  // being read for an empty string.
  if (len + 1 == static_cast<std::size_t>(size) && buf[len - 1] != '\n') {
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
    }
    buf[0] = 0;
  }
  return true;
}

u32 map_colour(const menu_rgb &c) { return SDL_MapRGB(menu_surface->format, c.r, c.g, c.b); }

void fill_rect(int x, int y, int w, int h, u32 colour) {
  if (!menu_surface || w <= 0 || h <= 0) return;
  // Boxes wholly outside the surface are dropped here; what is left fits SDL's 16-bit
  // rectangle (menu boxes are a few hundred pixels at most).
  if (x > menu_surface->w || y > menu_surface->h || x + w < 0 || y + h < 0) return;
  SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w), static_cast<Uint16>(h)};
  SDL_FillRect(menu_surface, &r, colour);
}

void blit_at(SDL_Surface *picture, SDL_Surface *onto, int x, int y) {
  if (!picture || !onto) return;
  if (x > onto->w || y > onto->h || x + picture->w < 0 || y + picture->h < 0) return;
  SDL_Rect to = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
  SDL_BlitSurface(picture, nullptr, onto, &to);
}

void fill_white() {
  if (menu_surface) SDL_FillRect(menu_surface, nullptr, 0xFFFFFFFFu);
}

// Copies the menu onto the host screen and shows it.
void copy_and_flip() {
  if (!menu_surface || !host_screen) return;
  SDL_BlitSurface(menu_surface, nullptr, host_screen, nullptr);
  platform_flip(host_screen);
}

// A picture the menus cannot do without: missing and unconverted are the exit statuses of
// the two failures, each said first.
SDL_Surface *load_menu_picture(const char *path, int missing, int unconverted) {
  bool unreadable = false;
  SDL_Surface *converted = load_converted(path, &unreadable);
  if (unreadable) picture_failed(path, " cannot be loaded", missing);
  if (!converted) picture_failed(path, " cannot be converted to the screen's format", unconverted);
  return converted;
}

void load_menu_pictures() {
  SDL_PixelFormat *f = host_screen->format;
  menu_surface = SDL_CreateRGBSurface(host_screen->flags, host_screen->w, host_screen->h, f->BitsPerPixel, f->Rmask,
                                      f->Gmask, f->Bmask, f->Amask);
  if (!menu_surface) menu_failed("the menu surface", "", " cannot be made", exit_font_missing);
  menu_font = load_menu_picture("./data/text.bmp", exit_font_missing, exit_font_unconverted);
  // Black in the font picture becomes transparent, so glyphs leave the window or highlight box
  // behind them visible. The key is mapped in the font's own format, after the conversion has
  // settled it.
  SDL_SetColorKey(menu_font, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(menu_font->format, 0, 0, 0));
  menu_background = load_menu_picture("./data/background.bmp", exit_backdrop_missing, exit_backdrop_missing);
  menu_window_tile = load_menu_picture("./data/window.bmp", exit_window_missing, exit_window_unconverted);
}

void set_menu_colours(const menu_rgb colours[menu_colour_count]) {
  menu_inv_color = map_colour(colours[colour_inv]);
  menu_win0_color = map_colour(colours[colour_win0]);
  menu_win1_color = map_colour(colours[colour_win1]);
  menu_barra0_color = map_colour(colours[colour_barra0]);
  menu_barra1_color = map_colour(colours[colour_barra1]);
  // The pulse rewrites the win0 and win1 colours at each backdrop drawing; working from these
  // untouched bases keeps the darkening from adding up.
  menu_win0_base = menu_win0_color;
  menu_win1_base = menu_win1_color;
}

// One step of the splash: the picture centred on white, brightened, shown.
void splash_step(SDL_Surface *splash, int amount) {
  SDL_Delay(50);
  fill_white();
  blit_at(splash, menu_surface, (menu_surface->w - splash->w) / 2, (menu_surface->h - splash->h) / 2);
  brighten_surface(menu_surface, amount);
  SDL_Delay(10);
  copy_and_flip();
}

void run_splash() {
  SDL_Surface *splash = load_menu_picture("./data/splash.bmp", exit_splash_missing, exit_splash_missing);

  fill_white();
  // The picture comes out of white in 17 steps, holds for three seconds and goes back towards
  // white in 8; then the backdrop comes out of white in 17. Amounts count in units of the pixel's
  // own fields: a 5-bit field is full at 31, so the visible change lies in the small amounts.
  for (int amount = 128; amount >= 0; amount -= 8) splash_step(splash, amount);
  SDL_Delay(3000);
  for (int amount = 0; amount <= 112; amount += 16) splash_step(splash, amount);
  for (int amount = 128; amount >= 0; amount -= 8) {
    SDL_Delay(50);
    draw_menu_backdrop();
    brighten_surface(menu_surface, amount);
    SDL_Delay(10);
    copy_and_flip();
  }
  SDL_FreeSurface(splash);
}

// Takes every waiting event off the queue, 10 ms apart; a quit among them, or one asked by
// a signal, ends the program.
void empty_queue_or_quit() {
  SDL_Event event;
  while (pad_poll_event(&event)) {
    if (event.type == SDL_QUIT) std::exit(1);
    SDL_Delay(10);
  }
  if (host_quit_requested()) std::exit(1);
}

void show_backdrop_only() {
  draw_menu_backdrop();
  SDL_Delay(10);
  copy_and_flip();
  SDL_Delay(333);
}

}  // namespace

SDL_Surface *load_converted(const char *path, bool *unreadable) {
  SDL_Surface *loaded = SDL_LoadBMP_RW(SDL_RWFromFile(path, "rb"), 1);
  if (unreadable) *unreadable = !loaded;
  if (!loaded) return nullptr;
  // SDL_DisplayFormat converts to the current video mode, so a screen must have been set before
  // pictures are loaded.
  SDL_Surface *converted = SDL_DisplayFormat(loaded);
  SDL_FreeSurface(loaded);
  return converted;
}

void default_menu_colours(menu_rgb out[menu_colour_count]) {
  for (int i = 0; i < menu_colour_count; i++) out[i] = colour_defaults[i];
}

void parse_menu_colours(std::FILE *file, menu_rgb out[menu_colour_count]) {
  default_menu_colours(out);
  char line[256];
  for (int i = 0; i < menu_colour_count; i++) {
    if (!read_line(file, line, sizeof line)) break;
    // Names are not searched for: if the first two lines change places, neither matches the name
    // expected at its position and both colours keep their defaults.
    parse_colour_line(line, colour_names[i], &out[i]);
  }
}

int read_menu_colours(const char *path, menu_rgb out[menu_colour_count]) {
  std::FILE *file = std::fopen(path, "rt");
  if (!file) {
    default_menu_colours(out);
    return -1;
  }
  parse_menu_colours(file, out);
  std::fclose(file);
  return 0;
}

// The index times 8 is the glyph's x position in the font picture: 'C' gives 12 and so pixel 96.
// The ranges rely on digits and letters lying in unbroken runs, as in ASCII.
int glyph_index(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return 10 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 36 + (c - 'a');
  switch (c) {
    case '#': return 62;
    case '=': return 63;
    case '.': return 64;
    case '(': return 65;
    case ')': return 66;
    default: return -1;
  }
}

// Advancing x in the loop header gives a skipped character its full cell, so spaces and characters
// without a glyph still leave an 8-pixel gap.
void draw_text_onto(SDL_Surface *onto, int x, int y, const char *text) {
  if (!onto || !text) return;
  for (const char *p = text; *p; p++, x += glyph_size) {
    // Characters wholly outside the surface draw nothing (the credits line runs far off).
    if (x <= -glyph_size || x >= onto->w || y <= -glyph_size || y >= onto->h) continue;
    if (*p == '-' || *p == '_') {
      SDL_Rect bar = {static_cast<Sint16>(x), static_cast<Sint16>(y + (*p == '-' ? 3 : 7)), glyph_size, 1};
      SDL_FillRect(onto, &bar, menu_barra0_color);
    } else {
      const int glyph = glyph_index(*p);
      if (glyph < 0 || !menu_font) continue;
      SDL_Rect from = {static_cast<Sint16>(glyph * glyph_size), 0, glyph_size, glyph_size};
      SDL_Rect to = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
      SDL_BlitSurface(menu_font, &from, onto, &to);
    }
  }
}

void draw_text_at_pixel(int x, int y, const char *text) { draw_text_onto(menu_surface, x, y, text); }

void draw_glyph_text(int column, int row, const char *text) {
  draw_text_at_pixel(glyph_size * column, glyph_size * row, text);
}

void draw_text_highlighted(int column, int row, const char *text) {
  const int length = static_cast<int>(std::strlen(text));
  // The box reaches 2 pixels beyond the text on each side: three characters at column 17 cover x
  // 136 to 159 and get a box 28 wide from 134. It has to be filled before the glyphs are drawn.
  fill_rect(glyph_size * column - 2, glyph_size * row - 2, glyph_size * length + 4, 12, menu_inv_color);
  draw_glyph_text(column, row, text);
}

void draw_menu_window(int x, int y, int width, int height, const char *title) {
  // Sizes round down to whole 32 x 24 tiles and positions to whole text cells. The Kickstart
  // window at 54, 110 of 250 x 64 becomes 7 by 2 tiles, 224 x 48 pixels, at 48, 104, so it lines
  // up with the text cells drawn over it.
  const int cols = width / 32;
  const int rows = height / 24;
  const int X = (x / 8) * 8;
  const int Y = (y / 8) * 8;
  const int W = cols * 32;
  const int H = rows * 24;
  // The order is back to front: the shadow sticks out 10 pixels to the right of and below the
  // frame, the frame leaves a border round the tiles, 10 pixels high at the top for the title, and
  // the tiles cover the middle.
  fill_rect(X + 6, Y - 4, W + 6, H + 18, menu_win0_color);
  fill_rect(X - 2, Y - 10, W + 4, H + 14, menu_win1_color);
  for (int c = 0; c < cols; c++)
    for (int r = 0; r < rows; r++) blit_at(menu_window_tile, menu_surface, X + 32 * c, Y + 24 * r);
  draw_glyph_text(x / 8, y / 8 - 1, "OOO");
  const int length = static_cast<int>(std::strlen(title));
  draw_glyph_text(x / 8 + (W / 8 - length) / 2, y / 8 - 1, title);
}

void draw_menu_backdrop() {
  if (!menu_surface) return;
  const int sw = menu_surface->w;
  const int sh = menu_surface->h;
  // The tiling moves one pixel right and down per drawing, from -320 to 0 on a 320-pixel surface
  // and then back. Starting left of the edge keeps the surface covered; the jump back is seamless
  // when the picture's width divides the surface's.
  backdrop_offset_x = backdrop_offset_x < 0 ? backdrop_offset_x + 1 : -sw;
  backdrop_offset_y = backdrop_offset_y < 0 ? backdrop_offset_y + 1 : -sh;

  // An empty picture would make the loop steps zero and the loops endless.
  if (menu_background && menu_background->w > 0 && menu_background->h > 0) {
    const int pw = menu_background->w;
    const int ph = menu_background->h;
    for (int x = backdrop_offset_x; x < sw + pw - 1; x += pw)
      for (int y = backdrop_offset_y; y < sh + ph - 1; y += ph) blit_at(menu_background, menu_surface, x, y);
  }

  draw_text_at_pixel(credits_x, 0, menu_credits_line);
  credits_x = credits_x < credits_end ? credits_start : credits_x - 1;

  Uint8 r, g, b;
  SDL_GetRGB(menu_win0_base, menu_surface->format, &r, &g, &b);
  // The shadow gets an eighth of the pulse, 0 to 3, and the frame below the whole of it, 0 to 24.
  // Components stop at 0 because the cast to Uint8 would wrap: 16 - 24 would become a bright 248.
  const int dim0 = pulse_amount >> 3;
  menu_win0_color = SDL_MapRGB(menu_surface->format, static_cast<Uint8>(r > dim0 ? r - dim0 : 0),
                               static_cast<Uint8>(g > dim0 ? g - dim0 : 0), static_cast<Uint8>(b > dim0 ? b - dim0 : 0));
  SDL_GetRGB(menu_win1_base, menu_surface->format, &r, &g, &b);
  const int dim1 = pulse_amount;
  menu_win1_color = SDL_MapRGB(menu_surface->format, static_cast<Uint8>(r > dim1 ? r - dim1 : 0),
                               static_cast<Uint8>(g > dim1 ? g - dim1 : 0), static_cast<Uint8>(b > dim1 ? b - dim1 : 0));
  // At either end one drawing changes only the direction, so a full pulse takes 26 drawings: 12
  // up, 1 to turn, 12 down, 1 to turn. Extra backdrop calls in a frame therefore speed up the
  // animation.
  if (!pulse_falling) {
    if (pulse_amount < pulse_top)
      pulse_amount += 2;
    else
      pulse_falling = 1;
  } else {
    if (pulse_amount > 0)
      pulse_amount -= 2;
    else
      pulse_falling = 0;
  }
}

void show_menu_surface() {
  SDL_Delay(10);
  copy_and_flip();
}

void brighten_surface(SDL_Surface *surface, int amount) {
  if (!surface || surface->format->BytesPerPixel != 2 || amount <= 0) return;
  const SDL_PixelFormat *f = surface->format;
  const u32 masks[3] = {f->Rmask, f->Gmask, f->Bmask};
  const u32 shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
  SDL_LockSurface(surface);
  u8 *row = static_cast<u8 *>(surface->pixels);
  // pitch is in bytes and may exceed two bytes per pixel times the width, so rows advance by it.
  for (int y = 0; y < surface->h; y++, row += surface->pitch) {
    u16 *pixel = reinterpret_cast<u16 *>(row);
    for (int x = 0; x < surface->w; x++) {
      u32 out = 0;
      for (int c = 0; c < 3; c++) {
        // top is the field's largest value, 31 for five bits. With amount 16 a field of 10 becomes
        // 26, while 20 would reach 36 and stops at 31 instead of spilling into the neighbouring
        // field.
        const u32 top = masks[c] >> shifts[c];
        u32 field = (pixel[x] & masks[c]) >> shifts[c];
        field = field + static_cast<u32>(amount) < top ? field + static_cast<u32>(amount) : top;
        out |= field << shifts[c];
      }
      pixel[x] = static_cast<u16>(out | (pixel[x] & ~(masks[0] | masks[1] | masks[2])));
    }
  }
  SDL_UnlockSurface(surface);
}

namespace {

void fade_step(int volume, int amount) {
  // Mix_VolumeMusic merely reports the volume when given a negative number, so the negative
  // entries in the fade tables mean steps that leave the music alone.
  if (volume >= 0) Mix_VolumeMusic(volume);
  draw_menu_backdrop();
  brighten_surface(menu_surface, amount);
  SDL_Delay(10);
  copy_and_flip();
  SDL_Delay(10);
}

}  // namespace

void menu_fade_in() {
  constexpr int volumes[6] = {-80, -48, -16, 16, 48, 80};
  constexpr int amounts[6] = {80, 64, 48, 32, 16, 0};
  for (int i = 0; i < 6; i++) fade_step(volumes[i], amounts[i]);
}

void menu_fade_out() {
  constexpr int volumes[6] = {80, 48, 16, -16, -48, -80};
  constexpr int amounts[6] = {0, 16, 32, 48, 64, 80};
  for (int i = 0; i < 6; i++) fade_step(volumes[i], amounts[i]);
}

void check_kickstart_file() {
  // The file is loaded afresh at the head of each round, so putting it in place while the error is
  // shown is enough. The tenth failure still shows the message and waits before the program ends.
  for (int attempt = 1; romfile_load(rom_path) != 0; attempt++) {
    std::fprintf(stderr, "Kickstart file %s cannot be read: %s\n", rom_path, romfile_failure());
    draw_menu_backdrop();
    draw_menu_window(54, 110, 250, 64, "--- ERROR ---");
    draw_glyph_text(11, 14, "KICK.ROM not found");
    draw_glyph_text(8, 16, "Press any button to retry");
    SDL_Delay(10);
    copy_and_flip();
    SDL_Delay(333);

    // Events from before the message are dropped, so an old press cannot answer it unseen.
    empty_queue_or_quit();
    SDL_Event event;
    while (!pad_poll_event(&event)) {
      if (host_quit_requested()) std::exit(1);
      SDL_Delay(10);
    }
    if (event.type == SDL_QUIT) std::exit(1);
    empty_queue_or_quit();

    show_backdrop_only();
    if (attempt == kickstart_attempts) std::exit(1);
  }
}

void prepare_menu_screen(int first) {
  if (!host_screen) {
    SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK);
    host_screen = platform_set_video_mode(320, 240, 16, 0);
    if (!host_screen) menu_failed("the menu screen", "", " cannot be made", exit_font_missing);
    SDL_ShowCursor(0);
    SDL_JoystickEventState(SDL_ENABLE);
    // SDL sends joystick events for opened joysticks only; a filled slot is left alone so that the
    // pad is not opened twice.
    if (!host_joysticks[0] && SDL_NumJoysticks() > 0) host_joysticks[0] = SDL_JoystickOpen(0);
  }
  if (!menu_surface) load_menu_pictures();

  if (!first) {
    fill_white();
    show_menu_surface();
    hold_audio_output();
    return;
  }

  menu_rgb colours[menu_colour_count];
  // The colours are mapped in menu_surface's format, so this must follow load_menu_pictures. It
  // must also precede the splash, whose last part draws the backdrop and darkens the window
  // colours from their bases.
  read_menu_colours(menu_colours_path, colours);
  set_menu_colours(colours);
  open_menu_audio();
  run_splash();
  check_kickstart_file();
}

void reset_menu_drawing() {
  for (SDL_Surface **s : {&menu_surface, &menu_font, &menu_background, &menu_window_tile}) {
    // With the pointers null, the next prepare_menu_screen loads the pictures again; the mapped
    // colours keep their values.
    if (*s) SDL_FreeSurface(*s);
    *s = nullptr;
  }
  backdrop_offset_x = 12345678;
  backdrop_offset_y = 12345678;
  credits_x = credits_start;
  pulse_amount = 0;
  pulse_falling = 0;
}
