// Disk images and the Kickstart file held in memory: loading (plain and gzip, cut to the
// buffer), the slots, seeking, reads and writes bounded by the buffer and the image.
#include "floppy_fixture.h"

namespace floppy_test {
namespace {

using DiskFile = floppy_fixture;

TEST_F(DiskFile, GzipImageLoadsWithItsUncompressedSize) {
  bytes adf = adf_bytes(adf_size);
  write_gzip(path("df0.adf.gz"), adf);
  void *h = diskfile_open(path("df0.adf.gz").c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(diskfile[0].size, adf_size);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer, adf.data(), adf_size), 0);
  // The first byte past the unpacked data is checked as well: the buffer is larger than the image,
  // and what the image does not fill has to read as zero.
  EXPECT_EQ(diskfile[0].image_buffer[adf_size], 0);
}

// The file is longer than the buffer, so the open still succeeds but the recorded size becomes the
// capacity and the rest of the file is dropped.
TEST_F(DiskFile, LongPlainFileIsCutToTheBuffer) {
  bytes big = adf_bytes(1000000, 5);
  write_file(path("big.adf"), big);
  void *h = diskfile_open(path("big.adf").c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(diskfile[0].size, diskfile_capacity);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer, big.data(), diskfile_capacity), 0);
}

// There are two slots, and opening the same path twice takes both instead of sharing one. The
// handle stands for the slot, so after closing the first the next open returns that same pointer.
TEST_F(DiskFile, ThirdImageFailsAndClosingFreesASlot) {
  write_file(path("a.adf"), adf_bytes(adf_size, 1));
  void *a = diskfile_open(path("a.adf").c_str(), "rb");
  void *b = diskfile_open(path("a.adf").c_str(), "rb");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(diskfile_open(path("a.adf").c_str(), "rb"), nullptr);
  EXPECT_EQ(diskfile_close(a), 0);
  EXPECT_EQ(diskfile_open(path("a.adf").c_str(), "rb"), a);
}

// A failed open has to give back the slot it tried. If it did not, two bad paths would use up both
// slots and no disk could be loaded afterwards.
TEST_F(DiskFile, MissingOrEmptyFileGivesNoHandleAndLeavesTheSlotFree) {
  write_file(path("empty.adf"), {});
  EXPECT_EQ(diskfile_open(path("nothing.adf").c_str(), "rb"), nullptr);
  EXPECT_EQ(diskfile_open(path("empty.adf").c_str(), "rb"), nullptr);
  EXPECT_EQ(diskfile[0].in_use, 0);
  EXPECT_EQ(diskfile[1].in_use, 0);
}

