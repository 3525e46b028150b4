// The first menu at start-up and the hand-over of the menu's disk choices.
#pragma once

// Makes the screen when there is none, runs the first menu (splash, Kickstart check,
// options menu) and puts the chosen speed, sound and frame-skip settings into effect; 0, or
// -1 when no screen could be made.
int run_startup_menu();
// Hands the menu's df0 and df1 choices to the drives as pending insertions; 0. An empty
// choice is handed on as an empty request (the drive keeps what it holds).
int hand_menu_disks_to_drives();
