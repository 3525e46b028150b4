// The least form of the start-up menu: there are no menu screens yet, so the machine
// starts with the default settings and the disks named by the default paths.
#include "frontend/menu_startup.h"

#include "core/machine.h"

int run_startup_menu() {
  // Speed, frame skipping and sound stay as the defaults set them; the speed values and
  // the line table are derived from the speed setting here, as after a menu.
  apply_cpu_speed();
  return 0;
}

// No menu has chosen any disk: the drives keep the images inserted at start-up.
int hand_menu_disks_to_drives() { return 0; }
