#pragma once
// Rates as the network and disk meters show them: in the unit the user chose
// for the exact figures, and in at most four characters in a gauge's middle.

#include <QString>
#include <cstdint>
#include <optional>

// Units 0 to 3 are bytes, KB, MB and GB a second, 1024 apart as every byte
// count of KOVA; in bits they are bit, Kbit, Mbit and Gbit a second, 1000
// apart as link speeds are told. Any other unit gives 0 and no name.
double RateInUnit(double bytesPerSecond, int32_t unit, bool bits);
QString RateUnitName(int32_t unit, bool bits);  // "KB/s", "Mbit/s"

// The rate with the largest prefix that keeps it below 1000 (K, M, G, T;
// 1024 apart in bytes, 1000 in bits): one decimal below 10, else none, so it
// never takes more than four characters: "0", "512", "1.2K", "88K", "1.0M".
QString CompactRate(double bytesPerSecond, bool bits);

// A counter's growth per second over an elapsed time in nanoseconds; empty
// when the clock did not move forward.
std::optional<double> PerSecond(uint64_t growth, int64_t elapsedNanoseconds);

// A whole number as "#,##0": thousands separated by commas.
QString FormatWholeNumber(int64_t value);
