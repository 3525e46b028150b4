// Disk change files: a write comes back at the next load of the same image, saving waits
// eight checks, saving off writes and reads nothing, hostile change files are refused whole
// and set aside, and no change is lost on shut-down, a new image, an undone change, a
// setting changed after the load or a failed save, which says why.
#include <dirent.h>
#include <signal.h>

#include "floppy_fixture.h"

namespace floppy_test {
namespace {

class ChangeFile : public floppy_fixture {
 protected:
  void *open_adf(u32 salt = 0) {
    if (!file_exists(path("disk.adf"))) write_file(path("disk.adf"), adf_bytes(adf_size, salt));
    return diskfile_open(path("disk.adf").c_str(), "rb");
  }
  static void write_block(void *h, u32 block, u8 fill) {
    u8 data[512];
    std::memset(data, fill, sizeof data);
    ASSERT_EQ(diskfile_seek(h, static_cast<long>(block * 512), 0), 0);
    ASSERT_EQ(diskfile_write(data, 1, 512, h), 512u);
  }
  static void checks(int slot, int n) {
    for (int i = 0; i < n; i++) diskfile_save_changes(slot);
  }
};

TEST_F(ChangeFile, OneSectorWrittenComesBackAtTheNextLoad) {
  void *h = open_adf();
  ASSERT_NE(h, nullptr);
  write_block(h, 37, 0xC3);
  std::string name = change_name_of(0);
  checks(0, 7);
  EXPECT_FALSE(file_exists(name));  // the delay runs for seven checks
  checks(0, 1);
  ASSERT_TRUE(file_exists(name));
  EXPECT_EQ(diskfile[0].dirty, 0u);
  bytes list = inflate_change_file(name);
  ASSERT_EQ(list.size(), change_record_bytes);
  EXPECT_EQ(list[0], 37);
  EXPECT_EQ(list[4], 0xC3);
  EXPECT_FALSE(file_exists(name + ".new"));

  diskfile_close(h);
  diskfile_reset();
  h = open_adf();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(diskfile[0].image_buffer[37 * 512 + 100], 0xC3);
  EXPECT_EQ(diskfile[0].last_saved_checksum, image_checksum(diskfile[0].image_buffer, diskfile_capacity));
  // The name comes from the image as loaded, so it stays the same.
  EXPECT_EQ(change_name_of(0), name);
}

TEST_F(ChangeFile, EachNewFileHoldsEveryChangeSinceTheImageWasLoaded) {
  void *h = open_adf();
  write_block(h, 3, 0x11);
  checks(0, 8);
  diskfile_close(h);
  diskfile_reset();
  h = open_adf();
  write_block(h, 900, 0x22);
  checks(0, 8);
  bytes list = inflate_change_file(change_name_of(0));
  ASSERT_EQ(list.size(), 2 * change_record_bytes);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[change_record_bytes] | list[change_record_bytes + 1] << 8, 900);
}

// Different contents can share the image checksum: 2 more at byte k and 1 less at byte
// 2k + 1 keep its weighted sum. Such a change is saved all the same, also over a saved one.
TEST_F(ChangeFile, AChangeThatKeepsTheChecksumIsStillSaved) {
  void *h = open_adf();
  const std::string name = change_name_of(0);
  u8 *image = diskfile[0].image_buffer;
  const auto change = [&](u32 at, int by) {
    const u8 value = static_cast<u8>(image[at] + by);
    ASSERT_EQ(diskfile_seek(h, static_cast<long>(at), 0), 0);
    ASSERT_EQ(diskfile_write(&value, 1, 1, h), 1u);
  };
  struct step {
    u32 k;
    std::size_t records;  // blocks 0; then 0, 1 and 2
  };
  for (const step &st : {step{0, 1}, step{512, 3}}) {
    const u32 before = image_checksum(image, diskfile_capacity);
    change(st.k, 2);
    change(2 * st.k + 1, -1);
    ASSERT_EQ(image_checksum(image, diskfile_capacity), before);
    checks(0, 8);
    const bytes list = inflate_change_file(name);
    ASSERT_EQ(list.size(), st.records * change_record_bytes) << st.k;
    EXPECT_EQ(list[(st.records - 1) * change_record_bytes + 4 + (2 * st.k + 1) % 512], image[2 * st.k + 1]);
  }
}

TEST_F(ChangeFile, WritingBackTheOldContentsYieldsNoFile) {
  void *h = open_adf();
  bytes old(diskfile[0].image_buffer + 5 * 512, diskfile[0].image_buffer + 6 * 512);
  write_block(h, 5, 0x77);
  diskfile_seek(h, 5 * 512, 0);
  diskfile_write(old.data(), 1, 512, h);
  checks(0, 8);
  EXPECT_FALSE(file_exists(change_name_of(0)));
}

TEST_F(ChangeFile, UndoingEveryChangeRemovesTheOlderFile) {
  void *h = open_adf();
  bytes old(diskfile[0].image_buffer + 5 * 512, diskfile[0].image_buffer + 6 * 512);
  write_block(h, 5, 0x77);
  checks(0, 8);
  std::string name = change_name_of(0);
  ASSERT_TRUE(file_exists(name));
  diskfile_close(h);
  diskfile_reset();
  h = open_adf();
  ASSERT_EQ(diskfile[0].image_buffer[5 * 512], 0x77);
  diskfile_seek(h, 5 * 512, 0);
  diskfile_write(old.data(), 1, 512, h);
  checks(0, 8);
  EXPECT_FALSE(file_exists(name));
  diskfile_close(h);
  diskfile_reset();
  open_adf();
  EXPECT_EQ(diskfile[0].image_buffer[5 * 512], old[0]);
}

TEST_F(ChangeFile, WithSavingOffNothingIsReadOrWritten) {
  void *h = open_adf();
  write_block(h, 1, 0x99);
  checks(0, 8);
  std::string name = change_name_of(0);
  ASSERT_TRUE(file_exists(name));
  diskfile_close(h);
  diskfile_reset();

  opt_save_disks = 0;
  h = open_adf();
  EXPECT_NE(diskfile[0].image_buffer[512], 0x99);  // not applied
  write_block(h, 2, 0x55);
  checks(0, 20);
  diskfile_free_all();
  bytes list = inflate_change_file(name);
  EXPECT_EQ(list.size(), change_record_bytes);  // the file from before, untouched
}

TEST_F(ChangeFile, TwoImagesKeepSeparateFiles) {
  write_file(path("a.adf"), adf_bytes(adf_size, 1));
  write_file(path("b.adf"), adf_bytes(adf_size, 0x80));
  void *a = diskfile_open(path("a.adf").c_str(), "rb");
  void *b = diskfile_open(path("b.adf").c_str(), "rb");
  ASSERT_NE(change_name_of(0), change_name_of(1));
  write_block(a, 10, 0xAA);
  write_block(b, 20, 0xBB);
  checks(0, 8);
  checks(1, 8);
  EXPECT_EQ(inflate_change_file(change_name_of(0))[0], 10);
  EXPECT_EQ(inflate_change_file(change_name_of(1))[0], 20);
}

TEST_F(ChangeFile, PendingChangesAreSavedAtShutDown) {
  void *h = open_adf();
  write_block(h, 44, 0x66);
  checks(0, 2);
  std::string name = change_name_of(0);
  diskfile_free_all();  // shut-down and the menu's Exit
  bytes list = inflate_change_file(name);
  ASSERT_EQ(list.size(), change_record_bytes);
  EXPECT_EQ(list[0], 44);
}

TEST_F(ChangeFile, PendingChangesAreSavedBeforeAnotherImageTakesTheSlot) {
  void *h = open_adf();
  write_block(h, 45, 0x67);
  std::string name = change_name_of(0);
  diskfile_close(h);
  write_file(path("other.adf"), adf_bytes(adf_size, 7));
  ASSERT_NE(diskfile_open(path("other.adf").c_str(), "rb"), nullptr);
  EXPECT_EQ(inflate_change_file(name).size(), change_record_bytes);
}

// The folder's names other than the given ones: what a save left behind.
std::vector<std::string> other_names(const std::vector<std::string> &expected) {
  std::vector<std::string> found;
  DIR *d = opendir(".");
  while (const dirent *e = d ? readdir(d) : nullptr) {
    const std::string name = std::string("./") + e->d_name;
    if (name == "./." || name == "./..") continue;
    bool known = false;
    for (const std::string &x : expected) known = known || x == name;
    if (!known) found.push_back(name);
  }
  if (d) closedir(d);
  return found;
}

TEST_F(ChangeFile, AFailedSaveSaysWhyCountsAndIsTriedAgain) {
  void *h = open_adf();
  write_block(h, 46, 0x68);
  std::string name = change_name_of(0);
  ASSERT_EQ(mkdir(name.c_str(), 0700), 0);  // the file cannot replace a folder
  ::testing::internal::CaptureStderr();
  checks(0, 8);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("changes to disk could not be saved in " + name + ": " + std::strerror(EISDIR)),
            std::string::npos)
      << said;
  EXPECT_EQ(save_failure_count, 1u);
  EXPECT_STREQ(save_failure_reason, std::strerror(EISDIR));
  EXPECT_EQ(disk_changes_unsaved(), 1);
  EXPECT_EQ(diskfile[0].dirty, 0u);
  EXPECT_EQ(other_names({"./disk.adf", name}), std::vector<std::string>{}) << "no temporary file is left";
  ASSERT_EQ(rmdir(name.c_str()), 0);
  floppy_save_all_changes();
  EXPECT_EQ(inflate_change_file(name).size(), change_record_bytes);
  EXPECT_EQ(disk_changes_unsaved(), 0);
  EXPECT_EQ(save_failure_count, 1u);
}

