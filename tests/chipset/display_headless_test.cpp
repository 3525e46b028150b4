// The headless-run tool as it is built: the display benchmark program run as the Kickstart,
// its report and its pictures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <limits.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The parent of the assembled programs' folder is the build folder, so the tool and the ROM are
// both found from one macro. The macro must not end in a slash, or parent_path() would give the
// asm folder itself.
fs::path build_dir() { return fs::path(VORNALI_ASM_DIR).parent_path(); }
fs::path tool() { return build_dir() / "tools" / "headless-run" / "headless-run"; }
fs::path bench_rom() { return fs::path(VORNALI_ASM_DIR) / "display_bench.rom"; }

// The status stays -1 when no exit code was obtained, so it matches none of the codes the tests
// expect.
struct tool_run {
  int status = -1;
  std::string output;
};

tool_run run_tool(const std::string &args) {
  tool_run r;
  // The shell splits this line, so paths inside args must be free of spaces and shell characters.
  // Standard error is merged in, which lets the tests search messages and report in one string.
  const std::string command = tool().string() + " " + args + " 2>&1";
  std::FILE *p = popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, p)) r.output += buffer;
  // The output has been read to its end before this, so the tool is not cut off while still
  // writing; pclose then waits for it and hands back a wait status, not an exit code.
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Width and height from a PNG file's header, 0 when it is not a PNG.
std::pair<unsigned, unsigned> png_size(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  // 24 bytes reach just past the size fields: 8 of signature, 4 of chunk length, 4 of chunk type,
  // then width at 16 and height at 20.
  std::vector<unsigned char> head(24);
  if (!in.read(reinterpret_cast<char *>(head.data()), 24)) return {0, 0};
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (int i = 0; i < 8; i++)
    if (head[i] != signature[i]) return {0, 0};
  auto be32 = [&](int at) {
    // Widened to unsigned before shifting, as a byte of 0x80 or more shifted by 24 would overflow
    // int. Bytes 00 00 01 40 give 256 + 64 = 320.
    return (unsigned{head[at]} << 24) | (unsigned{head[at + 1]} << 16) | (unsigned{head[at + 2]} << 8) | head[at + 3];
  };
  return {be32(16), be32(20)};
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(tool()) && fs::exists(bench_rom()))
        << "headless-run or the benchmark ROM is not built in " << build_dir();
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // created.
    char name[] = "/tmp/vornali-headless-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override {
    std::error_code ignored;
    // dir is still empty when SetUp failed early, since TearDown runs even then.
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  fs::path dir;
};

}  // namespace

TEST_F(HeadlessRun, RunsTheFramesAndWritesTheLastOne) {
  const fs::path picture = dir / "last.png";
  const tool_run r = run_tool("--rom " + bench_rom().string() + " --frames 6 --picture " + picture.string());
  ASSERT_EQ(r.status, 0) << r.output;
  // The newline is part of the search, so a count such as 60 cannot pass for 6.
  EXPECT_NE(r.output.find("frames run: 6\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("frames drawn: 6\n"), std::string::npos) << r.output;
  // 6 frames of 312 lines of 227 colour clocks, two processor cycles each.
  EXPECT_NE(r.output.find("emulated cycles: 849888\n"), std::string::npos) << r.output;
  // Speed and memory vary with the host, so just their labels are checked.
  EXPECT_NE(r.output.find("x real time"), std::string::npos);
  EXPECT_NE(r.output.find("peak resident memory: "), std::string::npos);
  EXPECT_NE(r.output.find("processor halted: no\n"), std::string::npos) << r.output;
  EXPECT_EQ(png_size(picture), (std::pair<unsigned, unsigned>{320, 216}));
}

TEST_F(HeadlessRun, FrameSkippingAndEveryNthPicture) {
  const fs::path picture = dir / "frame.png";
  const tool_run r =
      run_tool("--rom " + bench_rom().string() + " --frames 9 --frameskip 2 --every 2 --picture " + picture.string());
  ASSERT_EQ(r.status, 0) << r.output;
  // Frames 1, 4 and 7 are drawn; every second drawn one is kept.
  EXPECT_NE(r.output.find("frames drawn: 3\n"), std::string::npos) << r.output;
  // The file name carries the number of the frame run, not of the frame drawn: the second drawn
  // frame is frame 4.
  EXPECT_TRUE(fs::exists(dir / "frame-000004.png"));
  EXPECT_FALSE(fs::exists(dir / "frame-000001.png"));
  EXPECT_FALSE(fs::exists(dir / "frame-000007.png"));
  EXPECT_FALSE(fs::exists(picture));
}

TEST_F(HeadlessRun, RefusesBadOptionsAndUnusableImages) {
  EXPECT_EQ(run_tool("--frames lots").status, 2);
  EXPECT_EQ(run_tool("--speed 9").status, 2);
  const fs::path short_rom = dir / "short.rom";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // tool opens it.
  std::ofstream(short_rom) << "not a ROM";
  const tool_run r = run_tool("--rom " + short_rom.string() + " --frames 1");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("cannot be used"), std::string::npos) << r.output;
}

// ROM, disk and picture paths as long as the host allows are taken whole; a path the host
// cannot take is refused before the machine starts.
TEST_F(HeadlessRun, TakesPathsUpToTheHostLimit) {
  // Each pass adds 61 characters, a slash and a 60-character name, which keeps every component
  // within the usual 255-character name limit while the whole path grows beyond 220.
  fs::path deep = dir;
  while (deep.string().size() <= 220) deep /= std::string(60, 'p');
  fs::create_directories(deep);
  fs::copy_file(bench_rom(), deep / "kick.rom");
  std::ofstream(deep / "blank.adf", std::ios::binary) << std::string(901120, '\0');
  const std::string rom = (deep / "kick.rom").string(), adf = (deep / "blank.adf").string();
  const fs::path picture = deep / "last.png";
  ASSERT_GT(rom.size(), 200u);

  const tool_run r =
      run_tool("--rom " + rom + " --df0 " + adf + " --df1 " + adf + " --frames 2 --picture " + picture.string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("cannot be loaded"), std::string::npos) << r.output;
  EXPECT_EQ(png_size(picture), (std::pair<unsigned, unsigned>{320, 216}));

  // PATH_MAX counts the terminating null, so this path of PATH_MAX + 1 characters is two longer
  // than the longest that fits.
  const std::string beyond = "/" + std::string(PATH_MAX, 'x');
  const struct {
    std::string args;
    const char *message;
  } refused[] = {
      {"--rom " + beyond, "ROM path too long"},
      {"--rom " + rom + " --df0 " + beyond, "df0 path too long"},
      {"--rom " + rom + " --df1 " + beyond, "df1 path too long"},
  };
  // Each case has one overlong path, and the drive cases use a good ROM, so the message must name
  // the option at fault.
  for (const auto &c : refused) {
    const tool_run t = run_tool(c.args + " --frames 1");
    EXPECT_EQ(t.status, 1) << c.message;
    EXPECT_NE(t.output.find(c.message), std::string::npos) << t.output.substr(0, 200);
  }
}
