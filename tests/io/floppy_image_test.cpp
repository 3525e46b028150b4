// Image formats and MFM tracks: each form of one disk builds the same tracks, the sector
// layout and its checksums, a written track decoded back into the image, and the limits
// that keep hostile track tables and raw tracks inside the drive's buffers.
#include <algorithm>
#include <iterator>

#include "floppy_fixture.h"

namespace floppy_test {
namespace {

// Joins two neighbouring buffer words into one 32-bit value, the earlier word as the high half. It
// reads word + 1 as well, so word must stay below the last index of the buffer.
u32 buffer_long(const floppy_drive &d, u32 word) {
  return static_cast<u32>(d.track_buffer[word]) << 16 | d.track_buffer[word + 1];
}
// Each 32-bit value lies on the track as two longs, its odd-numbered bits first and then its even
// ones, with clock bits in between that the mask drops. With odd 0x55000005 and even 0x55050001,
// the shift gives 0xAA00000A and the OR gives 0xFF05000B.
u32 decode(u32 odd, u32 even) { return ((odd & 0x55555555) << 1) | (even & 0x55555555); }

// Word offset of sector s in a built sector track.
constexpr u32 sector_word(u32 s) { return 341 + 544 * s; }

class FloppyImage : public floppy_fixture {
 protected:
  // Bound to the array element itself, so it stays valid when a test ejects a disk or loads
  // another.
  floppy_drive &df0 = floppy_drives[0];

