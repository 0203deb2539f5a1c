#include "platform/UserSocketFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {
namespace {

// The folder's path before any check.
std::string FolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return std::string(runtime) + "/fotomanta";
    return "/tmp/fotomanta-" + std::to_string(::getuid());
}

[[noreturn]] void Refuse(const std::string& path, const std::u16string& why) {
    throw Error(u"the socket folder " + Utf8ToUtf16(path) + u" " + why);
}

}  // namespace

std::u16string UserSocketFolder() {
    const std::string path = FolderPath();
    // Made 0700 from the start, so that no other user can reach a socket in it for a moment.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        Refuse(path, u"cannot be created: " + SystemErrorText(errno));
    struct stat status {};
    // lstat, not stat: a link planted by another user in /tmp must not lead elsewhere.
    if (::lstat(path.c_str(), &status) != 0)
        Refuse(path, u"cannot be read: " + SystemErrorText(errno));
    if (S_ISLNK(status.st_mode))
        Refuse(path, u"is a link; remove it, and it is made again as a folder");
    if (!S_ISDIR(status.st_mode))
        Refuse(path, u"is not a folder; remove it, and it is made again as one");
    if (status.st_uid != ::getuid())
        Refuse(path, u"belongs to another user; remove it, and it is made again as yours");
    if ((status.st_mode & 0077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        Refuse(path, u"is open to other users and cannot be closed: " + SystemErrorText(errno));
    return Utf8ToUtf16(path);
}

std::u16string GallerySocketPath() {
    return UserSocketFolder() + u"/gallery";
}

std::u16string GalleryStartLockPath() {
    return UserSocketFolder() + u"/gallery.lock";
}

}  // namespace fotomanta
