// Runs of the whole program for the front-end tests: the `vornali` binary started under
// SDL's dummy drivers in a folder of its own, driven by the pad-script library (preloaded),
// which hands it key events and signals at moments of a script and reports its counts.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace program_test {

namespace fs = std::filesystem;

inline fs::path build_dir() { return fs::path(VORNALI_ASM_DIR).parent_path(); }

struct counts {
  long flips, polls, updates;
};

inline std::map<std::string, counts> read_report(const fs::path &path) {
  std::map<std::string, counts> marks;
  std::ifstream in(path);
  std::string name;
  counts c;
  while (in >> name >> c.flips >> c.polls >> c.updates) marks[name] = c;
  return marks;
}

inline std::string read_text(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program in folder with the script; its exit status, 1000 + the signal that ended
// it, or -1 when it had to be stopped after the time limit (seconds).
inline int run_program(const fs::path &folder, const fs::path &script, const fs::path &report, const fs::path &errors,
                       int seconds = 120) {
  const std::string program = (build_dir() / "vornali").string();
  const std::string preload = (build_dir() / "tools" / "pad-script" / "libvornali_pad_script.so").string();
  // The environment is made before the fork: the child only changes folder, sends its error
  // stream to a file and starts the program.
  std::vector<std::string> env;
  for (char **e = environ; *e; e++) {
    const std::string entry = *e;
    if (entry.rfind("SDL_", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("SDL_VIDEODRIVER=dummy");
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("LD_PRELOAD=" + preload);
  env.push_back("VORNALI_PAD_SCRIPT=" + script.string());
  env.push_back("VORNALI_PAD_REPORT=" + report.string());
  // A sanitizer build: the preloaded library comes before the sanitizer's runtime.
  const char *asan = std::getenv("ASAN_OPTIONS");
  env.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                "verify_asan_link_order=0");
  std::vector<char *> envp;
  for (std::string &e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
  const std::string errors_path = errors.string();
  const std::string folder_path = folder.string();

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder_path.c_str()) != 0) _exit(126);
    const int fd = open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 2) < 0) _exit(126);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  if (child < 0) return -2;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limit) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// A folder beside the run for the script, the report and the error stream; removed at the end.
class side_folder {
 public:
  side_folder() {
    char pattern[] = "/tmp/vornali-script-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path_ = pattern;
  }
  ~side_folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  side_folder(const side_folder &) = delete;
  side_folder &operator=(const side_folder &) = delete;
  fs::path script() const { return path_ / "script.txt"; }
  fs::path report() const { return path_ / "report.txt"; }
  fs::path errors() const { return path_ / "errors.txt"; }

 private:
  fs::path path_;
};

}  // namespace program_test
