#pragma once

#include <mutex>
#include <utility>

namespace fotomanta {

// Orders what one of the window's threads hands the other through Qt's event queue in terms of
// the C++ library's own lock. Qt's queue is safe by itself, but its locks are futexes that a
// ThreadSanitizer build cannot see unless Qt is built with it; with every post made under this
// lock and every receipt taking it first, the checker sees the order Qt keeps, so what it still
// reports is a race of our own. The lock is the program's one, so that a receipt needs nothing
// that came with the post to find it.
class ThreadHandoff {
public:
    // Posts to the other thread: `post` queues the call or emits the queued signal.
    template <class Post>
    static void Send(Post&& post) {
        const std::lock_guard lock(Mutex());
        std::forward<Post>(post)();
    }
    // Marks the start of a call that the other thread posted, before anything it carries is read.
    static void Receive() { const std::lock_guard lock(Mutex()); }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
};

}  // namespace fotomanta
