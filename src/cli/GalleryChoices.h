#pragma once

#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/CommandLineArguments.h"
#include "cli/TerminalWindow.h"
#include "run/ItemRun.h"

namespace fotomanta {

// The parts of an item the gallery mode's options take: --json takes all of them, since its line
// names every part.
ItemParts PartsFor(const CommandLineArguments& parsed);

// How the gallery mode shows its progress on `console`'s stderr.
TerminalShow GalleryShowFor(const CommandLineArguments& parsed, const CommandLineConsole& console);

// The addresses of `plan`, one a line, for --list.
std::string AddressLines(const std::vector<PlannedPicture>& plan);

// The line that says a page shows no option pictures, for --variants.
std::string NoOptionPicturesLine(const std::string& page);

// The video's address as a line for --list when `parts` take it and the item names one; else empty.
std::string VideoLine(const ItemPage& item, ItemParts parts);

// Saves the item's video `video` into `folder` when `parts` take it and it is not empty; the line
// that says why it failed ("the video of PAGE could not be saved: …"), empty when it did not.
std::string SaveVideoOf(HttpClient& http, const std::u16string& video, ItemParts parts,
                        const std::u16string& folder, const std::string& page);

}  // namespace fotomanta
