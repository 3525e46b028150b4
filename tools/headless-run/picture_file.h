// The host screen's picture rows (the 216 rows the machine draws) written as a PNG file.
#pragma once
#include <string>

namespace headless {

// 8-bit RGB, the screen's width by its drawn rows; false with the reason in *error.
bool write_screen_png(const std::string &path, std::string *error);

}  // namespace headless
