#pragma once

#include <cstdint>

// The capture-and-publish subsystem's process-wide values. They keep their
// traditional names; the application owns one set for the run, so every
// test starts from fresh values.
struct CaptureValues {
    int32_t g_nInterval = 300; // capture interval in seconds; only ComputeInterval writes it
    int32_t g_nImageCount = 0; // passes that got past the capture step
    int32_t g_nElapsed = 0;    // countdown ticks since the last scheduled pass
};
