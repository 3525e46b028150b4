// The size of every buffer that holds a file's path (the settings, the drives' requests,
// the menu's choices, the file browser's directory): the host's own path limit, terminator
// included. A path that does not fit is refused where it comes in, never cut.
#pragma once
#include <climits>
#include <cstddef>

constexpr std::size_t host_path_size = PATH_MAX;
