#include "platform/CancelSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "common/Cancelled.h"
#include "common/Error.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {

CancelSignal::CancelSignal() : m_event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_event.Get() < 0)
        throw Error(SystemErrorText(errno));
}

void CancelSignal::Raise() noexcept {
    m_raised.store(true, std::memory_order_release);
    // The counter is never read, so it stays readable from the first raise on; a write that
    // would overflow it can only come after billions of raises, and then it is readable anyway.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_event.Get(), &one, sizeof one);
}

void CancelSignal::ThrowIfRaised() const {
    if (Raised())
        throw Cancelled();
}

}  // namespace fotomanta
