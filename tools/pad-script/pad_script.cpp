// pad-script: a small library preloaded into the program (LD_PRELOAD) by the tests that run
// the whole program. It stands between the program and SDL: it counts the program's screen
// flips, row updates and empty event polls, and at moments given by those counts it hands
// the program key events from a script instead of the host's, so that the menus and the
// pad can be driven without a keyboard. The program itself is not changed in any way.
//
// VORNALI_PAD_SCRIPT names the script, one command a line:
//   tap <SDL key symbol>    a key pressed and released
//   down <symbol>, up <symbol>
//   flips <n>               wait until the program has flipped the screen n more times
//   polls <n>               wait until the program has found the event queue empty n more times
// (a wait counts from the moment the step before it was done; events queued before it are
// handed out meanwhile)
//   exists <path>           wait until a file of that path exists (checked at each poll)
//   mark <name>             write the counts so far to the report under that name
//   signal <number>         raise that signal in the program, as a user's kill would send it
//   quit                    hand out quit events from now on (at every other empty poll)
// VORNALI_PAD_REPORT names the report: one line "<name> <flips> <polls> <updates>" a mark.
#include <SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

enum class command { tap, down, up, flips, polls, exists, mark, signal, quit };

struct step {
  command what;
  long value;
  std::string name;
};

struct script_state {
  bool loaded = false;
  std::vector<step> steps;
  std::size_t next = 0;
  bool waiting = false;
  long target = 0;
  bool quitting = false;
  bool quit_handed = false;
  std::deque<SDL_Event> pending;
  long flips = 0;
  long polls = 0;
  long updates = 0;
  std::string report_path;
  std::string report;
};

script_state &state() {
  static script_state s;
  return s;
}

template <typename F>
F next_symbol(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void load_script(script_state &s) {
  s.loaded = true;
  const char *path = std::getenv("VORNALI_PAD_SCRIPT");
  const char *report = std::getenv("VORNALI_PAD_REPORT");
  if (report) s.report_path = report;
  if (!path) return;
  std::FILE *f = std::fopen(path, "r");
  if (!f) return;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char word[32] = {};
    char arg[128] = {};
    const int n = std::sscanf(line, "%31s %127s", word, arg);
    if (n < 1 || word[0] == '#') continue;
    const std::string w = word;
    step st{command::quit, std::atol(arg), arg};
    if (w == "tap") st.what = command::tap;
    else if (w == "down") st.what = command::down;
    else if (w == "up") st.what = command::up;
    else if (w == "flips") st.what = command::flips;
    else if (w == "polls") st.what = command::polls;
    else if (w == "exists") st.what = command::exists;
    else if (w == "mark") st.what = command::mark;
    else if (w == "signal") st.what = command::signal;
    else if (w == "quit") st.what = command::quit;
    else continue;
    s.steps.push_back(st);
  }
  std::fclose(f);
}

void write_report(script_state &s) {
  if (s.report_path.empty()) return;
  std::FILE *f = std::fopen(s.report_path.c_str(), "w");
  if (!f) return;
  std::fputs(s.report.c_str(), f);
  std::fclose(f);
}

void queue_key(script_state &s, bool down, long symbol) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = static_cast<SDLKey>(symbol);
  s.pending.push_back(e);
}

// Runs the script's steps as far as their waits allow.
void advance(script_state &s) {
  while (s.next < s.steps.size()) {
    const step &st = s.steps[s.next];
    switch (st.what) {
      case command::tap:
        queue_key(s, true, st.value);
        queue_key(s, false, st.value);
        break;
      case command::down:
        queue_key(s, true, st.value);
        break;
      case command::up:
        queue_key(s, false, st.value);
        break;
      case command::flips:
      case command::polls: {
        const long now = st.what == command::flips ? s.flips : s.polls;
        if (!s.waiting) {
          s.waiting = true;
          s.target = now + st.value;
        }
        if (now < s.target) return;
        s.waiting = false;
        break;
      }
      case command::exists: {
        struct stat info;
        if (stat(st.name.c_str(), &info) != 0) return;
        break;
      }
      case command::signal:
        // The step counts as done before the signal, which may end the program.
        s.next++;
        raise(static_cast<int>(st.value));
        continue;
      case command::mark:
        s.report += st.name + " " + std::to_string(s.flips) + " " + std::to_string(s.polls) + " " +
                    std::to_string(s.updates) + "\n";
        write_report(s);
        break;
      case command::quit:
        s.quitting = true;
        break;
    }
    s.next++;
  }
}

// SDL polls its own queue from inside some calls (SDL_EventState empties it): those polls
// are SDL's business, not the program's.
bool called_from_sdl(void *return_address) {
  Dl_info info;
  return dladdr(return_address, &info) && info.dli_fname && std::strstr(info.dli_fname, "libSDL-1.2");
}

}  // namespace

extern "C" {

int SDL_PollEvent(SDL_Event *event) {
  static auto real = next_symbol<int (*)(SDL_Event *)>("SDL_PollEvent");
  if (called_from_sdl(__builtin_return_address(0))) return real(event);
  script_state &s = state();
  if (!s.loaded) load_script(s);
  // A wait that follows events starts counting when they are queued, not when the last of
  // them has been taken.
  advance(s);
  if (!s.pending.empty()) {
    if (event) {
      *event = s.pending.front();
      s.pending.pop_front();
    }
    return 1;
  }
  const int got = real(event);
  if (got) return got;
  // A quit is handed out at every other empty poll, so that a loop that polls until the
  // queue is empty still ends.
  if (s.quitting && (s.quit_handed = !s.quit_handed)) {
    if (event) {
      std::memset(event, 0, sizeof *event);
      event->type = SDL_QUIT;
    }
    return 1;
  }
  s.polls++;
  return 0;
}

int SDL_Flip(SDL_Surface *screen) {
  static auto real = next_symbol<int (*)(SDL_Surface *)>("SDL_Flip");
  state().flips++;
  return real(screen);
}

void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
  static auto real = next_symbol<void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect");
  state().updates++;
  real(screen, x, y, w, h);
}

void SDL_UpdateRects(SDL_Surface *screen, int count, SDL_Rect *rects) {
  static auto real = next_symbol<void (*)(SDL_Surface *, int, SDL_Rect *)>("SDL_UpdateRects");
  state().updates++;
  real(screen, count, rects);
}

}  // extern "C"
