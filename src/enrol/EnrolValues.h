#pragma once

#include <cstdint>

// Enrolment's process-wide value: attempts so far in this run. It is never
// reset, so the limit holds across Starts.
struct EnrolValues {
    int32_t g_nEnrolAttempts = 0;
};
