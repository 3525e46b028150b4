// window-bench: shows frames of the program's 384 x 216 screen in its desktop window as the
// machine shows them (its 216 rows pushed as one run, the on-screen keyboard over their
// bottom when ./data/vkbd.bmp is there) and prints what showing a frame costs: the row push
// with the keyboard drawn over it, the stretch into the 960 x 544 window and the window's
// update. The machine's own drawing into the screen is not timed.
//
//   window-bench [FRAMES]      (default 2000; run where a display is, such as under Xvfb)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/host_video.h"
#include "frontend/osk.h"
#include "platform/platform_video.h"

int main(int argc, char **argv) {
  const long frames = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  if (frames < 1 || frames > 1000000) {
    std::fprintf(stderr, "usage: window-bench [FRAMES]\n");
    return 2;
  }
  if (!start_sdl_video()) return 1;
  host_screen = platform_set_video_mode(384, 216, 16, 0);
  if (!host_screen) {
    std::fprintf(stderr, "window-bench: no screen\n");
    return 1;
  }
  if (!platform_window()) {
    std::fprintf(stderr, "window-bench: no window to show the screen in (the dummy video driver?)\n");
    return 1;
  }
  if (!open_machine_display()) return 1;
  const bool keyboard = osk_load() == 0;

  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(frames));
  for (long f = 0; f < frames; f++) {
    lock_host_screen();
    // A new picture every frame, over the rows and columns the machine writes.
    for (int y = 0; y < 216; y++) {
      u16 *row = reinterpret_cast<u16 *>(screen_pixels + static_cast<std::size_t>(y) * screen_pitch);
      for (int x = 0; x < 320; x++) row[x] = static_cast<u16>((x + y + f) * 0x9E37u);
    }
    const auto start = std::chrono::steady_clock::now();
    present_rows(0, 215);
    const auto end = std::chrono::steady_clock::now();
    unlock_host_screen();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }

  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : ms) sum += v;
  std::printf("%ld frames shown in a %dx%d window%s: median %.3f ms, mean %.3f ms, 95%% below %.3f ms\n", frames,
              platform_window_width, platform_window_height, keyboard ? " with the keyboard" : "",
              sorted[sorted.size() / 2], sum / static_cast<double>(ms.size()),
              sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)]);
  osk_unload();
  close_host_video();
  return 0;
}
