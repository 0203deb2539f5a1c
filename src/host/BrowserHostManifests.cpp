/*
 * Writes and removes the JSON files through which browsers find the native-messaging host.
 * Installing and removing walk the same table and build paths with the same helper, so what one
 * writes the other finds. Both work browser by browser and raise Error at the first failure, which
 * leaves the browsers handled before it as they then are. On success they return one report line
 * per browser.
 */
#include "host/BrowserHostManifests.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

// Where each browser reads a user's host manifests, relative to the home folder.
struct UserPlace {
    // Used in the report lines only; it has no part in the path.
    const char* browser;
    // Must stay relative: joining an absolute path with "/" would discard the home folder.
    const char* folder;
    // Chooses which allow-list key the manifest gets.
    bool firefox;
};
constexpr UserPlace kUserPlaces[] = {
    {"Chromium", ".config/chromium/NativeMessagingHosts", false},
    {"Google Chrome", ".config/google-chrome/NativeMessagingHosts", false},
    {"Firefox", ".mozilla/native-messaging-hosts", true},
};

// The file is named after the host: the Firefox row gives
// ".mozilla/native-messaging-hosts/org.fotomanta.gallery.json" under the home folder.
std::filesystem::path ManifestPath(const std::string& home, const UserPlace& place) {
    return std::filesystem::path(home) / place.folder / (std::string(kHostName) + ".json");
}

std::u16string Words(const std::filesystem::path& path) {
    return Utf8ToUtf16(path.string());
}

}  // namespace

std::string BrowserHostManifest(bool firefox, const std::string& hostPath) {
    // The ordered JSON type keeps the keys in the order written here instead of sorting them.
    nlohmann::ordered_json manifest{
        {"name", kHostName},
        {"description", "Fotomanta: hands the browser's item page to the Fotomanta gallery window"},
        {"path", hostPath},
        {"type", "stdio"}};
    // The braces around each id make a one-element array, the form browsers expect here even for a
    // single extension.
    if (firefox)
        manifest["allowed_extensions"] = {kFirefoxExtensionId};
    else
        manifest["allowed_origins"] = {std::string("chrome-extension://") + kChromiumExtensionId + "/"};
    return manifest.dump(2) + "\n";
}

std::vector<std::u16string> InstallBrowserHosts(const std::string& home, const std::string& hostPath) {
    if (home.empty())
        throw Error(u"the home folder is not known (HOME is not set)");
    // Also catches the empty path that HostProgramPath gives when it finds no host, before any
    // folder or file is touched.
    if (!std::filesystem::path(hostPath).is_absolute())
        throw Error(u"fotomanta-host was not found beside this program");
    std::vector<std::u16string> done;
    for (const UserPlace& place : kUserPlaces) {
        const std::filesystem::path path = ManifestPath(home, place);
        std::error_code error;
        // A folder that already exists is not an error, so installing can be repeated.
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            throw Error(u"the folder " + Words(path.parent_path()) + u" cannot be created: " +
                        Utf8ToUtf16(error.message()));
        // Truncating replaces an earlier manifest, so a repeated install updates the host's path.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << BrowserHostManifest(place.firefox, hostPath);
        // Closed before the check, because buffered data may reach the disk only now; a failure to
        // open, write or flush then shows in the stream's state.
        file.close();
        if (!file)
            throw Error(u"the host manifest " + Words(path) + u" cannot be written");
        done.push_back(Utf8ToUtf16(place.browser) + u": wrote " + Words(path));
    }
    return done;
}

std::vector<std::u16string> RemoveBrowserHosts(const std::string& home) {
    if (home.empty())
        throw Error(u"the home folder is not known (HOME is not set)");
    std::vector<std::u16string> done;
    for (const UserPlace& place : kUserPlaces) {
        const std::filesystem::path path = ManifestPath(home, place);
        std::error_code error;
        // A missing file gives false with no error set, which leads to the "there was none" line.
        // The folder itself is left in place.
        const bool removed = std::filesystem::remove(path, error);
        if (error)
            throw Error(u"the host manifest " + Words(path) + u" cannot be removed: " +
                        Utf8ToUtf16(error.message()));
        done.push_back(Utf8ToUtf16(place.browser) + (removed ? u": removed " : u": there was none at ") +
                       Words(path));
    }
    return done;
}

}  // namespace fotomanta
