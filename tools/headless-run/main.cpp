// headless-run: starts the machine as the program does, without the menus, from a ROM image
// or the built-in boot ROM and up to two disk images, runs it for a number of frames, writes
// the last frame (or every n-th drawn frame) as a PNG picture, and tells how it went.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chipset/audio_capture.h"
#include "headless_machine.h"
#include "picture_file.h"

namespace {

void usage() {
  std::fprintf(stderr,
               "usage: headless-run [options]\n"
               "  --rom FILE        Kickstart image (default: the built-in boot ROM)\n"
               "  --df0 FILE        disk image in the first drive\n"
               "  --df1 FILE        disk image in the second drive\n"
               "  --frames N        frames to run (default 100)\n"
               "  --picture FILE    PNG of the last frame (default: none)\n"
               "  --every N         with --picture: every N-th drawn frame, as FILE-<frame>.png\n"
               "  --frameskip N     draw one frame in N + 1; -1 automatic pacing (default 0: all)\n"
               "  --speed N         processor speed setting 0-6 (default 0: normal)\n"
               "  --wav FILE        the machine's sound as a WAV file (44,100 Hz, 16-bit, mono)\n");
}

// Succeeds only when strtol read at least one digit and stopped at the end of the text, so "" and
// "12x" both fail. A number too big for long comes back clamped to the type's limit, which the
// callers' narrower ranges reject. *out keeps its old value on failure.
bool parse_int(const char *text, long low, long high, long *out) {
  char *end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (!end || *end || end == text || v < low || v > high) return false;
  *out = v;
  return true;
}

// FILE-<frame>.png from FILE.png (or FILE-<frame> with the extension kept otherwise).
std::string numbered_path(const std::string &path, unsigned frame) {
  char number[16];
  // Padding to six digits keeps the files in frame order when sorted by name, up to frame 999999:
  // shot.png at frame 42 becomes shot-000042.png. The longest result, a dash and ten digits, still
  // fits the buffer.
  std::snprintf(number, sizeof number, "-%06u", frame);
  const std::string ext = ".png";
  // The path must be longer than the extension, so a file named just ".png" gets the number at its
  // end.
  if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
    return path.substr(0, path.size() - ext.size()) + number + ext;
  return path + number;
}

}  // namespace

int main(int argc, char **argv) {
  headless::machine_setup setup;
  long frames = 100;
  long every = 0;
  std::string picture;
  std::string wav;
  for (int i = 1; i < argc; i++) {
    const std::string opt = argv[i];
    // An option that came last without its value, or whose number is out of range, matches no
    // branch and ends in the bad option message with status 2.
    const bool has_value = i + 1 < argc;
    long v = 0;
    if (opt == "--help" || opt == "-h") {
      usage();
      return 0;
    } else if (opt == "--rom" && has_value) {
      setup.rom = argv[++i];
    } else if (opt == "--df0" && has_value) {
      setup.df0 = argv[++i];
    } else if (opt == "--df1" && has_value) {
      setup.df1 = argv[++i];
    } else if (opt == "--wav" && has_value) {
      wav = argv[++i];
      setup.sound = true;
    } else if (opt == "--picture" && has_value) {
      picture = argv[++i];
    } else if (opt == "--frames" && has_value && parse_int(argv[i + 1], 0, 100000000, &v)) {
      frames = v;
      // parse_int looked at the value without moving on, so it is stepped over here; otherwise the
      // next round would take it for an option.
      i++;
    } else if (opt == "--every" && has_value && parse_int(argv[i + 1], 1, 100000000, &v)) {
      every = v;
      i++;
    } else if (opt == "--frameskip" && has_value && parse_int(argv[i + 1], -1, 100, &v)) {
      setup.frameskip = static_cast<int>(v);
      i++;
    } else if (opt == "--speed" && has_value && parse_int(argv[i + 1], 0, 6, &v)) {
      setup.cpu_speed = static_cast<int>(v);
      i++;
    } else {
      std::fprintf(stderr, "headless-run: bad option %s\n", opt.c_str());
      usage();
      return 2;
    }
  }

  std::string error;
  if (!headless::start_machine(setup, &error)) {
    std::fprintf(stderr, "headless-run: %s\n", error.c_str());
    return 1;
  }

  bool pictures_ok = true;
  unsigned drawn = 0;
  auto on_drawn = [&](unsigned frame) {
    drawn++;
    // The choice counts drawn frames, while the file name carries the count of frame ends. With
    // --every 2 the 2nd, 4th and 6th drawn frames are written, whatever their frame numbers.
    // Testing every first also keeps the remainder from dividing by zero.
    if (picture.empty() || every <= 0 || drawn % static_cast<unsigned long>(every) != 0) return;
    std::string why;
    if (!headless::write_screen_png(numbered_path(picture, frame), &why)) {
      std::fprintf(stderr, "headless-run: %s\n", why.c_str());
      // A failed picture does not stop the run; it only turns the exit status into 1.
      pictures_ok = false;
    }
  };
  // Capture starts before the first frame runs and stops right after the last, so the file covers
  // the whole run.
  if (!wav.empty() && !audio_capture_start(wav.c_str())) {
    std::fprintf(stderr, "headless-run: cannot write %s\n", wav.c_str());
    return 1;
  }
  const headless::run_report r = headless::run_frames(static_cast<u32>(frames), on_drawn);
  bool sound_ok = true;
  long long sound_samples = 0;
  if (!wav.empty()) {
    sound_samples = audio_capture_stop();
    // A negative count means failure; the other results are still printed, but the sample line is
    // left out.
    if (sound_samples < 0) {
      std::fprintf(stderr, "headless-run: the sound file %s could not be completed\n", wav.c_str());
      sound_ok = false;
    }
  }

  // Without --every the picture is taken after the run, from the last drawn frame still in the
  // host screen. This has to come before stop_machine, which closes that screen.
  if (!picture.empty() && every <= 0) {
    // With --frames 0, for example, the screen holds no frame worth saving.
    if (r.frames_drawn == 0) {
      std::fprintf(stderr, "headless-run: no frame was drawn, no picture written\n");
      pictures_ok = false;
    } else if (!headless::write_screen_png(picture, &error)) {
      std::fprintf(stderr, "headless-run: %s\n", error.c_str());
      pictures_ok = false;
    }
  }

  std::printf("frames run: %u\n", r.frames);
  std::printf("frames drawn: %u\n", r.frames_drawn);
  std::printf("emulated cycles: %llu\n", static_cast<unsigned long long>(r.cycles));
  std::printf("host seconds: %.3f (%.3f from the first frame end to the last)\n", r.host_seconds, r.running_seconds);
  // For example, 101 frames with 0.5 s between the first frame end and the last give 100 / 50 /
  // 0.5 = 4.00.
  std::printf("speed: %.2f x real time (50 frames a second, after the first frame)\n", r.speed());
  // Measured before stop_machine, so the machine's own memory is still counted.
  const headless::resident_memory now = headless::resident_now();
  std::printf("peak resident memory: %ld KB\n", headless::peak_resident_kb());
  std::printf("resident at the end: %ld KB own data, %ld KB program and shared libraries\n", now.own_kb,
              now.files_kb);
  std::printf("processor halted: %s\n", r.halted ? "yes" : "no");
  if (!wav.empty() && sound_ok) std::printf("sound samples: %lld\n", sound_samples);
  headless::stop_machine();
  // A halted processor is reported above but does not change the exit status.
  return pictures_ok && sound_ok ? 0 : 1;
}
