// A capture of the machine's sound into a WAV file: every full block the mixer hands over
// is appended as it comes (44,100 Hz, signed 16-bit, mono). For headless runs and tests;
// the machine's sound only flows while sound_output_level is non-zero.
#pragma once
#include "core/types.h"

// Starts a capture into the file at path (created or truncated) and installs the mixer's
// block hook. 1 on success; 0 when the file cannot be created or a capture runs already.
int audio_capture_start(const char *path);
// Finishes the WAV header, closes the file and removes the hook. The result is the number
// of samples written, or -1 when no capture ran or the file could not be completed.
s64 audio_capture_stop();
// Samples written so far by the running capture (0 when none runs).
u32 audio_capture_samples();
