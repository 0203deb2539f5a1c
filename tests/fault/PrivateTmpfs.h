#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace fotomanta::test {

// A small tmpfs mounted over a folder in a mount namespace of this process's own: the mount is
// seen by this process and the threads it starts afterwards, never by the rest of the machine,
// and it goes away with the process. Make it before starting any thread: a namespace change
// affects only the calling thread and the threads it starts later.
class PrivateTmpfs {
public:
    // Mounts `bytes` of tmpfs over `folder`, read-only when `readOnly`; see Mounted().
    PrivateTmpfs(const std::filesystem::path& folder, std::size_t bytes, bool readOnly);
    // Unmounts; the folder below shows again.
    ~PrivateTmpfs();
    PrivateTmpfs(const PrivateTmpfs&) = delete;
    PrivateTmpfs& operator=(const PrivateTmpfs&) = delete;

    // Whether the mount is in place.
    bool Mounted() const { return m_mounted; }
    // Why it is not, e.g. "unshare: Operation not permitted".
    const std::string& Refusal() const { return m_refusal; }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_refusal;
};

}  // namespace fotomanta::test
