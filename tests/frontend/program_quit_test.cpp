// The whole program leaving in order: a quit signal at any moment (the file browser open,
// just after the options menu, the machine running) ends it with the disk's last changes
// saved; named pipes as the Kickstart file, as a disk image or in a browsed folder never
// block it; a save that cannot be made is said and shows in the exit status.
//
// The disk is the project's boot disk (tests/asm/boot_disk.s) on the built-in boot ROM: it
// writes a sector and, made to stay, writes the sector again with other contents when a key
// comes, then waits for ever.
#include <gtest/gtest.h>

#include <SDL_keysym.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "../../tools/make-adf/adf_pack.h"
#include "frontend/frontend_fixture.h"
#include "frontend/program_runner.h"
#include "io/change_file.h"
#include "io/diskfile.h"

namespace {

using namespace program_test;
using bytes = std::vector<u8>;

constexpr std::size_t track_2 = 22;    // first sector of track 2, which the disk rewrites
constexpr std::size_t written = 27;    // its sector 5
constexpr std::size_t stay_flag = 2044;

bytes sector_of(u32 factor, u32 add) {
  bytes s(512);
  for (u32 k = 0; k < 512; k++) s[k] = static_cast<u8>(k * factor + add);
  return s;
}
// The sector as the disk writes it first, and after the key.
const bytes first_contents = sector_of(3, 1);
const bytes last_contents = sector_of(5, 2);

bytes boot_disk(bool stay) {
  const std::string program = read_text(fs::path(VORNALI_ASM_DIR) / "boot_disk.bin");
  bytes track(5632);
  for (std::size_t i = 0; i < track.size(); i++) track[i] = static_cast<u8>(i * 7 + 3);
  std::string error;
  bytes disk = adf_pack::make_disk(bytes(program.begin(), program.end()), {{track, track_2}}, error);
  if (stay && !disk.empty()) disk[stay_flag + 3] = 1;
  return disk;
}

void write_bytes(const fs::path &path, const bytes &b) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The change file's name for the disk ("XXXXXXXX.ads"), from the image as loaded.
std::string change_name(const bytes &disk) {
  bytes held(diskfile_capacity, 0);
  std::copy(disk.begin(), disk.end(), held.begin());
  char name[16];
  change_file_name(image_checksum(held.data(), diskfile_capacity), name);
  return name + 2;
}

// The 512 bytes of a block in a change file, or nothing.
bytes block_in_change_file(const fs::path &path, u32 block) {
  const std::string f = read_text(path);
  if (f.size() < 4) return {};
  const u32 length = static_cast<u8>(f[0]) | static_cast<u8>(f[1]) << 8 | static_cast<u8>(f[2]) << 16 |
                     static_cast<u32>(static_cast<u8>(f[3])) << 24;
  if (length + 4 > f.size()) return {};
  bytes list(change_list_capacity);
  uLongf out = list.size();
  if (uncompress(list.data(), &out, reinterpret_cast<const u8 *>(f.data()) + 4, length) != Z_OK) return {};
  for (uLongf at = 0; at + change_record_bytes <= out; at += change_record_bytes)
    if ((list[at] | list[at + 1] << 8 | list[at + 2] << 16 | static_cast<u32>(list[at + 3]) << 24) == block)
      return bytes(list.begin() + static_cast<long>(at) + 4, list.begin() + static_cast<long>(at) + 516);
  return {};
}

// A run folder with the menu data, an empty kick.rom (so the built-in boot ROM starts the
// disk) and the boot disk as disks/df0.adf.
struct run_folder {
  frontend_test::start_folder folder{true};
  bytes disk;

