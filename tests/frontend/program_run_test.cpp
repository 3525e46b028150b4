// The whole program: the `vornali` binary started under SDL's dummy drivers in a folder of
// its own (the menu data, a Kickstart stand-in assembled by the build, a disk image),
// driven by key events of the desktop pad stand-in that the pad-script library hands it.
// It passes the splash and the start-up menu, picks the disk in the file browser, runs the
// machine, opens the options menu with Select, runs again and is left with a quit event.
#include <gtest/gtest.h>

#include <SDL_keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend/frontend_fixture.h"

namespace {

namespace fs = std::filesystem;

fs::path build_dir() { return fs::path(VORNALI_ASM_DIR).parent_path(); }

struct counts {
  long flips, polls, updates;
};

std::map<std::string, counts> read_report(const fs::path &path) {
  std::map<std::string, counts> marks;
  std::ifstream in(path);
  std::string name;
  counts c;
  while (in >> name >> c.flips >> c.polls >> c.updates) marks[name] = c;
  return marks;
}

std::string read_text(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program in folder with the script; its exit status, or -1 when it had to be
// stopped after the time limit.
int run_program(const fs::path &folder, const fs::path &script, const fs::path &report, const fs::path &errors) {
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
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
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

TEST(ProgramRun, MenusDiskChoiceAndFramesWithScriptedPadKeys) {
  ASSERT_TRUE(fs::exists(build_dir() / "vornali")) << "build the vornali program first";
  ASSERT_TRUE(fs::exists(build_dir() / "tools" / "pad-script" / "libvornali_pad_script.so"));

  frontend_test::start_folder folder(true);
  // The Kickstart stand-in, padded to a 256 KB ROM.
  {
    const std::string rom = read_text(fs::path(VORNALI_ASM_DIR) / "frontend_idle.bin");
    ASSERT_FALSE(rom.empty());
    std::ofstream out("kick.rom", std::ios::binary);
    out << rom << std::string(262144 - rom.size(), '\0');
  }
  {
    std::ofstream out("game.adf", std::ios::binary);
    out << std::string(901120, '\0');
  }

  char pattern[] = "/tmp/vornali-script-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path side = pattern;
  const fs::path script = side / "script.txt";
  const fs::path report = side / "report.txt";
  const fs::path errors = side / "errors.txt";
  {
    std::ofstream out(script);
    out << "mark start\n"
        << "tap " << SDLK_INSERT << "\n"  // Square: the file browser
        << "flips 1\n"
        << "tap " << SDLK_F10 << "\n"  // R: the last record, game.adf
        << "flips 1\n"
        << "tap " << SDLK_END << "\n"  // Cross: game.adf into df0
        << "flips 1\n"
        << "tap " << SDLK_F9 << "\n"  // L: run
        << "flips 11\n"                // the menu slides out
        << "mark running\n"
        << "polls 100\n"
        << "mark select\n"
        << "tap " << SDLK_F12 << "\n"  // Select: the options menu
        << "flips 25\n"
        << "mark menu\n"
        << "tap " << SDLK_F9 << "\n"  // L: run again
        << "flips 11\n"
        << "mark running_again\n"
        << "polls 50\n"
        << "mark end\n"
        << "quit\n";
  }

  const int status = run_program(folder.path(), script, report, errors);
  const std::string said = read_text(errors);
  EXPECT_EQ(status, 0) << said;

  const auto marks = read_report(report);
  for (const char *name : {"start", "running", "select", "menu", "running_again", "end"})
    ASSERT_TRUE(marks.count(name)) << "the script stopped before " << name << "; errors: " << said;
  // The splash and the first menu were shown.
  EXPECT_GE(marks.at("running").flips - marks.at("start").flips, 42 + 11);
  // The machine ran a hundred frames without a menu, and drew them.
  EXPECT_EQ(marks.at("select").flips, marks.at("running").flips);
  EXPECT_GE(marks.at("select").polls - marks.at("running").polls, 100);
  EXPECT_GE(marks.at("select").updates - marks.at("running").updates, 40);
  // Select opened the menu, L left it, and the machine drew again.
  EXPECT_GE(marks.at("menu").flips - marks.at("select").flips, 25);
  EXPECT_EQ(marks.at("end").flips, marks.at("running_again").flips);
  EXPECT_GE(marks.at("end").updates - marks.at("running_again").updates, 20);
  // The chosen disk went into df0 without complaint.
  EXPECT_EQ(said.find("game.adf"), std::string::npos) << said;

  std::error_code ignored;
  fs::remove_all(side, ignored);
}

// Without a Kickstart file the retry screen waits for a key after each failed load; the
// tenth failure ends the program with status 1.
TEST(ProgramRun, TheKickstartRetryScreenGivesUpAfterTenAttempts) {
  ASSERT_TRUE(fs::exists(build_dir() / "vornali")) << "build the vornali program first";
  frontend_test::start_folder folder(true);
  char pattern[] = "/tmp/vornali-script-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path side = pattern;
  {
    std::ofstream out(side / "script.txt");
    out << "mark start\n";
    // Each attempt: the error screen, the queue emptied (one empty poll), a key, the
    // backdrop.
    for (int attempt = 0; attempt < 10; attempt++) out << "polls 1\ntap " << SDLK_SPACE << "\nflips 2\nmark try\n";
  }
  const int status = run_program(folder.path(), side / "script.txt", side / "report.txt", side / "errors.txt");
  EXPECT_EQ(status, 1) << read_text(side / "errors.txt");
  std::ifstream report(side / "report.txt");
  std::string name;
  counts c{};
  std::vector<long> flips;
  while (report >> name >> c.flips >> c.polls >> c.updates) flips.push_back(c.flips);
  // Each mark is written at the first poll of the next attempt, after its error screen; the
  // tenth attempt ends the program, so the last mark never comes. Ten attempts, two pictures
  // each, after the 42 of the splash (more would wait for a key that never comes).
  ASSERT_EQ(flips.size(), 10u);
  EXPECT_EQ(flips.front(), 42 + 1);
  EXPECT_EQ(flips.back(), 42 + 2 * 9 + 1);
  std::error_code ignored;
  fs::remove_all(side, ignored);
}

}  // namespace
