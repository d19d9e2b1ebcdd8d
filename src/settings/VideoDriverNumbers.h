#pragma once

#include <cstdint>

// The two video driver numbers that travel through the settings file. Each
// is one value for the whole process, not a field of either settings copy.
struct VideoDriverNumbers {
    int16_t g_nVideoDriver = 0;      // the main window's
    int32_t g_nSetupVideoDriver = 0; // the Setup dialogs'
};
