// Leaving through the host's quit: what the machine wrote to a disk is saved before the
// machine stops.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/machine.h"
#include "frontend/frontend_fixture.h"
#include "frontend/host_events.h"
#include "frontend/options_menu.h"
#include "io/diskfile.h"

namespace {

// Writes into a disk image through the diskfile calls, then pushes SDL's quit event and polls the
// input, expecting a change file beside the image by the time run_request is -1. The helper counts
// those files before and after the poll. The open disk, the run request and the quit state are
// shared globals, so the test resets them at its end.
int change_files_in(const std::filesystem::path &folder) {
  int n = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".ads") n++;
  return n;
}

TEST(Leaving, AHostQuitSavesTheDisksChangesFirst) {
  frontend_test::start_folder folder(false);
  {
    std::ofstream image("written.adf", std::ios::binary);
    image << std::string(901120, '\0');
  }
  diskfile_reset();
  opt_save_disks = -1;
  void *disk = diskfile_open("written.adf", "rb");
  ASSERT_NE(disk, nullptr);
  // The image holds 901120 / 512 = 1760 blocks, so block 880 is halfway.
  ASSERT_EQ(diskfile_seek(disk, 512 * 880, SEEK_SET), 0);
  const char block[] = "written by the machine";
  ASSERT_EQ(diskfile_write(block, 1, sizeof block, disk), sizeof block);
  // The write alone creates no change file; it appears with the quit.
  EXPECT_EQ(change_files_in(folder.path()), 0);

  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  reset_host_input();
  run_request = 0;
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 0);
  poll_host_input();
  EXPECT_EQ(run_request, -1);
  EXPECT_EQ(change_files_in(folder.path()), 1);

  SDL_Quit();
  run_request = 0;
  reset_host_quit();
  diskfile_reset();
}

}  // namespace
