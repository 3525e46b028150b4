// The battery-backed clock: the host's local time as decimal digits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/memory.h"
#include "io/battery_clock.h"

namespace {

// Every time register is derived from this moment, because SetUp installs fixed_time as the
// clock's source. Nothing clears it between tests, so a test that checks digits assigns it first.
std::time_t fixed_moment;
std::time_t fixed_time() { return fixed_moment; }

// Takes the full year and a month from 1 to 12. timegm reads the fields as UTC, which matches the
// zone SetUp sets.
std::time_t utc_moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  return timegm(&fields);
}

class BatteryClock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock shows local time, so the zone is pinned to UTC; otherwise the expected digits
    // would shift with the host's zone.
    setenv("TZ", "UTC0", 1);
    tzset();
    // The reset comes first because it puts the host's time source back and would undo the
    // assignment below.
    reset_battery_clock();
    battery_clock_time_source = fixed_time;
  }
  void TearDown() override { reset_battery_clock(); }
};

struct date_case {
  const char *name;
  int year, month, day, hour, minute, second;
  // Units come before tens, for second, minute, hour, day, month and year; the last entry is the
  // weekday, with Sunday as 0. The year counts from 1900, so its tens can pass 9: 2024 gives 124,
  // stored as 4 and 12.
  u32 digits[13];  // registers 0 to 12
};

const date_case date_cases[] = {
    {"new_years_eve_2024", 2024, 12, 31, 23, 59, 7, {7, 0, 9, 5, 3, 2, 1, 3, 2, 1, 4, 12, 2}},
    {"leap_day_2000", 2000, 2, 29, 8, 5, 30, {0, 3, 5, 0, 8, 0, 9, 2, 2, 0, 0, 10, 2}},
    {"first_second_1999", 1999, 1, 1, 0, 0, 0, {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 9, 9, 5}},
    {"summer_2031", 2031, 7, 14, 16, 42, 59, {9, 5, 2, 4, 6, 1, 4, 1, 7, 0, 1, 13, 1}},
};

class BatteryClockDates : public BatteryClock, public ::testing::WithParamInterface<date_case> {};

}  // namespace

TEST_P(BatteryClockDates, RegistersReadOneDigitEach) {
  const date_case &c = GetParam();
  fixed_moment = utc_moment(c.year, c.month, c.day, c.hour, c.minute, c.second);
  // Register n answers at byte 4n + 3, so the weekday, register 12, is at 0xDC0033.
  for (u32 n = 0; n < 13; n++)
    EXPECT_EQ(battery_clock_bank.read_byte(0xDC0000 + 4 * n + 3), c.digits[n]) << "register " << n;
}

INSTANTIATE_TEST_SUITE_P(Table, BatteryClockDates, ::testing::ValuesIn(date_cases),
                         [](const ::testing::TestParamInfo<date_case> &info) { return std::string(info.param.name); });

TEST_F(BatteryClock, WordAndLongReadsTakeTheOddByte) {
  fixed_moment = utc_moment(2024, 12, 31, 23, 59, 7);
  EXPECT_EQ(battery_clock_bank.read_word(0xDC0002), 7u);
  EXPECT_EQ(battery_clock_bank.read_long(0xDC0004), 0u);  // the byte at 0xDC0007: tens of seconds
  // The long ends at 0xDC000B, which is register 2: the units of minute 59.
  EXPECT_EQ(battery_clock_bank.read_long(0xDC0008), 9u);
}

TEST_F(BatteryClock, EveryBlockOf64RepeatsTheRegistersAndOtherBytesReadZero) {
  fixed_moment = utc_moment(2024, 12, 31, 23, 59, 7);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC1F6B), 4u);  // 0x6B & 0x3F = 43: the year's units
  // Register 0 holds 7 at this moment, so a zero here shows that the neighbouring byte does not
  // leak the digit.
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC0002), 0u);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC0004), 0u);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC0001), 0u);
}

TEST_F(BatteryClock, ControlRegistersKeepWhatIsWritten) {
  // Registers 13 to 15 start at 9, 0 and 4 after the reset in SetUp.
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC0037), 9u);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC003B), 0u);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC003F), 4u);
  battery_clock_bank.write_byte(0xDC0037, 5);
  battery_clock_bank.write_byte(0xDC007B, 0x306);  // the block repeats; only the low 8 bits count
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC0037), 5u);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC003B), 6u);
  // Both writes cover 0xDC003F, so the 4 read back below shows that neither landed.
  battery_clock_bank.write_word(0xDC003E, 1);  // word and long writes are ignored
  battery_clock_bank.write_long(0xDC003C, 1);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC003F), 4u);
}

TEST_F(BatteryClock, TimeRegistersIgnoreWrites) {
  fixed_moment = utc_moment(2024, 12, 31, 23, 59, 7);
  battery_clock_bank.write_byte(0xDC0003, 1);
  EXPECT_EQ(battery_clock_bank.read_byte(0xDC0003), 7u);
}

TEST_F(BatteryClock, AccessesMarkTheBankFlags) {
  // Cleared before each access, so that the read's 1 and the write's 2 are seen separately.
  bank_access_flags = 0;
  battery_clock_bank.read_byte(0xDC0003);
  EXPECT_EQ(bank_access_flags, 1u);
  bank_access_flags = 0;
  battery_clock_bank.write_byte(0xDC0037, 9);
  EXPECT_EQ(bank_access_flags, 2u);
}

TEST_F(BatteryClock, HostTimeIsTheDefaultSource) {
  // Drops the fixed_time source that SetUp installed.
  reset_battery_clock();
  EXPECT_EQ(battery_clock_time_source, host_clock_time);
  // The day of the week follows the host's clock; a day change between the reads cannot
  // make the check fail since either side's weekday is accepted.
  const std::time_t before = std::time(nullptr);
  const u32 weekday = battery_clock_bank.read_byte(0xDC0033);
  const std::time_t after = std::time(nullptr);
  std::tm fields_before{}, fields_after{};
  localtime_r(&before, &fields_before);
  localtime_r(&after, &fields_after);
  EXPECT_TRUE(weekday == static_cast<u32>(fields_before.tm_wday) || weekday == static_cast<u32>(fields_after.tm_wday));
}
