// m68k-run: runs a flat 68000 binary on the bare processor with 16 MB of RAM and reports
// the final registers, the cycles and instructions executed and the speed of the core.
//
// The timed run executes slices of at most 65,536 cycles, as the machine's run loop does,
// until the cycle limit, a STOP or a halt. Instructions are not counted in it (that would
// slow the dispatch loop down); instead a second, untimed run starts again from the same
// image and executes one instruction per slice (a slice with a budget of 0 runs exactly one
// instruction) until it reaches the same number of cycles, counting the slices.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cpu/core.h"
#include "cpu_rig.h"

namespace {

constexpr s32 max_slice = 65536;
constexpr double pal_68000_hz = 7093790.0;  // the 68000 clock of a PAL machine

void usage(FILE *out) {
  std::fprintf(out,
               "usage: m68k-run [options] IMAGE\n"
               "Loads a flat big-endian 68000 binary into 16 MB of RAM and runs it on the core.\n"
               "  -a, --load ADDRESS      load address (default 0)\n"
               "  -s, --ssp VALUE         initial supervisor stack pointer (default: the image's\n"
               "                          first long)\n"
               "  -p, --pc VALUE          initial PC (default: the image's second long)\n"
               "      --sr VALUE          initial SR (default 0x2700)\n"
               "  -c, --cycles N          run at most N cycles (default 2000000000)\n"
               "  -n, --no-count          skip the instruction-counting run\n"
               "  -h, --help              this text\n"
               "Numbers may be decimal or 0x hexadecimal.\n");
}

bool parse_number(const char *text, unsigned long long limit, unsigned long long &out) {
  if (!text || !*text || *text == '-') return false;
  errno = 0;
  char *end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 0);
  if (errno || *end || v > limit) return false;
  out = v;
  return true;
}

struct run_end {
  const char *reason;
  u64 cycles;
  u64 instructions;
};

void start_processor(const std::vector<u8> &image, u32 load, u32 ssp, u32 pc, u16 sr) {
  rig::clear_ram();
  rig::load_image(load, image.data(), image.size());
  rig::reset_processor(ssp, 0, pc, sr);
}

const char *stop_reason(int result) {
  if (result < 0 || (live_context.exec_state & es_halted)) return "halted";
  if (live_context.exec_state & es_stopped) return "STOP";
  return nullptr;
}

// Slices of at most max_slice cycles until the limit, a STOP or a halt.
run_end timed_run(u64 max_cycles) {
  u64 executed = 0;
  while (executed < max_cycles) {
    const u64 left = max_cycles - executed;
    const s32 budget = left < static_cast<u64>(max_slice) ? static_cast<s32>(left) : max_slice;
    const u32 before = live_context.total_cycles;
    const int result = core_execute(budget);
    executed += static_cast<u32>(live_context.total_cycles - before);
    if (const char *why = stop_reason(result)) return {why, executed, 0};
  }
  return {"cycle limit", executed, 0};
}

// One instruction per slice, until as many cycles as the timed run executed.
run_end counting_run(u64 cycles) {
  u64 executed = 0, instructions = 0;
  while (executed < cycles) {
    const u32 before = live_context.total_cycles;
    const int result = core_execute(0);
    if (result < 0) return {"halted", executed, instructions};
    executed += static_cast<u32>(live_context.total_cycles - before);
    instructions++;
    if (const char *why = stop_reason(result)) return {why, executed, instructions};
  }
  return {"cycle limit", executed, instructions};
}

void print_registers() {
  const cpu_context &c = live_context;
  for (unsigned i = 0; i < 8; i++) std::printf("D%u %08X%s", i, c.regs[reg_d0 + i], i == 7 ? "\n" : "  ");
  for (unsigned i = 0; i < 8; i++) std::printf("A%u %08X%s", i, c.regs[reg_a0 + i], i == 7 ? "\n" : "  ");
  const bool super = c.sr & 0x2000;
  std::printf("USP %08X  SSP %08X  SR %04X  PC %08X\n", super ? c.regs[reg_inactive_sp] : c.regs[reg_a7],
              super ? c.regs[reg_a7] : c.regs[reg_inactive_sp], c.sr, c.pc);
}

}  // namespace

