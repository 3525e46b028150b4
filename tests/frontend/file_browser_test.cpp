// The file browser in a temporary directory: order and skipped names, long names and their
// ranks, paging, choosing files and entering directories, refused long paths, and a stale
// table rebuilt on entry.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "frontend/file_browser.h"
#include "frontend/pad_input.h"

namespace {

class FileBrowser : public ::testing::Test {
 protected:
  std::string root;

  void SetUp() override {
    char pattern[] = "/tmp/vornali-browser-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    reset_file_browser(root.c_str());
  }
  void TearDown() override {
    reset_file_browser();
    const std::string command = "rm -rf '" + root + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  void touch(const std::string &name) {
    std::FILE *f = std::fopen((root + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    std::fputs("x", f);
    std::fclose(f);
  }
  void make_dir(const std::string &name) { ASSERT_EQ(mkdir((root + "/" + name).c_str(), 0755), 0) << name; }

  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < dir_count; i++) out.push_back(dir_entries[i].name);
    return out;
  }
  static int index_of(const char *name) {
    for (int i = 0; i < dir_count; i++)
      if (std::strcmp(dir_entries[i].name, name) == 0) return i;
    return -1;
  }
};

TEST_F(FileBrowser, DirectoriesFirstThenFilesInByteOrderWithoutTheSkippedNames) {
  touch("b.adf");
  make_dir("sub");
  touch("a.adf");
  touch("kick.rom");
  touch("ip.bin");
  touch("1st_read.bin");
  touch("Z.adf");
  ASSERT_EQ(scan_directory("."), 0);
  const std::vector<std::string> listed = names();
  ASSERT_EQ(listed.size(), 5u);
  // The two directories keep their listing order, which the host decides.
  EXPECT_EQ((std::set<std::string>{listed[0], listed[1]}), (std::set<std::string>{"sub", ".."}));
  EXPECT_EQ(dir_entries[index_of("sub")].kind, dir_kind_directory);
  EXPECT_EQ(dir_entries[index_of("..")].kind, dir_kind_directory);
  EXPECT_EQ((std::vector<std::string>{listed[2], listed[3], listed[4]}),
            (std::vector<std::string>{"Z.adf", "a.adf", "b.adf"}));
  EXPECT_EQ(dir_entries[2].kind, 0);
  EXPECT_EQ(browser_cursor, 0);
  EXPECT_EQ(browser_first, 0);
  EXPECT_EQ(browser_end, browser_window_rows);
}

TEST_F(FileBrowser, LongNamesAreCutAndTheirRankFindsEachFullName) {
  const std::string stem = "a_very_long_name_of_a_disk_i";  // 28 characters
  ASSERT_EQ(stem.size(), 28u);
  const std::string first = stem + "mage_one.adf";
  const std::string second = stem + "mage_two.adf";
  touch(first);
  touch(second);
  ASSERT_EQ(scan_directory("."), 0);
  const std::string cut = (stem + "m");
  std::vector<int> records;
  for (int i = 0; i < dir_count; i++)
    if (cut == dir_entries[i].name) records.push_back(i);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ((std::set<int>{dir_entries[records[0]].rank, dir_entries[records[1]].rank}), (std::set<int>{0, 1}));
  char a[256];
  char b[256];
  full_entry_name(a, sizeof a, records[0]);
  full_entry_name(b, sizeof b, records[1]);
  EXPECT_EQ((std::set<std::string>{a, b}), (std::set<std::string>{first, second}));

  // Choosing each gives its own path.
  browser_cursor = records[1];
  ASSERT_EQ(browser_press(pad_cross), 1);
  EXPECT_EQ(std::string(menu_df0_choice), root + "/" + b);
}

TEST_F(FileBrowser, PagingKeepsTheCursorInTheWindow) {
  for (int i = 0; i < 19; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "disk%02d.adf", i);
    touch(name);
  }
  ASSERT_EQ(scan_directory("."), 0);
  ASSERT_EQ(dir_count, 20);  // with ".."
  browser_begin_frame();
  browser_press(pad_r);
  browser_keep_cursor_visible();
  EXPECT_EQ(browser_cursor, 19);
  EXPECT_EQ(browser_first, 7);
  EXPECT_EQ(browser_end, 20);
  browser_begin_frame();
  browser_press(pad_left);
  browser_keep_cursor_visible();
  EXPECT_EQ(browser_cursor, 6);
  EXPECT_EQ(browser_first, 6);
  EXPECT_EQ(browser_end, 19);
  browser_begin_frame();
  browser_press(pad_l);
  browser_keep_cursor_visible();
  EXPECT_EQ(browser_cursor, 0);
  EXPECT_EQ(browser_first, 0);
  EXPECT_EQ(browser_end, 13);
}

TEST_F(FileBrowser, CursorMovesWithinTheTable) {
  for (int i = 0; i < 9; i++) touch(std::string(1, static_cast<char>('a' + i)) + ".adf");
  ASSERT_EQ(scan_directory("."), 0);
  ASSERT_EQ(dir_count, 10);
  const struct {
    int from;
    int button;
    int to;
  } moves[] = {
      {5, pad_right, 9}, {5, pad_left, 0}, {0, pad_up, 0}, {9, pad_down, 9}, {4, pad_down, 5},
      {4, pad_up, 3},    {0, pad_right, 9}, {9, pad_left, 0}, {3, pad_l, 0},   {3, pad_r, 9},
  };
  for (const auto &m : moves) {
    browser_cursor = m.from;
    browser_begin_frame();
    EXPECT_EQ(browser_press(m.button), 0);
    EXPECT_EQ(browser_cursor, m.to) << "from " << m.from << " by button " << m.button;
  }
}

TEST_F(FileBrowser, AnEmptyTableKeepsTheCursorAtZero) {
  ASSERT_EQ(dir_count, 0);
  for (int button : {pad_down, pad_right, pad_r, pad_up, pad_left, pad_cross}) {
    browser_begin_frame();
    browser_press(button);
    EXPECT_EQ(browser_cursor, 0);
  }
  EXPECT_EQ(menu_df0_choice[0], 0);
}

TEST_F(FileBrowser, CrossAndSquareChooseForTheTwoDrivesAndCircleLeaves) {
  touch("game.adf");
  ASSERT_EQ(scan_directory("."), 0);
  browser_cursor = index_of("game.adf");
  browser_begin_frame();
  EXPECT_EQ(browser_press(pad_square), 1);
  EXPECT_EQ(std::string(menu_df1_choice), root + "/game.adf");
  EXPECT_EQ(menu_df0_choice[0], 0);
  browser_begin_frame();
  EXPECT_EQ(browser_press(pad_cross), 1);
  EXPECT_EQ(std::string(menu_df0_choice), root + "/game.adf");

  std::strcpy(menu_df0_choice, "kept");
  browser_begin_frame();
  EXPECT_EQ(browser_press(pad_circle), -1);
  EXPECT_STREQ(menu_df0_choice, "kept");
}

// One press enters one directory: the choice runs once, and ".." leads back up.
TEST_F(FileBrowser, EnteringADirectoryScansItOnce) {
  make_dir("sub");
  ASSERT_EQ(mkdir((root + "/sub/sub").c_str(), 0755), 0);
  touch("sub/inner.adf");
  ASSERT_EQ(scan_directory("."), 0);
  browser_cursor = index_of("sub");
  browser_begin_frame();
  browser_press(pad_down);  // a flag gathered earlier in the frame
  browser_cursor = index_of("sub");
  EXPECT_EQ(browser_press(pad_cross), 0);
  EXPECT_EQ(std::string(browser_directory), root + "/sub");
  EXPECT_GE(index_of("inner.adf"), 0);
  EXPECT_EQ(browser_cursor, 0);
  // The flags of the frame went with the choice: a later press acts on its own.
  browser_press(pad_right);
  EXPECT_EQ(browser_cursor, dir_count - 1);

  browser_cursor = index_of("..");
  browser_begin_frame();
  EXPECT_EQ(browser_press(pad_square), 0);
  EXPECT_EQ(std::string(browser_directory), root);
  EXPECT_GE(index_of("sub"), 0);
}

// Paths hold what the host allows: in a directory whose path is nearly the host's limit a
// file is chosen with its whole path, and one whose path would pass the limit is refused
// with a message; nothing is cut.
TEST_F(FileBrowser, ChoicesHoldPathsUpToTheHostLimitAndRefuseLongerOnes) {
  // Directory levels of up to 100 characters, down to 30 characters short of the limit.
  const long target = static_cast<long>(host_path_size) - 30;
  std::string relative;
  for (;;) {
    const long separator = relative.empty() ? 0 : 1;
    const long left = target - static_cast<long>(root.size() + 1 + relative.size()) - separator;
    if (left <= 0) break;
    relative += std::string(separator, '/') + std::string(left < 100 ? left : 100, 'd');
    make_dir(relative);
  }
  const std::string deep = root + "/" + relative;
  const std::string fitting = "short.adf";
  const std::string too_long = std::string(40, 'n') + ".adf";  // passes the limit by about 5
  ASSERT_LT(deep.size() + 1 + fitting.size(), host_path_size);
  ASSERT_GE(deep.size() + 1 + too_long.size(), host_path_size);
  // A path past the limit cannot be opened whole: the file is made beside its directory.
  const int dir_fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir_fd, 0);
  for (const std::string &name : {fitting, too_long}) {
    const int fd = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  close(dir_fd);

  ASSERT_EQ(scan_directory(relative.c_str()), 0);
  EXPECT_EQ(std::string(browser_directory), deep);
  ASSERT_EQ(dir_count, 3);  // "..", and the two files

  std::strcpy(menu_df0_choice, "before");
  browser_cursor = index_of(too_long.substr(0, dir_name_cut).c_str());
  ASSERT_GE(browser_cursor, 0);
  browser_begin_frame();
  EXPECT_EQ(browser_press(pad_cross), 0);
  EXPECT_STREQ(menu_df0_choice, "before");
  EXPECT_STREQ(browser_message_text(), "Path too long");
  // The next press only takes the message away; the one after acts.
  browser_cursor = index_of(fitting.c_str());
  EXPECT_EQ(browser_press(pad_square), 0);
  EXPECT_STREQ(browser_message_text(), "");
  EXPECT_EQ(browser_press(pad_square), 1);
  EXPECT_EQ(std::string(menu_df1_choice), deep + "/" + fitting);
}

TEST_F(FileBrowser, ADirectoryThatCannotBeOpenedLeavesAnEmptyTable) {
  touch("a.adf");
  ASSERT_EQ(scan_directory("."), 0);
  EXPECT_EQ(scan_directory("missing"), -1);
  EXPECT_EQ(dir_count, 0);
  EXPECT_EQ(std::string(browser_directory), root);
}

// Every visit checks the kept table first: a deleted file makes the browser list again.
TEST_F(FileBrowser, AStaleTableIsRebuiltOnEntry) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  touch("a.adf");
  touch("b.adf");
  ASSERT_EQ(scan_directory("."), 0);
  ASSERT_EQ(dir_count, 3);
  ASSERT_EQ(std::remove((root + "/a.adf").c_str()), 0);

