// The whole program: the `vornali` binary started under SDL's dummy drivers in a folder of
// its own (the menu data, a Kickstart stand-in assembled by the build, a disk image),
// driven by key events of the desktop pad stand-in that the pad-script library hands it.
// It passes the splash and the start-up menu, picks the disk in the file browser, runs the
// machine, opens the options menu with Select, runs again and is left with a quit event.
#include <gtest/gtest.h>

#include <SDL_keysym.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/frontend_fixture.h"
#include "frontend/program_runner.h"

namespace {

using namespace program_test;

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

// Without a Kickstart file the retry screen waits for a key after each failed load, and the
// error stream says why; the tenth failure ends the program with status 1.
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
  const std::string said = read_text(side / "errors.txt");
  EXPECT_EQ(status, 1) << said;
  // Each failed attempt says which file and why.
  EXPECT_NE(said.find(std::string("Kickstart file kick.rom cannot be read: ") + std::strerror(ENOENT)),
            std::string::npos)
      << said;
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
