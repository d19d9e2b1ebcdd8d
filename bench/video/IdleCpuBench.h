#pragma once

// Prints the CPU share of the live picture shown, hidden and minimised,
// beside the bare pipelines those states need; `seconds` per state and
// round. Needs a QApplication.
void MeasureIdleCpu(int seconds, int rounds);
