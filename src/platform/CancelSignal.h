#pragma once

#include <atomic>

#include "platform/FileDescriptor.h"

namespace fotomanta {

// A stop request from another thread: once raised, stays raised. Network waits that watch it (a
// connect, a send, a read) end at once with Cancelled; a run checks it between its steps.
class CancelSignal {
public:
    CancelSignal();
    CancelSignal(const CancelSignal&) = delete;
    CancelSignal& operator=(const CancelSignal&) = delete;

    // Raises the signal; safe from any thread and from a signal handler, and more than once.
    void Raise() noexcept;
    // True once raised.
    bool Raised() const noexcept { return m_raised.load(std::memory_order_acquire); }
    // Raises Cancelled when the signal is raised.
    void ThrowIfRaised() const;
    // A descriptor that becomes readable when the signal is raised, for poll().
    int WaitDescriptor() const noexcept { return m_event.Get(); }

private:
    std::atomic<bool> m_raised{false};
    FileDescriptor m_event;
};

}  // namespace fotomanta
