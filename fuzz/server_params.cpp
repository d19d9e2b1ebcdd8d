// The server parameter file "Corv2.ini" as each pass fetches it: its
// "Refresh" line gives a value of any bytes, and the interval computed from
// it is sane whatever the user's own refresh rate says: the server can slow
// the camera down to once a day, never further, and never speed it up.
#include "FuzzCheck.h"
#include "capture/IntervalRule.h"
#include "capture/ServerParams.h"

#include <algorithm>
#include <string>

namespace {

// Refresh rates a settings file may hold, the fuzzed text itself among them.
constexpr std::string_view kRefreshRates[] = {
    "", "1", "5", "0", "-3", "60", "2147483647", "35791394", "99999999999999999999999",
};

void IntervalIsSane(std::string_view refreshRate, std::string_view serverValue) {
    const int32_t seconds = IntervalSeconds(refreshRate, serverValue);
    FUZZ_CHECK(seconds >= 60);
    // The server can slow the camera down, never speed it up.
    const int32_t own = IntervalSeconds(refreshRate, "");
    FUZZ_CHECK(seconds >= own);
    // Nor stop it: a day at the slowest, unless the user chose slower.
    FUZZ_CHECK(seconds <= std::max<int64_t>(own, kMaxServerRefreshMinutes * 60));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    const std::string value = ServerParams::RefreshValue(text);
    // A tail of one line of the file.
    FUZZ_CHECK(value.size() <= text.size());
    FUZZ_CHECK(value.find('\n') == std::string::npos);
    FUZZ_CHECK(text.find(value) != std::string_view::npos);

    for (std::string_view refreshRate : kRefreshRates)
        IntervalIsSane(refreshRate, value);
    IntervalIsSane(text, value);
    IntervalIsSane(value, text);
    return 0;
}
