#pragma once

#include <optional>
#include <string>

namespace fotomanta {

// The gallery program's --install-browser-hosts and --remove-browser-hosts: when `argv` holds
// one, writes (or removes) this user's host manifests for the fotomanta-host of this build,
// prints each step, and gives the exit code (0, or 1 with the failure in words on stderr);
// nothing when neither is given.
std::optional<int> RunBrowserHostsOption(int argc, char** argv);

// The fotomanta-host of the running program's build: beside it (a build tree), else in
// ../lib/fotomanta (an installed /usr/bin/fotomanta-gallery); empty when neither exists.
std::string HostProgramPath();

}  // namespace fotomanta
