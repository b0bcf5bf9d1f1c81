#pragma once
// Strict readers for numbers typed by people (the command line, runner scripts): plain decimal
// only, finite, within a range the caller states. No hex, no "inf" or "nan", no spaces, no "+".
#include <optional>
#include <string_view>

namespace vel {

/// True when `text` is written as a decimal number: an optional "-", digits with at most one
/// point, and an optional exponent ("e-3"), whatever its size.
bool isDecimalText(std::string_view text);
/// The number, when `text` is decimal and its value lies in [lo, hi].
std::optional<double> parseDecimal(std::string_view text, double lo, double hi);
/// The whole number, when `text` is digits with an optional "-" and its value lies in [lo, hi].
std::optional<long long> parseWhole(std::string_view text, long long lo, long long hi);

}  // namespace vel
