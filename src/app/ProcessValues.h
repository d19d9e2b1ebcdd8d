#pragma once

#include "capture/CaptureValues.h"
#include "enrol/EnrolValues.h"
#include "settings/VideoDriverNumbers.h"

// Every process-wide value, each subsystem's set in one object that the
// application owns for the run. Each subsystem takes only its own set.
struct ProcessValues : CaptureValues, VideoDriverNumbers, EnrolValues {};
