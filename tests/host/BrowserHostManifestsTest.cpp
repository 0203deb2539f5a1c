// This user's host manifests: written for each browser where it reads them, naming the host by
// its absolute path, removed again; the package's manifests are the same text.
#include "host/BrowserHostManifests.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "common/Error.h"
#include "support/FolderFiles.h"
#include "support/TempDir.h"

namespace fotomanta::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Compared whole with the one entry of allowed_origins, closing slash included: Chromium expects
// the origin in that form.
const char* const kChromiumOrigin = "chrome-extension://ecijmegjihemgnecdimnddnclfkgnipd/";

// The home folder is passed in, so a temporary one keeps the manifests of the user running the
// test untouched. The host's path is only written down: the test makes no program there.
TEST(BrowserHostManifestsTest, InstallWritesEachBrowsersManifestAndRemoveTakesThemAway) {
    const TempDir home;
    const std::vector<std::u16string> written =
        InstallBrowserHosts(home.Path().string(), "/opt/build/bin/fotomanta-host");
    EXPECT_EQ(written.size(), 3u);
    // The flag picks the key that names the extension: Firefox reads allowed_extensions with the
    // add-on's id, Chromium and Chrome read allowed_origins with an address. Each manifest must
    // hold its own key and not the other.
    const struct Place {
        const char* folder;
        bool firefox;
    } places[] = {{".config/chromium/NativeMessagingHosts", false},
                  {".config/google-chrome/NativeMessagingHosts", false},
                  {".mozilla/native-messaging-hosts", true}};
    for (const Place& place : places) {
        SCOPED_TRACE(place.folder);
        const fs::path path = home.Path() / place.folder / "org.fotomanta.gallery.json";
        const Json manifest = Json::parse(ReadFile(path));
        EXPECT_EQ(manifest["name"], "org.fotomanta.gallery");
        EXPECT_EQ(manifest["path"], "/opt/build/bin/fotomanta-host");
        EXPECT_EQ(manifest["type"], "stdio");
        if (place.firefox) {
            EXPECT_EQ(manifest["allowed_extensions"], Json::array({"fotomanta@fotomanta.org"}));
            EXPECT_FALSE(manifest.contains("allowed_origins"));
        } else {
            EXPECT_EQ(manifest["allowed_origins"], Json::array({kChromiumOrigin}));
            EXPECT_FALSE(manifest.contains("allowed_extensions"));
        }
    }
    // Written again over the old ones, then removed; a second removal finds none and says so.
    EXPECT_EQ(InstallBrowserHosts(home.Path().string(), "/usr/lib/fotomanta/fotomanta-host").size(), 3u);
    // Takes no host path, so it finds the manifests by folder and name whichever program they
    // point to.
    const std::vector<std::u16string> removed = RemoveBrowserHosts(home.Path().string());
    for (const Place& place : places)
        EXPECT_FALSE(fs::exists(home.Path() / place.folder / "org.fotomanta.gallery.json")) << place.folder;
    EXPECT_NE(RemoveBrowserHosts(home.Path().string()).front().find(u"there was none"), std::u16string::npos);
}

TEST(BrowserHostManifestsTest, ARelativeHostOrAFolderThatCannotBeMadeIsRefused) {
    const TempDir home;
    // Both bad paths are tried before .config is blocked below, so these errors can only come from
    // the path.
    EXPECT_THROW(InstallBrowserHosts(home.Path().string(), ""), Error);
    EXPECT_THROW(InstallBrowserHosts(home.Path().string(), "bin/fotomanta-host"), Error);
    // A file where the folder .config should be.
    std::ofstream(home.Path() / ".config") << "x";
    // The path is absolute here, which leaves the file in the folder's place as the cause of the
    // error.
    EXPECT_THROW(InstallBrowserHosts(home.Path().string(), "/usr/lib/fotomanta/fotomanta-host"), Error);
    EXPECT_THROW(InstallBrowserHosts("", "/usr/lib/fotomanta/fotomanta-host"), Error);
}

TEST(BrowserHostManifestsTest, ThePackagesManifestsAreTheSameAsThoseForAUser) {
    // Reads what the build wrote, so the build has to have made these files first. Text is
    // compared with text, not parsed JSON, so a difference in spacing or in the order of keys
    // fails too.
    const fs::path built = fs::path(FOTOMANTA_BINARY_DIR) / "browser-hosts";
    EXPECT_EQ(ReadFile(built / "chromium/org.fotomanta.gallery.json"),
              BrowserHostManifest(false, "/usr/lib/fotomanta/fotomanta-host"));
    EXPECT_EQ(ReadFile(built / "firefox/org.fotomanta.gallery.json"),
              BrowserHostManifest(true, "/usr/lib/fotomanta/fotomanta-host"));
}

}  // namespace
}  // namespace fotomanta::test
