// The menu's background tune: a short tune of our own in A minor, four patterns long.
#pragma once
#include "mod_writer.h"

mod_module build_menu_tune();
