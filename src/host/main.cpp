/*
 * Hands the command line to RunHost and exits with its result.
 */
#include "host/HostProgram.h"

int main(int argc, char** argv) {
    return fotomanta::RunHost(argc, argv);
}
