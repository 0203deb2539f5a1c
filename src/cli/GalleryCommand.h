#pragma once

#include <string>

#include "cli/CommandLine.h"
#include "cli/CommandLineArguments.h"

namespace fotomanta {

// The usage line of the gallery mode, with its line end.
inline constexpr const char* kGalleryUsage =
    "usage: fotomanta-cli --gallery [-q] [--list | --json] [--open] [--variants]\n"
    "                     [--details] [--video] [--all] [--cacert FILE]\n"
    "                     [--resolve HOST:PORT:ADDRESS] [-i FILE] [--error-file FILE]\n"
    "                     [--wait SECONDS] [-d FOLDER] [--parallel-max N] [--http1.1]\n"
    "                     PAGE... [SAVE_FOLDER]\n";

// fotomanta-cli --gallery: finds the item's gallery (and with the options, its option and
// description pictures) on each PAGE (an address or a saved page) and saves it into a new run
// folder inside the save folder, or lists it, or writes it as JSON. Gives the exit code.
int RunGalleryCommand(const CommandLineArguments& parsed, const CommandLineConsole& console);

}  // namespace fotomanta
