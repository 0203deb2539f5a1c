#pragma once

#include <string>
#include <vector>

namespace fotomanta {

// The native-messaging name the extension connects to.
inline constexpr char kHostName[] = "org.fotomanta.gallery";
// The extension's ids: Chromium's (fixed by the key in its manifest) and Firefox's.
inline constexpr char kChromiumExtensionId[] = "ecijmegjihemgnecdimnddnclfkgnipd";
inline constexpr char kFirefoxExtensionId[] = "fotomanta@fotomanta.org";

// The host manifest that lets the extension start `hostPath` (absolute): Chromium's lists
// `allowed_origins`, Firefox's `allowed_extensions`.
std::string BrowserHostManifest(bool firefox, const std::string& hostPath);

// Writes this user's host manifests under `home` for Chromium, Google Chrome and Firefox, each
// pointing at `hostPath`. Gives a line of what was done for each; raises Error in words when one
// cannot be written.
std::vector<std::u16string> InstallBrowserHosts(const std::string& home, const std::string& hostPath);

// Removes the manifests InstallBrowserHosts writes; a missing one is told, not an error.
std::vector<std::u16string> RemoveBrowserHosts(const std::string& home);

}  // namespace fotomanta
