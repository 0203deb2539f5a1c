#include "PrivateTmpfs.h"

#include <errno.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>

namespace fotomanta::test {
namespace {

std::string Failed(const char* call) {
    return std::string(call) + ": " + ::strerror(errno);
}

}  // namespace

PrivateTmpfs::PrivateTmpfs(const std::filesystem::path& folder, std::size_t bytes, bool readOnly)
    : m_folder(folder) {
    if (::unshare(CLONE_NEWNS) != 0) {
        m_refusal = Failed("unshare");
        return;
    }
    // Without this a mount made here could propagate back into the machine's namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        m_refusal = Failed("mount --make-rprivate /");
        return;
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    const unsigned long flags =
        MS_NOSUID | MS_NODEV | (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0UL);
    if (::mount("fotomanta-test", folder.c_str(), "tmpfs", flags, options.c_str()) != 0) {
        m_refusal = Failed("mount tmpfs");
        return;
    }
    m_mounted = true;
}

PrivateTmpfs::~PrivateTmpfs() {
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

}  // namespace fotomanta::test