int main(int argc, char **argv) {
  unsigned long long load = 0, ssp = 0, pc = 0, sr = 0x2700, max_cycles = 2000000000ull;
  bool have_ssp = false, have_pc = false, count = true;
  const char *path = nullptr;

  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    auto number = [&](unsigned long long limit, unsigned long long &out) {
      if (i + 1 >= argc || !parse_number(argv[i + 1], limit, out)) {
        std::fprintf(stderr, "m68k-run: %s needs a number up to %llu\n", arg, limit);
        std::exit(2);
      }
      i++;
    };
    if (!std::strcmp(arg, "-a") || !std::strcmp(arg, "--load")) {
      number(rig::address_mask, load);
    } else if (!std::strcmp(arg, "-s") || !std::strcmp(arg, "--ssp")) {
      number(0xFFFFFFFFull, ssp);
      have_ssp = true;
    } else if (!std::strcmp(arg, "-p") || !std::strcmp(arg, "--pc")) {
      number(0xFFFFFFFFull, pc);
      have_pc = true;
    } else if (!std::strcmp(arg, "--sr")) {
      number(0xFFFF, sr);
    } else if (!std::strcmp(arg, "-c") || !std::strcmp(arg, "--cycles")) {
      number(1ull << 62, max_cycles);
    } else if (!std::strcmp(arg, "-n") || !std::strcmp(arg, "--no-count")) {
      count = false;
    } else if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
      usage(stdout);
      return 0;
    } else if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "m68k-run: unknown option %s\n", arg);
      usage(stderr);
      return 2;
    } else if (!path) {
      path = arg;
    } else {
      std::fprintf(stderr, "m68k-run: more than one image given\n");
      return 2;
    }
  }
  if (!path) {
    usage(stderr);
    return 2;
  }

  // The image may fill the RAM but no more.
  std::vector<u8> image;
  FILE *f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "m68k-run: cannot open %s: %s\n", path, std::strerror(errno));
    return 2;
  }
  u8 chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    if (image.size() + got > rig::ram_size) {
      std::fclose(f);
      std::fprintf(stderr, "m68k-run: %s is larger than the 16 MB RAM\n", path);
      return 2;
    }
    image.insert(image.end(), chunk, chunk + got);
  }
  const bool read_failed = std::ferror(f);
  std::fclose(f);
  if (read_failed) {
    std::fprintf(stderr, "m68k-run: cannot read %s\n", path);
    return 2;
  }
  if ((!have_ssp || !have_pc) && image.size() < 8) {
    std::fprintf(stderr, "m68k-run: %s is too short to hold an SSP and a PC; give --ssp and --pc\n", path);
    return 2;
  }

  if (!rig::setup()) {
    std::fprintf(stderr, "m68k-run: cannot allocate the 16 MB RAM\n");
    return 1;
  }
  rig::load_image(static_cast<u32>(load), image.data(), image.size());
  if (!have_ssp) ssp = rig::peek_l(static_cast<u32>(load));
  if (!have_pc) pc = rig::peek_l(static_cast<u32>(load) + 4);

  start_processor(image, static_cast<u32>(load), static_cast<u32>(ssp), static_cast<u32>(pc), static_cast<u16>(sr));
  const auto t0 = std::chrono::steady_clock::now();
  const run_end timed = timed_run(max_cycles);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

  std::printf("ended by: %s\n", timed.reason);
  print_registers();
  std::printf("cycles executed: %llu%s\n", static_cast<unsigned long long>(timed.cycles),
              std::strcmp(timed.reason, "STOP") == 0 ? " (a STOP counts the rest of its slice)" : "");

  if (count) {
    // The registers of the timed run are printed; the counting run starts again from the image.
    start_processor(image, static_cast<u32>(load), static_cast<u32>(ssp), static_cast<u32>(pc),
                    static_cast<u16>(sr));
    const run_end counted = counting_run(timed.cycles);
    std::printf("instructions executed: %llu (counted in a second run, one instruction per slice; %llu cycles)\n",
                static_cast<unsigned long long>(counted.instructions),
                static_cast<unsigned long long>(counted.cycles));
  } else {
    std::printf("instructions executed: not counted\n");
  }
  std::printf("host time: %.3f s\n", seconds);
  if (seconds > 0) {
    const double rate = static_cast<double>(timed.cycles) / seconds;
    std::printf("speed: %.1f million emulated cycles per second, %.1f x a 7.09 MHz 68000\n", rate / 1e6,
                rate / pal_68000_hz);
  }
  return std::strcmp(timed.reason, "halted") == 0 ? 1 : 0;
}
