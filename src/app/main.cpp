/*
 * Runs the program on the default component registry, returning its exit code.
 */
#include "app/DefaultComponents.h"
#include "app/ProgramMain.h"

int main(int argc, char** argv) {
    return RunProgram(argc, argv, MakeDefaultRegistry());
}
