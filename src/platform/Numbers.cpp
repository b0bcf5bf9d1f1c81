/*
 * Checks the spelling of a number by hand first, then lets std::from_chars convert it and compares
 * the value with the caller's range. The first step is needed because from_chars alone accepts
 * "inf" and "nan" and stops quietly at trailing text.
 */
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>

namespace vel {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool isDecimalText(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && s[i] == '-') ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point count together, so "5." and ".5" pass while "-" and "."
    // do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exp = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == s.size();
}

std::optional<double> parseDecimal(std::string_view s, double lo, double hi) {
    if (!isDecimalText(s)) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Well-formed text can still be too large, such as "1e400", which from_chars reports through
    // ec.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    if (!(v >= lo && v <= hi)) return std::nullopt;
    return v;
}

std::optional<long long> parseWhole(std::string_view s, long long lo, long long hi) {
    size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    // Catches both the empty text and a lone "-".
    if (i == s.size()) return std::nullopt;
    for (size_t k = i; k < s.size(); ++k)
        if (!isDigit(s[k])) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace vel