  SDL_Event circle;
  std::memset(&circle, 0, sizeof circle);
  circle.type = SDL_JOYBUTTONDOWN;
  circle.jbutton.button = pad_circle;
  ASSERT_EQ(SDL_PushEvent(&circle), 0);
  EXPECT_EQ(run_file_browser(), -1);
  EXPECT_EQ(dir_count, 2);
  EXPECT_EQ(index_of("a.adf"), -1);
  SDL_Quit();
}

TEST(BrowserPaths, JoinNames) {
  const struct {
    const char *dir;
    const char *path;
    const char *joined;
  } cases[] = {
      {".", ".", "."},           {".", "disks", "./disks"},     {"./disks", "..", "."},
      {".", "..", "./.."},       {"./..", "..", "./../.."},     {"./../x", "..", "./.."},
      {"/tmp/a", "..", "/tmp"},  {"/a", "..", "/"},             {"/", "..", "/"},
      {"/", "etc", "/etc"},      {"./a", "b/../c", "./a/c"},    {"./a", "./b//c", "./a/b/c"},
  };
  for (const auto &c : cases) {
    char out[64];
    ASSERT_TRUE(browser_join(out, sizeof out, c.dir, c.path)) << c.dir << " + " << c.path;
    EXPECT_STREQ(out, c.joined) << c.dir << " + " << c.path;
  }
  char small[8];
  EXPECT_FALSE(browser_join(small, sizeof small, "./abc", "defgh"));
}

}  // namespace