// The order short, long, short matters. The long image leaves non-zero bytes in the slot beyond
// offset 20,000, and the second load of the short one must clear them and arrive at the same
// checksum as the first load did.
TEST_F(DiskFile, ShorterImageIsZeroBeyondItsSize) {
  write_file(path("long.adf"), adf_bytes(adf_size, 1));
  bytes short_image = adf_bytes(20000, 2);
  write_file(path("short.adf"), short_image);
  void *h = diskfile_open(path("short.adf").c_str(), "rb");
  u32 fresh = diskfile[0].name_checksum;
  diskfile_close(h);
  h = diskfile_open(path("long.adf").c_str(), "rb");
  diskfile_close(h);
  h = diskfile_open(path("short.adf").c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(diskfile[0].size, 20000u);
  EXPECT_EQ(diskfile[0].name_checksum, fresh);
  // A stride of 997 samples the tail up to the capacity without asserting on every byte of it.
  for (u32 i = 20000; i < diskfile_capacity; i += 997) ASSERT_EQ(diskfile[0].image_buffer[i], 0) << i;
}

TEST_F(DiskFile, SeekTellAndTheirBounds) {
  write_file(path("a.adf"), adf_bytes(adf_size));
  void *h = diskfile_open(path("a.adf").c_str(), "rb");
  EXPECT_EQ(diskfile_seek(h, 0, 2), 0);
  EXPECT_EQ(diskfile_tell(h), adf_size);
  // Origin 0 counts from the start, 1 from the current position and 2 from the end, so 100 and
  // then 28 more gives 128.
  EXPECT_EQ(diskfile_seek(h, 100, 0), 0);
  EXPECT_EQ(diskfile_seek(h, 28, 1), 0);
  EXPECT_EQ(diskfile_tell(h), 128u);
  // A seek past the end reports -1 but still moves: the position is left at the end, not where it
  // was before.
  EXPECT_EQ(diskfile_seek(h, adf_size + 1, 0), -1);
  EXPECT_EQ(diskfile_tell(h), adf_size);
  EXPECT_EQ(diskfile_seek(h, -200, 0), -1);  // taken unsigned: far beyond the end
  EXPECT_EQ(diskfile_tell(h), adf_size);
  // The address of a local variable is a handle that no open returned. Seek answers -1 for it,
  // tell and read answer 0.
  int other = 0;
  EXPECT_EQ(diskfile_seek(&other, 0, 0), -1);
  EXPECT_EQ(diskfile_tell(&other), 0u);
  EXPECT_EQ(diskfile_read(&other, 1, 1, &other), 0u);
}

TEST_F(DiskFile, WriteAtTheEndWritesNothingAndLeavesTheImageClean) {
  write_file(path("a.adf"), adf_bytes(adf_size));
  void *h = diskfile_open(path("a.adf").c_str(), "rb");
  u8 block[512];
  std::memset(block, 0x5A, sizeof block);
  diskfile_seek(h, 0, 2);
  // The dirty flag follows the bytes really written, so a write that stores nothing must not mark
  // the image as changed.
  EXPECT_EQ(diskfile_write(block, 512, 1, h), 0u);
  EXPECT_EQ(diskfile[0].dirty, 0u);
  // A write that starts inside the image stops at its end, in whole items.
  diskfile_seek(h, adf_size - 10, 0);
  // With items of one byte, 10 of the 512 fit. The limit is the image size and not the buffer,
  // which has room left: the byte at adf_size stays zero and the image does not grow.
  EXPECT_EQ(diskfile_write(block, 1, 512, h), 10u);
  EXPECT_EQ(diskfile[0].dirty, 1u);
  EXPECT_EQ(diskfile[0].image_buffer[adf_size - 1], 0x5A);
  EXPECT_EQ(diskfile[0].image_buffer[adf_size], 0);
  EXPECT_EQ(diskfile[0].size, adf_size);
}

TEST_F(DiskFile, ReadsStopAtTheBufferAndZeroWhatTheyCannotSupply) {
  write_file(path("full.adf"), adf_bytes(diskfile_capacity, 3));
  void *h = diskfile_open(path("full.adf").c_str(), "rb");
  u8 out[512];
  std::memset(out, 0xEE, sizeof out);
  diskfile_seek(h, diskfile_capacity - 10, 0);
  // Ten bytes are left, so ten items are counted and the other 502 bytes of the request are set to
  // zero, replacing the 0xEE fill.
  EXPECT_EQ(diskfile_read(out, 1, 512, h), 10u);
  EXPECT_EQ(out[9], diskfile[0].image_buffer[diskfile_capacity - 1]);
  EXPECT_EQ(out[10], 0);
  EXPECT_EQ(out[511], 0);
  EXPECT_EQ(diskfile_read(out, 1, 1, h), 0u);  // at the end
  diskfile_seek(h, diskfile_capacity - 10, 0);
  std::memset(out, 0xEE, sizeof out);
  // One item of 512 bytes does not fit in the ten that remain. The result is 0, the output is
  // zeroed and the position does not move, so a later read with smaller items could still fetch
  // them.
  EXPECT_EQ(diskfile_read(out, 512, 1, h), 0u);  // not one whole item fits
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(diskfile_tell(h), diskfile_capacity - 10);
}

TEST_F(DiskFile, ImageChecksumOfThreeBytes) {
  const u8 abc[] = {'a', 'b', 'c'};
  // A plain sum of the three bytes would be 97 + 98 + 99 = 294, so 596 shows that the checksum
  // does more than add them.
  EXPECT_EQ(image_checksum(abc, 3), 596u);
}

// --- The Kickstart file ---

struct rom_case {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char *name;
  u32 file_bytes;
  // The smaller of file_bytes and 0x80000.
  u32 held;
};

class RomFile : public floppy_fixture, public ::testing::WithParamInterface<rom_case> {};

TEST_P(RomFile, HoldsTheFileCutTo512KAndReadsWhatItHolds) {
  const rom_case &c = GetParam();
  bytes rom = adf_bytes(c.file_bytes, 9);
  write_file(path("kick.rom"), rom);
  void *h = romfile_open(path("kick.rom").c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(romfile_size, c.held);
  // The 16 spare bytes keep out[c.held] inside the vector even when the file fills the whole
  // buffer.
  std::vector<u8> out(romfile_capacity + 16, 0xEE);
  EXPECT_EQ(romfile_read(out.data(), 1, romfile_capacity, h), c.held);
  EXPECT_EQ(std::memcmp(out.data(), rom.data(), c.held), 0);
  EXPECT_EQ(out[c.held], 0xEE);  // nothing copied past what is held
  EXPECT_EQ(romfile_read(out.data(), 1, 1, h), 0u);
  EXPECT_EQ(romfile_seek(h, 0, 0), 0);
  // Only whole items count: the 10-byte file gives 10 / 4 = 2 items of the three asked for, the
  // others give all three.
  EXPECT_EQ(romfile_read(out.data(), 4, 3, h), c.held >= 12 ? 3u : c.held / 4);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RomFile,
                         ::testing::Values(rom_case{"k512", 0x80000, 0x80000}, rom_case{"k256", 0x40000, 0x40000},
                                           rom_case{"k8", 0x2000, 0x2000}, rom_case{"big", 0x90000, 0x80000},
                                           rom_case{"odd", 10, 10}),
                         [](const auto &info) { return std::string(info.param.name); });

// The cut to 512K counts the header too. Of the 0x80000 + 11 bytes in the file the last 11 are not
// held, so once the header is read 524,277 bytes remain.
TEST_F(DiskFile, RomFileAfterAHeaderOfA512KImageHoldsElevenBytesTooFew) {
  bytes file(11 + 0x80000, 0x11);
  std::memcpy(file.data(), "AMIROMTYPE1", 11);
  write_file(path("kick.rom"), file);
  void *h = romfile_open(path("kick.rom").c_str(), "rb");
  u8 head[11];
  ASSERT_EQ(romfile_read(head, 1, 11, h), 11u);
  std::vector<u8> out(romfile_capacity);
  EXPECT_EQ(romfile_read(out.data(), 1, romfile_capacity, h), romfile_capacity - 11);
}

TEST_F(DiskFile, RomFileIsCachedUntilForgotten) {
  write_file(path("kick.rom"), bytes(0x40000, 0x11));
  void *h = romfile_open(path("kick.rom").c_str(), "rb");
  ASSERT_NE(h, nullptr);
  // The file changes on disk while its old contents are held. The next open must return the same
  // handle and the old size, and only romfile_forget makes an open read the file again.
  write_file(path("kick.rom"), bytes(0x2000, 0x22));
  EXPECT_EQ(romfile_open(path("kick.rom").c_str(), "rb"), h);
  EXPECT_EQ(romfile_size, 0x40000u);
  EXPECT_EQ(romfile_close(h), 0);
  int other = 0;
  EXPECT_EQ(romfile_close(&other), 1);
  romfile_forget();
  h = romfile_open(path("kick.rom").c_str(), "rb");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(romfile_size, 0x2000u);
  EXPECT_EQ(romfile_data[0], 0x22);
}

TEST_F(DiskFile, MissingRomFileGivesNoHandle) {
  EXPECT_EQ(romfile_load(path("none.rom").c_str()), -1);
  EXPECT_EQ(romfile_open(path("none.rom").c_str(), "rb"), nullptr);
  u8 out[4];
  EXPECT_EQ(romfile_read(out, 1, 4, nullptr), 0u);
  // With nothing loaded, a null handle is accepted: a read supplies 0 items and a seek to the end
  // reports success.
  EXPECT_EQ(romfile_seek(nullptr, 0, 2), 0);
}

TEST_F(DiskFile, RomSeekClampsToTheLength) {
  write_file(path("kick.rom"), bytes(0x2000, 1));
  void *h = romfile_open(path("kick.rom").c_str(), "rb");
  // As with disk images, a seek too far returns -1 and leaves the position at the end, here
  // 0x2000.
  EXPECT_EQ(romfile_seek(h, 0x3000, 0), -1);
  EXPECT_EQ(romfile_position, 0x2000u);
  EXPECT_EQ(romfile_seek(h, 0, 2), 0);
  EXPECT_EQ(romfile_position, 0x2000u);
  EXPECT_EQ(romfile_seek(h, 0x100, 0), 0);
  EXPECT_EQ(romfile_seek(h, 0x10, 1), 0);
  EXPECT_EQ(romfile_position, 0x110u);
}

}  // namespace
}  // namespace floppy_test
