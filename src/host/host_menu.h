// What the machine asks of the host's menus: the first menu at start-up, the disks chosen
// in it, and the options the machine itself reads.
#pragma once

// Saving of disk changes: -1 on, 0 off (read by the disk change files).
extern int opt_save_disks;

// Runs the first menu and puts the chosen speed, sound and frame-skip settings into effect;
// 0, or -1 when no menu could be shown.
int run_startup_menu();
// Hands the disks chosen in the menu to the drives as pending insertions; 0.
int hand_menu_disks_to_drives();
