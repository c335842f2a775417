// In-memory tracker module and its encoding as an Extended Module (XM 1.04) file.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace forge::xm {

constexpr uint8_t kKeyOff = 97;  // note value that releases the playing note

// One pattern cell. Zero means "nothing" for every field.
struct Cell {
  uint8_t note = 0;        // 1 = C-0 .. 96 = B-7, or kKeyOff
  uint8_t instrument = 0;  // 1-based
  uint8_t volume = 0;      // volume column byte: 0x10 + 0..64 sets the volume
  uint8_t effect = 0;
  uint8_t param = 0;
  bool Empty() const { return !note && !instrument && !volume && !effect && !param; }
};

struct Pattern {
  int rows = 64;
  std::vector<Cell> cells;  // rows * channels, row by row
};

// Volume envelope: points of (tick, level 0..64); sustain and loop are point indices or -1.
struct Envelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;
  int sustain = -1;
  int loopStart = -1;
  int loopEnd = -1;
};

struct Sample {
  std::vector<int16_t> data;  // 16-bit signed PCM
  bool loop = false;
  uint32_t loopStart = 0;   // in samples
  uint32_t loopLength = 0;  // in samples
  uint8_t volume = 64;      // 0..64
  uint8_t panning = 128;    // 0 left .. 255 right
  int8_t finetune = 0;      // 1/128 semitone
  int8_t relativeNote = 0;  // semitones added to every note
};

struct Instrument {
  std::string name;
  Sample sample;
  Envelope volume;          // no points: no envelope
  uint16_t fadeout = 0;     // volume fall per tick after a key off (0..0xFFF)
  uint8_t vibratoType = 0;  // auto-vibrato: 0 sine
  uint8_t vibratoSweep = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoRate = 0;
};

struct Module {
  std::string name;
  int channels = 4;
  int speed = 6;    // ticks per row
  int bpm = 125;    // a tick lasts 2.5 / bpm seconds
  int restart = 0;  // order index the song continues from after its last order
  std::vector<uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// Sets relativeNote and finetune so that a sample whose recording sounds at `pitchHz` when
// played at `rateHz` sounds C-4 (261.63 Hz) on note C-4. For unpitched sounds pass
// pitchHz = 261.63 to play the recording at its own rate on C-4.
void Tune(Sample& s, double rateHz, double pitchHz);

// Encodes the module; patterns are written packed. Throws std::invalid_argument when the
// module breaks a limit of the format (channels 1..32, orders 1..256, rows 1..256, ...).
std::vector<uint8_t> Encode(const Module& m);

}  // namespace forge::xm

namespace forge {

// Reads a module written in the forge's music notation (described in music.cpp) and makes its
// instruments. `name` labels error messages; a malformed source throws std::runtime_error
// naming the file and line.
xm::Module ParseModule(const std::string& text, const std::string& name);

}  // namespace forge
