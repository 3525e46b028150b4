// The host side of the machine: SDL video, input, sound and menus.
