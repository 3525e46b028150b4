// The menu tune. Channel 0 plays the melody on a pulse wave, channel 1 the bass on a
// triangle, channel 2 the chords as arpeggios on a soft organ wave, channel 3 a kick and a
// hi-hat made of noise. Sixteen rows are one bar; a pattern is four bars.
#include "tune.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double pi = 3.14159265358979323846;

// These numbers are places in m.samples counted from 1, because 0 in a cell means no sample. The
// list in build_menu_tune must keep the same order.
enum sample_number : int { lead = 1, bass = 2, organ = 3, hat = 4, kick = 5 };

// "A-2", "G#1": a note name with its octave (1 to 3) to a note number (0 is C-1).
int note(const char *name) {
  // Octaves start at C, so A and B sit at the top with 9 and 11. "G#1" gives 7 + 1 + 0 = 8, and
  // "A-2" gives 9 + 12 = 21.
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  int n = base[name[0] - 'A'];
  if (name[1] == '#') n++;
  const int octave = name[2] - '1';
  return n + 12 * octave;
}

std::int8_t clamp8(double v) {
  if (v > 127) v = 127;
  if (v < -128) v = -128;
  return static_cast<std::int8_t>(std::lround(v));
}

mod_sample pulse_wave() {
  mod_sample s;
  s.name = "pulse lead";
  // Ten high steps against 22 low ones: 10 * 80 - 22 * 40 is -80 over the whole cycle, so the wave
  // stays nearly centred on zero.
  for (int i = 0; i < 32; i++) s.data.push_back(static_cast<std::int8_t>(i < 10 ? 80 : -40));
  s.volume = 34;
  s.loop_length = 32;
  return s;
}

mod_sample triangle_wave() {
  mod_sample s;
  s.name = "triangle bass";
  // Climbs from -112 to 98, peaks at 112 at i = 16 and falls to -98, one step of 14 short of the
  // start, so the loop joins without a jump.
  for (int i = 0; i < 32; i++) s.data.push_back(clamp8(i < 16 ? -112 + 14 * i : 112 - 14 * (i - 16)));
  s.volume = 56;
  s.loop_length = 32;
  return s;
}

// One cycle takes 64 bytes where the pulse and triangle take 32, so the same note sounds an octave
// lower here. The three partials add up to at most 115, which stays clear of the clamp.
mod_sample organ_wave() {
  mod_sample s;
  s.name = "soft organ";
  for (int i = 0; i < 64; i++) {
    const double t = 2 * pi * i / 64.0;
    s.data.push_back(clamp8(70 * std::sin(t) + 30 * std::sin(2 * t) + 15 * std::sin(4 * t)));
  }
  s.volume = 20;
  s.loop_length = 64;
  return s;
}

mod_sample noise_hat() {
  mod_sample s;
  s.name = "hat";
  // A fixed seed makes the noise, and so the bytes written, the same on every run.
  std::uint32_t seed = 0x2545F491u;
  for (int i = 0; i < 700; i++) {
    seed = seed * 1103515245u + 12345u;
    const double noise = static_cast<double>(static_cast<int>((seed >> 16) & 0xFF) - 128);
    s.data.push_back(clamp8(noise * std::exp(-i / 120.0)));
  }
  s.volume = 24;
  return s;
}

mod_sample kick_drum() {
  mod_sample s;
  s.name = "kick";
  double phase = 0;
  for (int i = 0; i < 1600; i++) {
    const double freq = 40.0 + 140.0 * std::exp(-i / 220.0);  // falls from 180 Hz at 8287 Hz playback
    // Summing the phase step by step keeps the wave continuous while the frequency falls.
    phase += 2 * pi * freq / 8287.0;
    s.data.push_back(clamp8(120 * std::sin(phase) * std::exp(-i / 600.0)));
  }
  s.volume = 60;
  return s;
}

void put(mod_pattern &p, int row, int channel, int n, int sample, int effect = 0, int param = 0) {
  mod_note &cell = p.cells[row][channel];
  // A negative n leaves the period at 0, so the cell can carry an effect without starting a note.
  // The whole cell is replaced, including any effect put there earlier.
  cell.period = n >= 0 ? note_period(n) : 0;
  cell.sample = sample;
  cell.effect = effect;
  cell.param = param;
}

struct chord {
  const char *root;  // bass note, octave 1
  bool minor;
};

