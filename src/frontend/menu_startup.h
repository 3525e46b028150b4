// The first menu at start-up and the hand-over of the menu's disk choices.
#pragma once

// Runs the first menu and puts the chosen speed, sound and frame-skip settings into
// effect; 0, or -1 when no menu screen could be made.
int run_startup_menu();
// Hands the menu's df0 and df1 choices to the drives as pending insertions; 0.
int hand_menu_disks_to_drives();
