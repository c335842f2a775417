// Measures of the forge's sounds: level over a window and the share of energy in a band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace forge::measure {

// 8-bit unsigned samples (128 is silence) as signed values, full scale 1.
std::vector<double> FromPcm8(const std::vector<uint8_t>& samples, std::size_t from = 0, std::size_t count = SIZE_MAX);

// Mean square of the loudest window of `seconds` (of the whole when it is shorter).
double LoudestPower(const std::vector<double>& x, double rate, double seconds);

// Share (0..1) of the energy of x at `rate` that lies from lo to below hi Hz, taken from its
// spectrum (x zero-padded to a power of two, so the total is the signal's energy).
double BandShare(const std::vector<double>& x, double rate, double lo, double hi);

// A power as decibels relative to full scale (a floor of -120 dB for silence).
double Db(double power);

}  // namespace forge::measure