  // The ASSERT leaves only this helper: after a failed load the test is marked as failed but still
  // runs on. Calling it again in one test replaces the disk in the drive.
  void insert(const std::string &name, const bytes &image) {
    write_file(path(name), image);
    ASSERT_EQ(floppy_load_image(0, path(name).c_str()), 1);
  }
  // Tracks are numbered cylinder by cylinder with side 0 first, so 21 means cylinder 10, side 1.
  // The side is a global shared by the drives, and both values must be set before build_track,
  // which takes the position from them.
  void head_to(int track) {
    df0.cylinder = track / 2;
    disk_side = track % 2;
    build_track(0);
  }
  // Returns a copy, because the next head_to builds over the same buffer. The length is rounded up
  // to whole words: 101200 bits give 6325.
  std::vector<u16> track_words(int track) {
    head_to(track);
    return std::vector<u16>(df0.track_buffer, df0.track_buffer + (df0.track_bits + 15) / 16);
  }
};

// --- Every form of the same disk gives the same tracks ---

struct form_case {
  const char *name;
  // A plain function pointer, so the lambdas in the list below cannot capture anything.
  void (*write)(const std::string &, const bytes &);
};

class ImageForms : public FloppyImage, public ::testing::WithParamInterface<form_case> {};

TEST_P(ImageForms, BuildTheTracksOfThePlainImage) {
  bytes adf = adf_bytes(adf_size, 3);
  write_file(path("plain.adf"), adf);
  ASSERT_EQ(floppy_load_image(0, path("plain.adf").c_str()), 1);
  std::vector<std::vector<u16>> expected;
  // Both sides of the first cylinder, an odd track in the middle (cylinder 28, side 1) and the
  // last track.
  const int probes[] = {0, 1, 57, 159};
  for (int t : probes) expected.push_back(track_words(t));
  floppy_eject(0);

  // The name has no extension, so nothing but the contents tells the loader which form it has.
  GetParam().write(path("form"), adf);
  ASSERT_EQ(floppy_load_image(0, path("form").c_str()), 1);
  EXPECT_EQ(df0.track_count, 160);
  EXPECT_EQ(df0.sectors_per_track, 11);
  for (std::size_t i = 0; i < std::size(probes); i++) {
    // This comparison has to come first, since track_words moves the head; the length and bit time
    // checked after it belong to the track just built.
    EXPECT_EQ(track_words(probes[i]), expected[i]) << "track " << probes[i];
    EXPECT_EQ(df0.track_bits, floppy_dd_track_bits);
    EXPECT_EQ(df0.bit_time, floppy_dd_bit_time);
  }
}

// The generator at the end turns each case name into part of the test name, so the names must be
// unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, ImageForms,
    ::testing::Values(form_case{"gzip", [](const std::string &p, const bytes &b) { write_gzip(p, b); }},
                      form_case{"zem1", [](const std::string &p, const bytes &b) { write_file(p, zem1_from_adf(b)); }},
                      form_case{"zem", [](const std::string &p, const bytes &b) { write_file(p, zem_from_adf(b)); }}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Sector layout ---

TEST_F(FloppyImage, SectorLayoutHeaderAndChecksums) {
  bytes adf = adf_bytes(adf_size, 1);
  insert("a.adf", adf);
  head_to(5);
  // 101200 bits are 6325 words: the gap of 341 and 11 sectors of 544 words each.
  EXPECT_EQ(df0.track_bits, 101200);
  for (u32 i = 0; i < 341; i++) ASSERT_EQ(df0.track_buffer[i], 0xAAAA);
  for (u32 s = 0; s < 11; s++) {
    u32 w = sector_word(s);
    EXPECT_EQ(df0.track_buffer[w], 0xAAAA);
    EXPECT_EQ(df0.track_buffer[w + 2], 0x4489);
    EXPECT_EQ(df0.track_buffer[w + 3], 0x4489);
    // The header long holds 0xFF, the track, the sector and the count of sectors left up to the
    // gap, this one included. On track 5, sector 0 gives 0xFF05000B and sector 10 gives
    // 0xFF050A01.
    u32 header = decode(buffer_long(df0, w + 4), buffer_long(df0, w + 6));
    EXPECT_EQ(header, 0xFF050000u | s << 8 | (11 - s));
    u32 hsum = 0;
    // The header checksum is the XOR of the ten longs in words 4 to 23, with clock bits masked
    // out. Words 24 to 27 hold it, split into odd and even bits like any other value.
    for (u32 k = 4; k < 24; k += 2) hsum ^= buffer_long(df0, w + k) & 0x55555555;
    EXPECT_EQ(decode(buffer_long(df0, w + 24), buffer_long(df0, w + 26)), hsum);
    u32 dsum = 0;
    // The data checksum covers 256 longs, words 32 to 543, which are the 512 data bytes in their
    // split form. It sits in words 28 to 31, ahead of the data.
    for (u32 k = 32; k < 544; k += 2) dsum ^= buffer_long(df0, w + k) & 0x55555555;
    EXPECT_EQ(decode(buffer_long(df0, w + 28), buffer_long(df0, w + 30)), dsum);
    // Samples longs 0, 31, 62, 93 and 124 of the 128 in a sector. All the odd halves come first,
    // from word 32, and the even halves start 256 words later at 288.
    for (u32 k = 0; k < 128; k += 31) {
      u32 v = decode(buffer_long(df0, w + 32 + 2 * k), buffer_long(df0, w + 288 + 2 * k));
      EXPECT_EQ(v, get_be32(adf, 5 * track_bytes + 512 * s + 4 * k)) << s << " " << k;
    }
  }
  EXPECT_EQ(decode(buffer_long(df0, sector_word(0) + 4), buffer_long(df0, sector_word(0) + 6)), 0xFF05000Bu);
}

TEST_F(FloppyImage, DataAreaIsValidMfm) {
  insert("a.adf", adf_bytes(adf_size, 2));
  head_to(8);
  // In the data area no two 1 bits touch and no more than three 0 bits follow each other.
  for (u32 s = 0; s < 11; s++) {
    // The counts start afresh for each sector, so the seam between the checksums and the first
    // data bit is not examined.
    u32 ones = 0, zeros = 0, previous = 0;
    for (u32 word = sector_word(s) + 32; word < sector_word(s) + 544; word++) {
      for (int b = 15; b >= 0; b--) {
        u32 bit = (df0.track_buffer[word] >> b) & 1;
        if (bit && previous) ones++;
        // A 1 bit ends the run and a 0 bit lengthens it, so the limit trips at the fourth 0 in a
        // row, at the word where it happens.
        zeros = bit ? 0 : zeros + 1;
        ASSERT_LE(zeros, 3u) << "sector " << s << " word " << word;
        previous = bit;
      }
    }
    EXPECT_EQ(ones, 0u) << "sector " << s;
  }
}

// --- Track table ---

TEST_F(FloppyImage, PlainImageOf901120BytesHas160TracksAndBlankCylindersBeyond) {
  // 901120 divided by 5632 bytes a track is exactly 160, numbered 0 to 159.
  insert("a.adf", adf_bytes(adf_size));
  EXPECT_EQ(df0.track_count, 160);
  EXPECT_EQ(df0.density, 1);
  EXPECT_EQ(df0.id_word, 0u);
  for (int t : {160, 161, 166, 167}) {
    head_to(t);
    // The value 2 matches neither side 0 nor side 1, the two that head_to can select.
    EXPECT_EQ(df0.built_side, 2);
    EXPECT_EQ(df0.track_bits, 101200);
    EXPECT_EQ(df0.track_buffer[0], 0xAAAA);
    // Word 6324 is the last of the 6325, so the blank pattern is seen at both ends of the track.
    EXPECT_EQ(df0.track_buffer[6324], 0xAAAA);
  }
  // Back on a real track, it is built from the image again.
  std::vector<u16> blank = track_words(160);
  std::vector<u16> back = track_words(10);
  EXPECT_NE(back, blank);
  EXPECT_EQ(df0.track_buffer[sector_word(0) + 2], 0x4489);
}

// --- Images that cannot be used are refused and say why ---

struct refused_case {
  const char *name;
  // Puts the unusable image at the given path, or leaves the path without a file for the missing
  // case.
  void (*make)(const std::string &path);
  const char *reason;
};

// Leaves the intact gzip at the scratch path. The callers pass the image's own path and then write
// the damaged bytes over it.
bytes gzip_bytes(const std::string &scratch, const bytes &b) {
  write_gzip(scratch, b);
  return read_file(scratch);
}

std::vector<refused_case> refused_cases() {
  return {
      {"one_byte", [](const std::string &p) { write_file(p, bytes(1, 0x44)); }, "shorter than one track"},
      {"511_bytes", [](const std::string &p) { write_file(p, adf_bytes(511)); }, "shorter than one track"},
      {"a_byte_short_of_a_track", [](const std::string &p) { write_file(p, adf_bytes(track_bytes - 1)); },
       "shorter than one track"},
      {"corrupt_gzip",
       [](const std::string &p) {
         bytes z = gzip_bytes(p, adf_bytes(adf_size));
         // Changes eight bytes in the middle, so the gzip header and the trailer stay intact and
         // the damage lies in the compressed data.
         for (std::size_t i = z.size() / 2; i < z.size() / 2 + 8; i++) z[i] ^= 0xA5;
         write_file(p, z);
       },
       "the compressed image is damaged"},
      {"cut_gzip",
       [](const std::string &p) {
         bytes z = gzip_bytes(p, adf_bytes(adf_size));
         z.resize(z.size() / 2);
         write_file(p, z);
       },
       "the compressed image is damaged"},
      {"gzip_without_its_length",
       [](const std::string &p) {
         bytes z = gzip_bytes(p, adf_bytes(adf_size));
         // A gzip ends with a four-byte check value and a four-byte length. Taking off the last
         // four leaves data and check complete, so a loader that stops once it has the data would
         // miss this.
         z.resize(z.size() - 4);
         write_file(p, z);
       },
       "the compressed image is damaged"},
      {"gzip_of_a_file_longer_than_the_buffer_with_a_bad_check",
       [](const std::string &p) {
         // Larger than adf_size. Data and length remain right, so the wrong check value shows only
         // if the load reads on to the end of the stream.
         bytes z = gzip_bytes(p, adf_bytes(1000000));
         z[z.size() - 8] ^= 1;  // the stream's check value
         write_file(p, z);
       },
       "the compressed image is damaged"},
      {"empty_gzip", [](const std::string &p) { write_gzip(p, {}); }, "the image is empty"},
      {"folder", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }, "not a regular file"},
      {"named_pipe", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"missing", [](const std::string &) {}, "No such file or directory"},
  };
}

class RefusedImages : public FloppyImage, public ::testing::WithParamInterface<refused_case> {};

TEST_P(RefusedImages, LeaveTheDriveEmptyAndSayWhy) {
  const std::string image = path("image.adf");
  GetParam().make(image);
  // Opening a named pipe for reading can wait for ever when nobody writes to it. The alarm's
  // signal then ends the process, and alarm(0) cancels it after a load that returns.
  alarm(20);  // a load that blocks ends the test program
  testing::internal::CaptureStderr();
  EXPECT_EQ(floppy_load_image(0, image.c_str()), 0);
  const std::string said = testing::internal::GetCapturedStderr();
  alarm(0);
  EXPECT_TRUE(floppy_drive_empty(0));
  EXPECT_EQ(diskfile[0].in_use, 0);
  // A refused image must leave no trace: the drive is empty, the image slot is free and the path
  // of the request is cleared.
  EXPECT_EQ(disk_path_df0[0], 0);
  EXPECT_NE(said.find(image), std::string::npos) << said;
  EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedImages, ::testing::ValuesIn(refused_cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloppyImage, PlainImageOfNoWholeNumberOfTracksLoadsWithAWarning) {
  testing::internal::CaptureStderr();
  // 16996 bytes hold three tracks of 5632 and 100 bytes over, which do not count as a fourth
  // track.
  insert("odd.adf", adf_bytes(3 * track_bytes + 100));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(df0.track_count, 3);
  EXPECT_NE(said.find("not a whole number of tracks"), std::string::npos) << said;
  testing::internal::CaptureStderr();
  insert("whole.adf", adf_bytes(3 * track_bytes));
  // An exact multiple of the track size must load without a word, even in place of another disk.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FloppyImage, HighDensityExtendedImage) {
  insert("hd.adf", zem1_image({{0, 22000, 0, adf_bytes(22000)}}));
  EXPECT_EQ(df0.sectors_per_track, 22);
  EXPECT_EQ(df0.density, 2);
  EXPECT_EQ(df0.id_word, 0xAAAAAAAAu);
  head_to(0);
  // 22 sectors need twice the sector words but still one gap: 341 + 22 * 544 = 12309 words, or
  // 196944 bits.
  EXPECT_EQ(df0.track_bits, 196944);
  EXPECT_EQ(df0.bit_time, 3561);
  head_to(1);  // beyond the table: a blank track of twice the length
  EXPECT_EQ(df0.track_bits, 202400);
  // 202400 bits are 12650 words, so this is the last word of the blank track.
  EXPECT_EQ(df0.track_buffer[12649], 0xAAAA);
}

TEST_F(FloppyImage, ZemImageIsWriteProtectedAndKeepsItsRawTrack) {
  bytes raw(7000);
  for (std::size_t i = 0; i < raw.size(); i++) raw[i] = static_cast<u8>(i * 3);
  insert("z.adf", zem_from_adf(adf_bytes(adf_size), 3, 0x4489, raw));
  EXPECT_EQ(df0.image_kind, 1);
  EXPECT_EQ(df0.write_protected, 1);
  head_to(3);
  // The sync word from the track table is put in front of the 7000 stored bytes, which adds the 16
  // bits. The raw bytes 0, 3, 6 and 9 follow as words 0x0003 and 0x0609.
  EXPECT_EQ(df0.track_bits, 7000 * 8 + 16);
  EXPECT_EQ(df0.track_buffer[0], 0x4489);
  EXPECT_EQ(df0.track_buffer[1], 0x0003);
  EXPECT_EQ(df0.track_buffer[2], 0x0609);
}

TEST_F(FloppyImage, ExtendedImageWithTooManyTracksIsRefused) {
  std::vector<zem1_track> tracks(2, {0, track_bytes, 0, adf_bytes(track_bytes)});
  // A table of 329 entries would end at byte 3960, inside this file of 11300 bytes, so a check
  // that the table fits in the file would not refuse it. The count itself has to.
  write_file(path("huge.adf"), zem1_image(tracks, 329));
  EXPECT_EQ(floppy_load_image(0, path("huge.adf").c_str()), 0);
  EXPECT_TRUE(floppy_drive_empty(0));
  EXPECT_EQ(disk_path_df0[0], 0);
  EXPECT_EQ(diskfile[0].in_use, 0);
}

TEST_F(FloppyImage, ExtendedImageWithACutTrackTableIsRefused) {
  bytes image = zem1_image({{0, track_bytes, 0, adf_bytes(track_bytes)}}, 20);
  // Twenty declared entries need 252 bytes; the file is cut to 72, room for five.
  image.resize(12 + 12 * 5);
  write_file(path("cut.adf"), image);
  EXPECT_EQ(floppy_load_image(0, path("cut.adf").c_str()), 0);
  EXPECT_TRUE(floppy_drive_empty(0));
}

struct raw_case {
  const char *name;
  u32 bits;
  s32 track_bits;  // expected
};

class RawTracks : public FloppyImage, public ::testing::WithParamInterface<raw_case> {};

TEST_P(RawTracks, AreCutToTheBufferOrTurnBlankWhenTooShort) {
  const raw_case &c = GetParam();
  // The table length is independent of the stored data: 0xFFFF bytes hold 524280 bits, while the
  // longest case declares 16777215.
  insert("raw.adf", zem1_image({{1, 0xFFFF, c.bits, adf_bytes(0xFFFF, 8)}}));
  head_to(0);
  EXPECT_EQ(df0.track_bits, c.track_bits);
  // A bit time of zero would keep any loop that advances by it, such as the line reader's, from
  // ending.
  EXPECT_GT(df0.bit_time, 0);
  // The length is rounded up to whole words, so a last word that is only partly used must fit as
  // well.
  EXPECT_LE(static_cast<u32>(df0.track_bits + 15) / 16, floppy_track_buffer_words);
}

// Lengths above 524288 bits are cut to that, and 40 or 0 bits give the blank track of 101200. 8704
// bits, just one sector of 544 words, are kept as they are.
INSTANTIATE_TEST_SUITE_P(Lengths, RawTracks,
                         ::testing::Values(raw_case{"normal", 100000, 100000}, raw_case{"longest", 0xFFFFFF, 524288},
                                           raw_case{"buffer", 524288, 524288}, raw_case{"tiny", 40, 101200},
                                           raw_case{"zero", 0, 101200}, raw_case{"one_sector", 8704, 8704}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FloppyImage, MissingImageLeavesTheDriveEmptyWithABlankTrack) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(floppy_load_image(0, path("none.adf").c_str()), 0);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("none.adf"), std::string::npos);
  EXPECT_TRUE(floppy_drive_empty(0));
  // No head_to comes before this, so the failed load itself has to leave the blank track and its
  // timing behind.
  EXPECT_EQ(df0.track_bits, 101200);
  EXPECT_EQ(df0.bit_time, 1830);
}

TEST_F(FloppyImage, InsertAtStartEmptiesThePathsOfADriveThatCannotLoad) {
  write_file(path("a.adf"), adf_bytes(adf_size));
  std::snprintf(disk_path_df0, sizeof disk_path_df0, "%s", path("a.adf").c_str());
  std::snprintf(disk_path_df1, sizeof disk_path_df1, "%s", path("none.adf").c_str());
  testing::internal::CaptureStderr();
  floppy_insert_at_start();
  // The capture is ended and its text dropped: the message about df1 is expected here and is
  // checked in other tests.
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(floppy_drive_empty(0));
  EXPECT_STREQ(drive_request_path[0], path("a.adf").c_str());
  EXPECT_TRUE(floppy_drive_empty(1));
  EXPECT_EQ(disk_path_df1[0], 0);
  EXPECT_EQ(drive_request_path[1][0], 0);
  EXPECT_EQ(floppy_drives[1].disk_changed, 1);
}

// The build lays out no second disk, so the default df1 path usually names nothing: that
// drive starts empty without a word. Any other image that cannot be loaded is still said.
TEST_F(FloppyImage, OnlyAnAbsentDefaultSecondDiskStartsEmptyWithoutAMessage) {
  // Relative paths work here because SetUp has made the test's own folder the current one.
  ASSERT_EQ(mkdir("disks", 0755), 0);
  const std::string adf = "disks/some.adf";
  write_file(adf, adf_bytes(adf_size));
  const struct {
    const char *df0;
    const char *df1;
    bool df1_present;  // disks/df1.adf exists
    bool df1_inserted;
    const char *message;  // what stderr says, or "" for nothing at all
  } cases[] = {
      {"", default_disk_path_df1, false, false, ""},
      {"", default_disk_path_df1, true, true, ""},
      {"", "./disks/other.adf", false, false, "./disks/other.adf cannot be loaded"},
      {"./disks/df1.adf", "", false, false, "./disks/df1.adf cannot be loaded"},
  };
  // The last two cases bound the exception: another path in df1 is reported, and so is the df1
  // file name when df0 asks for it.
  for (const auto &c : cases) {
    const std::string what = std::string("df0 '") + c.df0 + "', df1 '" + c.df1 + "'";
    std::remove("disks/df1.adf");
    if (c.df1_present) {
      ASSERT_EQ(std::rename(adf.c_str(), "disks/df1.adf"), 0);
    }
    // The second case leaves a disk in df1, so each case starts with fresh drives before its paths
    // are set.
    floppy_init();
    std::snprintf(disk_path_df0, sizeof disk_path_df0, "%s", c.df0);
    std::snprintf(disk_path_df1, sizeof disk_path_df1, "%s", c.df1);
    testing::internal::CaptureStderr();
    floppy_insert_at_start();
    const std::string said = testing::internal::GetCapturedStderr();
    if (c.message[0]) {
      EXPECT_NE(said.find(c.message), std::string::npos) << what << ": " << said;
    } else {
      EXPECT_EQ(said, "") << what;
    }
    EXPECT_EQ(!floppy_drive_empty(1), c.df1_inserted) << what;
    EXPECT_EQ(disk_path_df1[0] != 0, c.df1_inserted) << what;
    if (c.df1_present) {
      // Moved back so that the following cases find no disks/df1.adf and the image is there to be
      // used again.
      ASSERT_EQ(std::rename("disks/df1.adf", adf.c_str()), 0);
    }
  }
}

// --- Written tracks decoded back into the image ---

TEST_F(FloppyImage, WrittenTrackDecodesIntoTheImage) {
  bytes adf = adf_bytes(adf_size, 6);
  insert("a.adf", adf);
  head_to(21);
  // The track as the machine would write it, shifted so that a sector crosses the end.
  std::vector<u16> track(df0.track_buffer, df0.track_buffer + 6325);
  // Sector 3 fills words 1973 to 2516. After a turn by 2000 words its first 27 lie at the end of
  // the buffer and the rest start at word 0, so the decoder has to follow it across the wrap.
  std::rotate(track.begin(), track.begin() + 2000, track.end());
  std::copy(track.begin(), track.end(), df0.track_buffer);
  // The image's copy of the track is overwritten first, so only the decode can restore it.
  bytes zeros(track_bytes, 0);
  diskfile_seek(df0.image, 21 * track_bytes, 0);
  diskfile_write(zeros.data(), 1, track_bytes, df0.image);
  // 0 means the whole track was decoded; a track that is not taken gives 1, as in the test of a
  // foreign sector below.
  ASSERT_EQ(decode_written_track(0), 0);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer + 21 * track_bytes, adf.data() + 21 * track_bytes, track_bytes), 0);
}

