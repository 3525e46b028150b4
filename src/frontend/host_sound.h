// The host audio output as start-up and shut-down see it.
#pragma once

// Opens the audio device with the machine's format (44,100 Hz, signed 16-bit
// little-endian, mono, 512-sample chunks) and closes it again at once: 1 when it opened.
int probe_audio_output();
// Starts the machine's sound output; always 1. In this least form no sound reaches the
// host yet: the output is only recorded as live.
int start_machine_sound();
// Stops the machine's sound output when it is live; nothing otherwise.
void stop_machine_sound();

// 1 while the machine's sound output is live.
extern int machine_sound_live;
