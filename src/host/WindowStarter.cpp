/*
 * Finds the gallery program and launches it apart from the host. GalleryProgram tries paths
 * derived from the host's own executable before the folders of PATH, and a path it finds can go
 * straight to StartDetached. StartDetached returns once the process is spawned, not once the
 * window listens, so the caller has to wait for that itself.
 */
#include "host/WindowStarter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/ExecutableFileName.h"
#include "platform/SystemErrorText.h"

extern char** environ;

namespace fotomanta {
namespace {

constexpr std::string_view kGallery = "fotomanta-gallery";

// The file type is checked too, because X_OK also holds for a folder that may be searched.
bool Runnable(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string GalleryProgram() {
    const std::string self = Utf16ToUtf8(ExecutableFileName());
    const std::size_t slash = self.find_last_of('/');
    if (slash != std::string::npos) {
        // Beside the host in a build tree; from /usr/lib/fotomanta, the installed /usr/bin one.
        for (const std::string& candidate :
             {self.substr(0, slash + 1) + std::string(kGallery),
              self.substr(0, slash + 1) + "../../bin/" + std::string(kGallery)}) {
            if (Runnable(candidate))
                return candidate;
        }
    }
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/usr/bin:/bin";
    // For "/a::/b" this tries /a, passes over the empty entry and tries /b; with no colon left the
    // view becomes empty and the loop ends.
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (!folder.empty()) {
            const std::string candidate = std::string(folder) + "/" + std::string(kGallery);
            if (Runnable(candidate))
                return candidate;
        }
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    }
    return {};
}

void StartDetached(const std::string& program) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The host's stdin and stdout are the browser's port: the window must hold neither.
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // A session of its own: Chromium ends the host's process group when the port closes.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    // The argument array takes pointers to writable characters, so both strings are local copies
    // that live until the spawn call returns.
    std::string name = program;
    std::string option = std::string("--") + kStartedByHostOption;
    char* argv[] = {name.data(), option.data(), nullptr};
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn gives the error number as its result, so the text is made from that and not from
    // errno.
    if (result != 0)
        throw Error(u"The Fotomanta gallery window (" + Utf8ToUtf16(program) + u") could not be started: " +
                    SystemErrorText(result));
}

}  // namespace fotomanta
