#pragma once

#include <string>

#include "web/ClientSettings.h"

namespace fotomanta {

// Reads one --resolve HOST:PORT:ADDRESS as curl writes it: an IPv6 ADDRESS (and HOST) in brackets,
// "[::1]". Gives what is wrong with it as the line to print after "fotomanta-cli: ", or empty
// with `entry` filled.
std::string ParseResolveArgument(const std::string& text, ResolveEntry& entry);

}  // namespace fotomanta
