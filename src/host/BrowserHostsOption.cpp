/*
 * Handles the command-line options that install or remove the browser host manifests. It scans the
 * arguments, looks up the home folder and, for installing, the host program, then prints the
 * report lines or the failure and turns the outcome into an exit code.
 */
#include "host/BrowserHostsOption.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "common/Error.h"
#include "common/Utf.h"
#include "host/BrowserHostManifests.h"
#include "platform/ExecutableFileName.h"

namespace fotomanta {

std::string HostProgramPath() {
    const std::filesystem::path self(Utf16ToUtf8(ExecutableFileName()));
    if (!self.is_absolute())
        return {};
    // The first executable candidate wins. For /usr/bin/fotomanta-gallery these are
    // /usr/bin/fotomanta-host and then /usr/lib/fotomanta/fotomanta-host.
    for (const std::filesystem::path& candidate :
         {self.parent_path() / "fotomanta-host",
          self.parent_path().parent_path() / "lib/fotomanta/fotomanta-host"}) {
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.lexically_normal().string();
    }
    return {};
}

std::optional<int> RunBrowserHostsOption(int argc, char** argv) {
    // Empty means neither option was given. If both are, the later one wins; other arguments are
    // ignored here.
    std::optional<bool> install;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--install-browser-hosts")
            install = true;
        else if (argument == "--remove-browser-hosts")
            install = false;
    }
    if (!install)
        return std::nullopt;
    const char* home = std::getenv("HOME");
    try {
        // An unset HOME becomes an empty string, which both functions refuse with an Error, so it
        // ends in exit code 1.
        const std::vector<std::u16string> done =
            *install ? InstallBrowserHosts(home != nullptr ? home : "", HostProgramPath())
                     : RemoveBrowserHosts(home != nullptr ? home : "");
        for (const std::u16string& line : done)
            std::printf("%s\n", Utf16ToUtf8(line).c_str());
        return 0;
    } catch (const Error& error) {
        std::fprintf(stderr, "fotomanta-gallery: %s\n", error.what());
        return 1;
    }
}

}  // namespace fotomanta
