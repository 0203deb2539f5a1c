#pragma once

#include <string>

#include "cli/CommandLine.h"
#include "cli/CommandLineArguments.h"

namespace fotomanta {

// The usage line of the gallery mode, with its line end.
inline constexpr const char* kGalleryUsage =
    "usage: fotomanta-cli --gallery [-q] [--list] [--open] [--variants] [--cacert FILE] PAGE [SAVE_FOLDER]\n";

// fotomanta-cli --gallery: finds the item's gallery on PAGE (an address or a saved page) and saves
// it into a new run folder inside `saveFolder`, or lists it. Gives the exit code.
int RunGalleryCommand(const CommandLineArguments& parsed, const std::u16string& saveFolder,
                      const CommandLineConsole& console);

}  // namespace fotomanta
