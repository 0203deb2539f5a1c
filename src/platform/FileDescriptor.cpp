#include "platform/FileDescriptor.h"

#include <unistd.h>

namespace fotomanta {

void FileDescriptor::Close() noexcept {
    // close is not retried on EINTR: on Linux the descriptor is gone whatever close returns.
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
}

}  // namespace fotomanta