// Bass, chord arpeggio and drums for one pattern of four chords.
void accompany(mod_pattern &p, const chord (&chords)[4]) {
  for (int bar = 0; bar < 4; bar++) {
    const int r0 = bar * 16;
    const int root = note(chords[bar].root);
    // The two digits are semitones above the root: 3 and 7 for a minor chord, 4 and 7 for a major
    // one.
    const int arpeggio = chords[bar].minor ? 0x37 : 0x47;
    put(p, r0 + 0, 1, root, bass);
    put(p, r0 + 6, 1, root, bass);
    put(p, r0 + 8, 1, root + 7, bass);
    put(p, r0 + 12, 1, root + 12, bass);
    put(p, r0 + 14, 1, root + 7, bass);
    put(p, r0, 2, root + 12, organ, 0x0, arpeggio);
    // An arpeggio acts only on the row that holds it, so the rows after the note repeat it to keep
    // the chord sounding.
    for (int r = 1; r < 16; r++) put(p, r0 + r, 2, -1, 0, 0x0, arpeggio);
    put(p, r0 + 0, 3, note("C-2"), kick);
    put(p, r0 + 8, 3, note("C-2"), kick);
    // Hats fall on rows 2, 6, 10 and 14 of the bar, clear of the kicks on 0 and 8 that share this
    // channel.
    for (int r = 2; r < 16; r += 4) put(p, r0 + r, 3, note("C-3"), hat);
  }
}

struct step {
  int row;
  const char *name;
};

void melody(mod_pattern &p, std::initializer_list<step> steps) {
  for (const step &s : steps) put(p, s.row, 0, note(s.name), lead);
}

}  // namespace

mod_module build_menu_tune() {
  mod_module m;
  m.title = "vornali menu";
  m.samples = {pulse_wave(), triangle_wave(), organ_wave(), noise_hat(), kick_drum()};
  m.patterns.resize(4);

  const chord verse[4] = {{"A-1", true}, {"F-1", false}, {"C-1", false}, {"G-1", false}};
  const chord turn[4] = {{"D-1", true}, {"A-1", true}, {"E-1", false}, {"A-1", true}};
  const chord close[4] = {{"F-1", false}, {"G-1", false}, {"E-1", true}, {"A-1", true}};

  accompany(m.patterns[0], verse);
  // Pattern 0 has no melody, so this cell on channel 0 is free; a melody note on row 0 would
  // overwrite the speed.
  put(m.patterns[0], 0, 0, -1, 0, 0xF, 6);  // speed 6

  accompany(m.patterns[1], verse);
  melody(m.patterns[1], {{0, "E-3"}, {4, "C-3"}, {6, "A-2"}, {8, "C-3"}, {12, "E-3"}, {14, "D-3"},
                         {16, "C-3"}, {20, "A-2"}, {24, "F-2"}, {26, "A-2"}, {28, "C-3"},
                         {32, "G-2"}, {36, "C-3"}, {38, "E-3"}, {40, "G-3"}, {44, "E-3"},
                         {48, "D-3"}, {52, "B-2"}, {56, "G-2"}, {60, "A-2"}, {62, "B-2"}});

  accompany(m.patterns[2], turn);
  melody(m.patterns[2], {{0, "F-3"}, {2, "E-3"}, {4, "D-3"}, {8, "A-2"}, {12, "D-3"},
                         {16, "C-3"}, {18, "B-2"}, {20, "A-2"}, {24, "E-2"}, {28, "A-2"},
                         {32, "G#2"}, {36, "B-2"}, {40, "E-3"}, {42, "D-3"}, {44, "B-2"},
                         {48, "A-2"}, {56, "C-3"}, {58, "E-3"}, {60, "A-3"}});

  accompany(m.patterns[3], close);
  melody(m.patterns[3], {{0, "A-3"}, {4, "G-3"}, {6, "F-3"}, {8, "C-3"}, {12, "F-3"},
                         {16, "G-3"}, {20, "D-3"}, {24, "B-2"}, {28, "D-3"}, {30, "G-3"},
                         {32, "E-3"}, {36, "G-3"}, {40, "B-3"}, {44, "G-3"},
                         {48, "A-3"}, {52, "E-3"}, {56, "C-3"}, {60, "A-2"}});

  // Pattern 0 is an intro without melody; the three melody patterns then play twice.
  m.order = {0, 1, 2, 3, 1, 2, 3};
  return m;
}
