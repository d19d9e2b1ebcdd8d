#pragma once

#include <cstdint>
#include <string_view>

// The capture interval in seconds from the settings' refresh rate and the
// server's refresh value, both minutes as text read as decimal integers.
//
// A refresh rate below 1 (0, negative, not a number) counts as 5 minutes;
// a server value below 1 (or empty) is no value at all, and one above a day
// counts as a day. The larger of the two wins, so the server can slow the
// camera down, to once a day at the slowest, but never speed it up past the
// user's choice nor stop it. The result is at least 60 and saturates at
// INT32_MAX instead of overflowing.
int32_t IntervalSeconds(std::string_view refreshRate, std::string_view serverValue);

inline constexpr int64_t kDefaultRefreshMinutes = 5;
// The slowest that the server can make the camera: once a day.
inline constexpr int64_t kMaxServerRefreshMinutes = 24 * 60;
