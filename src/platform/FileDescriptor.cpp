#include "platform/FileDescriptor.h"

#include <unistd.h>

namespace fotomanta {

FileDescriptor::~FileDescriptor() {
    // close is not retried on EINTR: on Linux the descriptor is gone whatever close returns.
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace fotomanta