TEST_F(FloppyImage, TrackWithOneBadSectorIsNotWrittenBackToAPlainImage) {
  bytes adf = adf_bytes(adf_size, 6);
  insert("a.adf", adf);
  head_to(4);
  // Sectors of other data, one of them with a broken data checksum.
  bytes other = adf_bytes(track_bytes, 0x33);
  for (u32 s = 0; s < 11; s++) encode_sector(df0.track_buffer + sector_word(s), other.data() + 512 * s, 4, s, 11);
  // Word 100 lies in the data area, which starts at 32, and 0x1000 is one of the data bits under
  // the mask 0x5555. Flipping a clock bit such as 0x2000 would not change the checksum.
  df0.track_buffer[sector_word(7) + 100] ^= 0x1000;
  write_back_track(0);
  // The other ten sectors are good, yet none of them may reach the image: the track is taken whole
  // or not at all.
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer + 4 * track_bytes, adf.data() + 4 * track_bytes, track_bytes), 0);
  EXPECT_EQ(df0.built_side, 2);
  // Without the broken sector the track is taken.
  encode_sector(df0.track_buffer + sector_word(7), other.data() + 512 * 7, 4, 7, 11);
  write_back_track(0);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer + 4 * track_bytes, other.data(), track_bytes), 0);
}

