// The default settings, the quit and reset requests, the release of emulated memory, and
// the platform stand-in that the program frame uses on the host.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/machine.h"
#include "core/memory.h"
#include "core_fixture.h"
#include "platform/platform.h"

namespace core_test {
namespace {

// The paths, numbers and line table are first filled with values that cannot be defaults, so a
// setting that set_default_settings leaves out shows up as a failed comparison.
TEST(Settings, DefaultsAndTheSpeedValuesDerivedFromThem) {
  // The fill covers the whole array and leaves no terminator, so the string comparison below holds
  // only if the default is copied together with its closing zero.
  std::memset(disk_path_df0, 'x', sizeof disk_path_df0);
  std::memset(rom_path, 'x', sizeof rom_path);
  chip_ram_size = 0;
  frameskip_setting = -1;
  sound_output_level = 0;
  cpu_speed = 5;
  slice_shift = 0;
  cycle_scale = 0.0f;
  // No setting uses -7 as a next line, so an entry the speed tables fail to write keeps a value
  // that cannot be mistaken for a real one.
  for (int i = 0; i < 512; i++) next_line_table[i] = -7;

  set_default_settings();
  EXPECT_STREQ(disk_path_df0, "./disks/df0.adf");
  EXPECT_STREQ(disk_path_df1, "./disks/df1.adf");
  EXPECT_STREQ(rom_path, "kick.rom");
  EXPECT_EQ(chip_ram_size, 0x100000u);
  EXPECT_EQ(frameskip_setting, 2);
  EXPECT_EQ(sound_output_level, 2);
  // The speed setting's values are in effect without any menu: speed 5 gives shift 6,
  // scale 4/3 and the third line table.
  EXPECT_EQ(slice_shift, 6);
  EXPECT_EQ(std::bit_cast<u32>(cycle_scale), 0x3FAAAAABu);
  EXPECT_EQ(next_line_table[0], 4);
  EXPECT_EQ(next_line_table[279], 280);
  EXPECT_EQ(next_line_table[511], 0);
}

TEST(Requests, QuitStaysWantedUntilTheFrameEndTakesIt) {
  // The three starting values are no request, a pending reset (2) and a quit already asked for;
  // the quit must replace the reset and stay -1 when it is repeated.
  for (int before : {0, 2, -1}) {
    run_request = before;
    cpu_service_flags = 0;
    request_quit();
    EXPECT_EQ(run_request, -1);
    request_quit();
    EXPECT_EQ(run_request, -1);
    EXPECT_EQ(cpu_service_flags, 0u);  // nothing ends the slice at once
  }
  // run_request is a global that outlives the test, so it goes back to 0 here to keep the quit
  // from reaching later tests.
  run_request = 0;
}

TEST(Requests, ResetEndsTheSliceAndAsksForAMachineReset) {
  // The second round starts with two service bits set: request_reset has to add the leave bit to
  // them, not overwrite the word.
  for (u32 flags : {0u, service_copper | service_blitter_bus}) {
    run_request = 0;
    cpu_service_flags = flags;
    request_reset();
    EXPECT_EQ(run_request, 2);
    EXPECT_EQ(cpu_service_flags, flags | service_leave_slice);
  }
  run_request = 0;
  cpu_service_flags = 0;
}

TEST(Shutdown, FreeingEmulatedMemoryLeavesEveryPointerNull) {
  // An 8 KB image is used because it also brings the bootstrap copy into being, which lets the
  // test watch that pointer being released too.
  temp_file rom("free8k.rom", rom_bytes(8 * kib));
  set_up_memory_from(rom.path());
  ASSERT_NE(chip_ram, nullptr);
  ASSERT_NE(rom_image, nullptr);
  ASSERT_NE(bootstrap_copy, nullptr);
  free_emulated_memory();
  EXPECT_EQ(chip_ram, nullptr);
  EXPECT_EQ(rom_image, nullptr);
  EXPECT_EQ(bootstrap_copy, nullptr);
  EXPECT_EQ(slow_ram, nullptr);
  EXPECT_EQ(ram_0700, nullptr);
  EXPECT_EQ(chip_ram_bank.host_base, nullptr);
  EXPECT_EQ(kickstart_bank.host_base, nullptr);
  free_emulated_memory();  // a second time changes nothing
  EXPECT_EQ(chip_ram, nullptr);
  romfile_forget();
}

TEST(ShutdownDeathTest, MissingEmulatedMemoryEndsTheProgramWithAMessage) {
  // The threadsafe style runs the death test in a freshly started copy of the test program, so
  // threads left by other tests cannot disturb the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(emulated_memory_failed(0x100000, "chip RAM"), ::testing::ExitedWithCode(1),
              "Unable to allocate 1048576 bytes for chip RAM");
}

// --- The platform stand-in ---

TEST(Platform, ClockSettingIsRecorded) {
  for (auto [cpu, ram, bus] : {std::tuple{222, 222, 111}, std::tuple{333, 333, 166}}) {
    EXPECT_EQ(scePowerSetClockFrequency(cpu, ram, bus), 0);
    platform_clock_frequency f = platform_clock_setting();
    EXPECT_EQ(f.cpu_mhz, cpu);
    EXPECT_EQ(f.ram_mhz, ram);
    EXPECT_EQ(f.bus_mhz, bus);
  }
}

TEST(Platform, DebugScreenSetUpIsRecorded) {
  pspDebugScreenInit();
  EXPECT_EQ(platform_debug_screen_ready(), 1);
}

int thread_ran;
void *thread_argument;
int note_thread(unsigned length, void *argp) {
  thread_argument = argp;
  // Adding 1 keeps the mark nonzero even for a length of 0, so nonzero means the thread ran; the
  // length 4 passed below gives 5.
  thread_ran = static_cast<int>(length) + 1;
  return 0;
}

TEST(Platform, ThreadsRunOnTheHostOnceStarted) {
  // The block is static so that its address stays valid even if the thread runs after the test has
  // returned; the thread must receive this very pointer.
  static int block;
  int id = sceKernelCreateThread("test_thread", note_thread, 17, 4000, 0, nullptr);
  ASSERT_GE(id, 0);
  EXPECT_LT(sceKernelStartThread(id + 1000, 0, nullptr), 0);  // no such thread
  EXPECT_EQ(sceKernelStartThread(id, 4, &block), 0);
  EXPECT_LT(sceKernelStartThread(id, 4, &block), 0);  // already started
  // Starting a thread does not wait for it, so this polls for up to about one second (500 turns of
  // 2 ms) and leaves as soon as the mark is set.
  for (int i = 0; i < 500 && thread_ran == 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(thread_ran, 5);
  EXPECT_EQ(thread_argument, &block);
  EXPECT_LT(sceKernelCreateThread("no_entry", nullptr, 17, 4000, 0, nullptr), 0);
  EXPECT_LT(sceKernelRegisterExitCallback(-1), 0);
}

TEST(PlatformDeathTest, LeavingToTheSystemEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        sceKernelExitGame();
      },
      ::testing::ExitedWithCode(0), "");
}

// The HOME exit runs the exit callback on the watcher thread, which leaves to the system
// at once.
void wait_for_exit_callback_then_home_exit() {
  start_exit_watch_thread();
  for (int i = 0; i < 1000 && platform_exit_callback_id() < 0; i++) usleep(2000);
  // Each way out has its own code: 3 when no callback was registered within about two seconds, 4
  // when the callback did not end the program within five. Only the callback's own exit gives the
  // 0 that the test expects.
  if (platform_exit_callback_id() < 0) _exit(3);
  platform_request_exit();
  sleep(5);
  _exit(4);  // not reached when the callback ran
}

TEST(PlatformDeathTest, HomeExitRunsTheExitCallback) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(wait_for_exit_callback_then_home_exit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace core_test