  explicit run_folder(bool stay) : disk(boot_disk(stay)) {
    fs::create_directory(folder.path() / "disks");
    write_bytes(folder.path() / "disks" / "df0.adf", disk);
    write_bytes(folder.path() / "kick.rom", {});
  }
  fs::path change_file() const { return folder.path() / change_name(disk); }
};

// Script lines: one pad key a frame, as the menus take them (a menu frame ends with a flip).
struct script {
  std::vector<std::string> lines;
  script &tap(int key, int flips = 1) {
    lines.push_back("tap " + std::to_string(key));
    lines.push_back("flips " + std::to_string(flips));
    return *this;
  }
  script &line(const std::string &l) {
    lines.push_back(l);
    return *this;
  }
  // The start-up menu: throttle 0 (every line of every frame runs, so the disk turns as it
  // would), frame skip 0 (frames run unpaced), and Run.
  script &start_machine() {
    tap(SDLK_DOWN).tap(SDLK_LEFT).tap(SDLK_LEFT).tap(SDLK_LEFT);
    return tap(SDLK_DOWN).tap(SDLK_RIGHT).tap(SDLK_F9, 11).line("mark running");
  }
  void write(const fs::path &path) const {
    std::ofstream out(path);
    for (const std::string &l : lines) out << l << "\n";
  }
};

// --- Quit signals ---

enum class moment { running, browser_open, menu_just_left };

struct signal_case {
  const char *name;
  int signal_number;
  moment when;
};

class QuitSignal : public ::testing::TestWithParam<signal_case> {};

TEST_P(QuitSignal, EndsTheProgramInOrderWithTheLastChangesSaved) {
  ASSERT_TRUE(fs::exists(build_dir() / "vornali")) << "build the vornali program first";
  run_folder run(true);
  ASSERT_EQ(run.disk.size(), adf_pack::disk_bytes);
  side_folder side;
  script s;
  s.start_machine();
  // The first write has been saved by the disk checks; the key makes the second, whose
  // save would come some 40 frames after it: the signal comes well before.
  s.line("exists " + run.change_file().string()).line("mark first_saved");
  s.line("tap " + std::to_string(SDLK_a)).line("polls 30");  // the machine's frames do not flip
  switch (GetParam().when) {
    case moment::running:
      break;
    case moment::browser_open:
      s.tap(SDLK_F12, 25).tap(SDLK_INSERT, 12);
      break;
    case moment::menu_just_left:
      s.tap(SDLK_F12, 25).tap(SDLK_F9, 11);
      break;
  }
  s.line("mark signal").line("signal " + std::to_string(GetParam().signal_number));
  s.write(side.script());

  const int status = run_program(run.folder.path(), side.script(), side.report(), side.errors(), 90);
  const std::string said = read_text(side.errors());
  const auto marks = read_report(side.report());
  ASSERT_TRUE(marks.count("signal")) << "the script stopped early; errors: " << said;
  EXPECT_EQ(status, 0) << said;
  EXPECT_EQ(block_in_change_file(run.change_file(), written), last_contents) << said;
}

INSTANTIATE_TEST_SUITE_P(Moments, QuitSignal,
                         ::testing::Values(signal_case{"hangup_while_running", SIGHUP, moment::running},
                                           signal_case{"term_with_the_browser_open", SIGTERM, moment::browser_open},
                                           signal_case{"interrupt_just_after_the_menu", SIGINT, moment::menu_just_left}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- Named pipes ---

TEST(NamedPipes, AsTheKickstartFileGiveTheRetryScreenAndTheReason) {
  ASSERT_TRUE(fs::exists(build_dir() / "vornali"));
  frontend_test::start_folder folder(true);
  ASSERT_EQ(mkfifo((folder.path() / "kick.rom").c_str(), 0600), 0);
  side_folder side;
  script s;
  s.line("mark start").line("polls 1").tap(SDLK_SPACE, 2).line("mark retried").line("quit");
  s.write(side.script());
  const int status = run_program(folder.path(), side.script(), side.report(), side.errors(), 60);
  const std::string said = read_text(side.errors());
  EXPECT_EQ(status, 1) << said;
  EXPECT_TRUE(read_report(side.report()).count("retried")) << said;
  EXPECT_NE(said.find("Kickstart file kick.rom cannot be read: not a regular file"), std::string::npos) << said;
}

// A pipe as the default df1 image, and one in the folder the browser lists: visited twice
// (the second visit checks the files of the kept listing) and chosen for df1.
TEST(NamedPipes, AsDiskImagesOrInABrowsedFolderAreRefusedWithoutBlocking) {
  ASSERT_TRUE(fs::exists(build_dir() / "vornali"));
  run_folder run(true);
  ASSERT_EQ(mkfifo((run.folder.path() / "pipe.adf").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((run.folder.path() / "disks" / "df1.adf").c_str(), 0600), 0);
  side_folder side;
  script s;
  s.tap(SDLK_INSERT, 12).tap(SDLK_PAGEUP, 12);                     // the browser, and back
  s.tap(SDLK_INSERT, 12).tap(SDLK_F10).tap(SDLK_INSERT, 25);       // again: the last file, pipe.adf, for df1
  s.start_machine().line("polls 80").line("mark ran").line("quit");
  s.write(side.script());
  const int status = run_program(run.folder.path(), side.script(), side.report(), side.errors(), 60);
  const std::string said = read_text(side.errors());
  EXPECT_EQ(status, 0) << said;
  EXPECT_TRUE(read_report(side.report()).count("ran")) << said;
  EXPECT_NE(said.find("./disks/df1.adf cannot be loaded: not a regular file"), std::string::npos) << said;
  EXPECT_NE(said.find("./pipe.adf cannot be loaded: not a regular file"), std::string::npos) << said;
}

// --- A save that cannot be made ---

// A folder in the change file's place, which no file can replace; a folder that is not
// empty in the place where it would be set aside keeps it there.
TEST(FailedSave, IsSaidWithItsReasonAndEndsTheProgramWithANonZeroStatus) {
  ASSERT_TRUE(fs::exists(build_dir() / "vornali"));
  run_folder run(false);  // the disk quits by itself once its write had time to be saved
  ASSERT_TRUE(fs::create_directory(run.change_file()));
  const fs::path aside = run.change_file().string() + ".bad";
  ASSERT_TRUE(fs::create_directories(aside / "full"));
  side_folder side;
  script s;
  s.start_machine();
  s.write(side.script());
  const int status = run_program(run.folder.path(), side.script(), side.report(), side.errors(), 60);
  const std::string said = read_text(side.errors());
  EXPECT_EQ(status, exit_status_changes_unsaved) << said;
  EXPECT_NE(said.find("changes to disk could not be saved in ./" + change_name(run.disk) + ": " + std::strerror(EISDIR)),
            std::string::npos)
      << said;
}

}  // namespace