TEST_F(ChangeFile, ChangesThatCouldNotBeSavedBeforeAnotherImageCountAsUnsaved) {
  void *h = open_adf();
  write_block(h, 47, 0x69);
  std::string name = change_name_of(0);
  ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
  diskfile_close(h);
  write_file(path("other.adf"), adf_bytes(adf_size, 7));
  ::testing::internal::CaptureStderr();
  ASSERT_NE(diskfile_open(path("other.adf").c_str(), "rb"), nullptr);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(disk_changes_unsaved(), 1);
}

// The temporary file is one of its own: a file of the same purpose from another program in
// the folder (here a folder in the way of a fixed name) does not stop the save, and the new
// file has the usual mode of a new file.
TEST_F(ChangeFile, ASaveWritesAFileOfItsOwnAndRenamesIt) {
  void *h = open_adf();
  write_block(h, 48, 0x6A);
  std::string name = change_name_of(0);
  ASSERT_EQ(mkdir((name + ".new").c_str(), 0700), 0);
  checks(0, 8);
  EXPECT_EQ(inflate_change_file(name).size(), change_record_bytes);
  EXPECT_EQ(save_failure_count, 0u);
  EXPECT_EQ(other_names({"./disk.adf", name, name + ".new"}), std::vector<std::string>{});
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

// Turning saving on after an image was loaded with it off: only what the machine writes
// from then on may touch the change file of earlier runs.
struct late_saving_case {
  const char *name;
  bool write_and_undo;  // the machine writes a block and then its old contents
  bool new_image;       // the run ends with another image in the slot, else a shut-down
};

class LateSaving : public ChangeFile, public ::testing::WithParamInterface<late_saving_case> {};

TEST_P(LateSaving, LeavesTheFileOfEarlierRunsAlone) {
  void *h = open_adf();
  write_block(h, 9, 0x39);
  checks(0, 8);
  const std::string name = change_name_of(0);
  const bytes earlier = read_file(name);
  ASSERT_FALSE(earlier.empty());
  diskfile_close(h);
  diskfile_reset();

  opt_save_disks = 0;
  h = open_adf();
  EXPECT_EQ(diskfile[0].last_saved_checksum, image_checksum(diskfile[0].image_buffer, diskfile_capacity))
      << "the state as loaded is recorded whatever the setting";
  if (GetParam().write_and_undo) {
    bytes old(diskfile[0].image_buffer + 5 * 512, diskfile[0].image_buffer + 6 * 512);
    write_block(h, 5, 0x77);
    diskfile_seek(h, 5 * 512, 0);
    diskfile_write(old.data(), 1, 512, h);
  }
  opt_save_disks = -1;
  checks(0, 8);
  if (GetParam().new_image) {
    diskfile_close(h);
    write_file(path("other.adf"), adf_bytes(adf_size, 3));
    ASSERT_NE(diskfile_open(path("other.adf").c_str(), "rb"), nullptr);
  } else {
    diskfile_free_all();
  }
  EXPECT_EQ(read_file(name), earlier);
  EXPECT_EQ(disk_changes_unsaved(), 0);
}

INSTANTIATE_TEST_SUITE_P(Runs, LateSaving,
                         ::testing::Values(late_saving_case{"nothing_written_shut_down", false, false},
                                           late_saving_case{"nothing_written_new_image", false, true},
                                           late_saving_case{"written_and_undone", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChangeFile, HeldChecksumIsTheWholeBuffersChecksum) {
  bytes buffer(diskfile_capacity, 0);
  for (u32 size : {0u, 1u, 511u, 20000u, adf_size, diskfile_capacity}) {
    std::fill(buffer.begin(), buffer.end(), 0);
    bytes image = adf_bytes(size, size);
    std::copy(image.begin(), image.end(), buffer.begin());
    EXPECT_EQ(held_image_checksum(buffer.data(), size), image_checksum(buffer.data(), diskfile_capacity)) << size;
  }
}

TEST_F(ChangeFile, ChangesToEveryBlockStillFitTheList) {
  void *h = open_adf();
  for (u32 k = 0; k < adf_size / 512; k++) write_block(h, k, static_cast<u8>(k * 7 + 1));
  checks(0, 8);
  bytes list = inflate_change_file(change_name_of(0));
  EXPECT_EQ(list.size(), (adf_size / 512) * change_record_bytes);
}

// --- Hostile change files: each is refused whole and the image loads unchanged ---

struct hostile_case {
  const char *name;
  bytes (*make)();
};

bytes good_list() {
  bytes l = change_record(1, 0x41);
  bytes r = change_record(2, 0x42);
  l.insert(l.end(), r.begin(), r.end());
  return l;
}

std::vector<hostile_case> hostile_cases() {
  return {
      {"length_beyond_bound",
       [] {
         bytes f = change_file_bytes(good_list());
         f[3] = 0x7F;
         return f;
       }},
      {"length_zero", [] { return bytes{0, 0, 0, 0}; }},
      {"short_header", [] { return bytes{1, 0}; }},
      {"truncated_stream", [] { return change_file_bytes(good_list(), 50); }},
      {"corrupt_stream",
       [] {
         bytes f = change_file_bytes(good_list());
         for (std::size_t i = 6; i < f.size(); i++) f[i] ^= 0x5A;
         return f;
       }},
      {"partial_record",
       [] {
         bytes l = good_list();
         l.resize(l.size() - 100);
         return change_file_bytes(l);
       }},
      {"block_beyond_disk",
       [] {
         bytes l = good_list();
         bytes r = change_record(adf_size / 512, 0x43);
         l.insert(l.end(), r.begin(), r.end());
         return change_file_bytes(l);
       }},
      {"block_beyond_buffer",
       [] {
         bytes l = good_list();
         bytes r = change_record(0x01000000, 0x44);
         l.insert(l.begin(), r.begin(), r.end());
         return change_file_bytes(l);
       }},
  };
}

class HostileChangeFile : public ChangeFile, public ::testing::WithParamInterface<hostile_case> {};

// The file is set aside whole under "<name>.bad", so the next save cannot replace what it
// held; it says so.
TEST_P(HostileChangeFile, IsNotAppliedAtAllAndIsSetAside) {
  bytes adf = adf_bytes(adf_size, 4);
  write_file(path("disk.adf"), adf);
  void *h = open_adf();
  std::string name = change_name_of(0);
  diskfile_close(h);
  diskfile_reset();
  const bytes hostile = GetParam().make();
  write_file(name, hostile);

  ::testing::internal::CaptureStderr();
  h = open_adf();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer, adf.data(), adf_size), 0);
  EXPECT_FALSE(file_exists(name));
  EXPECT_EQ(read_file(name + ".bad"), hostile);
  EXPECT_NE(said.find("kept as " + name + ".bad"), std::string::npos) << said;

  write_block(h, 7, 0x17);
  checks(0, 8);
  EXPECT_EQ(inflate_change_file(name).size(), change_record_bytes);
  EXPECT_EQ(read_file(name + ".bad"), hostile);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileChangeFile, ::testing::ValuesIn(hostile_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ChangeFile, OnlyTheLastFileSetAsideIsKept) {
  void *h = open_adf();
  std::string name = change_name_of(0);
  diskfile_close(h);
  for (u8 fill : {0x21, 0x22}) {
    diskfile_reset();
    write_file(name, bytes(40, fill));
    ::testing::internal::CaptureStderr();
    open_adf();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(name + ".bad"), bytes(40, fill));
  }
}

// A change file of another kind (here a named pipe) is never opened, so the load cannot
// block on it; it is set aside like a damaged one.
TEST_F(ChangeFile, AFileThatIsNotRegularIsSetAsideWithoutBeingOpened) {
  void *h = open_adf();
  std::string name = change_name_of(0);
  diskfile_close(h);
  diskfile_reset();
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  alarm(20);  // a load that blocks ends the test program
  ::testing::internal::CaptureStderr();
  h = open_adf();
  const std::string said = ::testing::internal::GetCapturedStderr();
  alarm(0);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(said.find("cannot be read (not a regular file)"), std::string::npos) << said;
  struct stat st;
  ASSERT_EQ(stat((name + ".bad").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ChangeFile, AValidHandMadeFileIsApplied) {
  void *h = open_adf();
  std::string name = change_name_of(0);
  diskfile_close(h);
  diskfile_reset();
  write_file(name, change_file_bytes(good_list()));
  open_adf();
  EXPECT_EQ(diskfile[0].image_buffer[512], 0x41);
  EXPECT_EQ(diskfile[0].image_buffer[1024 + 511], 0x42);
}

TEST_F(ChangeFile, LastPartialBlockIsCutAtTheImagesEnd) {
  const u32 size = adf_size - 300;
  write_file(path("disk.adf"), adf_bytes(size));
  void *h = open_adf();
  std::string name = change_name_of(0);
  diskfile_close(h);
  diskfile_reset();
  write_file(name, change_file_bytes(change_record(size / 512, 0x7E)));
  open_adf();
  EXPECT_EQ(diskfile[0].image_buffer[size - 1], 0x7E);
  EXPECT_EQ(diskfile[0].image_buffer[size], 0);
  EXPECT_EQ(diskfile[0].image_buffer[(size / 512) * 512 + 511], 0);
}

TEST_F(ChangeFile, ListValidation) {
  bytes l = good_list();
  EXPECT_TRUE(change_list_valid(l.data(), static_cast<u32>(l.size()), adf_size));
  EXPECT_TRUE(change_list_valid(l.data(), 0, adf_size));
  EXPECT_FALSE(change_list_valid(l.data(), static_cast<u32>(l.size()) - 1, adf_size));
  EXPECT_FALSE(change_list_valid(l.data(), static_cast<u32>(l.size()), 1024));  // block 2 is past a 2-block image
  EXPECT_TRUE(change_list_valid(l.data(), static_cast<u32>(l.size()), 1025));
}

TEST_F(ChangeFile, DiffStopsAtTheListCapacity) {
  bytes image(8 * 512, 1), loaded(8 * 512, 2), list(3 * change_record_bytes + 10, 0xEE);
  u32 m = diff_blocks(image.data(), 8 * 512, list.data(), loaded.data(), 3 * change_record_bytes + 5);
  EXPECT_GT(m, 3 * change_record_bytes + 5);  // too many changes for the list
  EXPECT_EQ(list[3 * change_record_bytes + 5], 0xEE);
  EXPECT_EQ(diff_blocks(image.data(), 8 * 512, list.data(), image.data(), 3 * change_record_bytes), 0u);
}

}  // namespace
}  // namespace floppy_test