TEST_F(FloppyImage, SectorOfAnotherTrackIsNotTaken) {
  insert("a.adf", adf_bytes(adf_size, 6));
  head_to(4);
  bytes other = adf_bytes(track_bytes, 0x34);
  // The sectors are sound except that their headers name track 5 while the head is on track 4, so
  // the track number alone must make the decode fail.
  for (u32 s = 0; s < 11; s++) encode_sector(df0.track_buffer + sector_word(s), other.data() + 512 * s, 5, s, 11);
  EXPECT_EQ(decode_written_track(0), 1);
}

TEST_F(FloppyImage, NonStandardWriteBecomesARawTrackOfAnExtendedImage) {
  std::vector<zem1_track> tracks;
  bytes adf = adf_bytes(2 * track_bytes, 9);
  tracks.push_back({0, track_bytes, 0, bytes(adf.begin(), adf.begin() + track_bytes)});
  // Reserves 13000 bytes for 5632 bytes of sector data, with zeros behind them. A raw track of
  // 101200 bits needs 12650 bytes, so it fits into that space.
  tracks.push_back({0, 13000, 0, bytes(adf.begin() + track_bytes, adf.end())});
  insert("x.adf", zem1_image(tracks));
  head_to(1);
  for (u32 i = 0; i < 6325; i++) df0.track_buffer[i] = static_cast<u16>(0x9249 + i);
  df0.track_bits = 101200;
  write_back_track(0);
  const u8 *img = diskfile[0].image_buffer;
  // Skips the 12-byte file header and the entry of track 0, which leads to the table entry of
  // track 1.
  const u32 header = 12 + 12;
  EXPECT_EQ(img[header + 3], 1);  // type
  EXPECT_EQ(get_be32(bytes(img + header + 8, img + header + 12), 0), 101200u);
  EXPECT_EQ(df0.tracks[1].kind, 1u);
  // Track 1's data starts behind the header, two table entries and the 5632 bytes of track 0, at
  // byte 5668. Words are stored high byte first.
  const u32 data = 12 + 24 + track_bytes;
  EXPECT_EQ(img[data], 0x92);
  EXPECT_EQ(img[data + 1], 0x49);
  // The track fills 12650 bytes, and the 350 left of its space must be zero.
  for (u32 i = 12650; i < 13000; i++) ASSERT_EQ(img[data + i], 0) << i;
  // It reads back as the same raw bits.
  head_to(1);
  EXPECT_EQ(df0.track_bits, 101200);
  EXPECT_EQ(df0.track_buffer[5], 0x9249 + 5);
}

TEST_F(FloppyImage, ZemImageIsNeverWrittenBack) {
  bytes image = zem_from_adf(adf_bytes(adf_size));
  insert("z.adf", image);
  head_to(2);
  bytes other = adf_bytes(track_bytes, 0x35);
  // These are sound sectors with the right track number, so it is the kind of image, not a failed
  // decode, that must stop the write.
  for (u32 s = 0; s < 11; s++) encode_sector(df0.track_buffer + sector_word(s), other.data() + 512 * s, 2, s, 11);
  write_back_track(0);
  // Compares the whole image, track table included, and the dirty count below shows that no change
  // is waiting to be saved.
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer, image.data(), image.size()), 0);
  EXPECT_EQ(diskfile[0].dirty, 0u);
}

}  // namespace
}  // namespace floppy_test
