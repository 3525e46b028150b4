/*
 * Keeps one line of text and paints it over the bottom rows as they are presented. Setting or
 * clearing it only asks for a full redraw; the band is drawn later, when present_rows passes its
 * rows here. Save failures are noticed by comparing a running count with the last one seen.
 */
#include "frontend/host_notice.h"

#include <SDL.h>

#include <cstdio>

#include "chipset/display.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"
#include "io/change_file.h"

namespace {

constexpr int glyph_width = 8;
constexpr int notice_capacity = 64;

char notice[notice_capacity];
u32 failures_seen;

// The band at the bottom of the picture: first row and height.
int band_top() {
  const int h = host_screen && host_screen->h < display_height ? host_screen->h : display_height;
  return h - host_notice_rows;
}

}  // namespace

void show_host_notice(const char *text) {
  // A width of 320 fits 40 glyphs, within the buffer's 63.
  const int fit = display_width / glyph_width;
  std::snprintf(notice, sizeof notice, "%.*s", fit < notice_capacity - 1 ? fit : notice_capacity - 1, text);
  // Every row is shown again with the notice over it.
  request_full_redraw();
}

void clear_host_notice() {
  if (!notice[0]) return;
  notice[0] = 0;
  request_full_redraw();
}

const char *host_notice_text() { return notice; }

void show_save_failures() {
  // Several failures between two looks give one notice.
  if (save_failure_count == failures_seen) return;
  failures_seen = save_failure_count;
  // Cut to the picture's width by show_host_notice.
  char text[notice_capacity + sizeof save_failure_reason];
  std::snprintf(text, sizeof text, "Disk not saved (%s)", save_failure_reason);
  show_host_notice(text);
}

void reset_host_notice() {
  notice[0] = 0;
  failures_seen = save_failure_count;
}

void draw_notice_over_rows(int first_row, int last_row) {
  if (!notice[0] || !host_screen) return;
  const int top = band_top();
  // With 240 rows the band is 228 to 239, so pushing rows 0 to 227 draws nothing.
  if (last_row < top || first_row >= top + host_notice_rows) return;
  SDL_Rect band = {0, static_cast<Sint16>(top), static_cast<Uint16>(display_width), host_notice_rows};
  SDL_FillRect(host_screen, &band, menu_inv_color);
  draw_text_onto(host_screen, 0, top + 2, notice);
}
