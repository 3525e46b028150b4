// Helpers of the front-end tests: the menu data the build made, and a temporary folder to
// start in (the menus find their files under "./data").
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace frontend_test {

// <build>/run/data, where the build writes the menu pictures and sounds.
inline std::filesystem::path built_data_dir() {
  return std::filesystem::path(VORNALI_ASM_DIR).parent_path() / "run" / "data";
}

// A temporary folder made the working directory for the fixture's life; the old one comes
// back and the folder goes at the end.
class start_folder {
 public:
  explicit start_folder(bool with_data) {
    char pattern[] = "/tmp/vornali-frontend-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    if (with_data) std::filesystem::create_directory_symlink(built_data_dir(), path_ / "data");
    std::filesystem::current_path(path_);
  }
  ~start_folder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  start_folder(const start_folder &) = delete;
  start_folder &operator=(const start_folder &) = delete;
  const std::filesystem::path &path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace frontend_test
