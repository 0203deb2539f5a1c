#pragma once

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "run/SpilledPicture.h"

namespace fotomanta {

// Decodes previews on threads of their own, so that the run goes on to the next picture while
// the last ones are scaled: a JPEG's entropy decoding costs about as much as fetching it.
// Pictures the store keeps are read where they lie, in memory or in its temporary file, and cost
// no copy. A picture the store could not keep is copied for the decoders; those copies hold at
// most `limitBytes`, and a picture that finds no room waits for it, so that memory stays bounded
// however fast the pictures come.
class PreviewPool {
public:
    // `threads` decoding threads; previews at most `box` in size.
    PreviewPool(QSize box, int threads, std::size_t limitBytes);
    ~PreviewPool();
    PreviewPool(const PreviewPool&) = delete;
    PreviewPool& operator=(const PreviewPool&) = delete;

    // What a decoded picture gives: its preview (null when the bytes are no picture Qt can read)
    // and the picture's own size in pixels (invalid then).
    using Done = std::function<void(const QImage& preview, QSize pixels)>;

    // Decodes a copy of the picture `bytes` on a pool thread, which then calls `done`; waits first
    // until the copy finds room.
    void Decode(std::span<const std::uint8_t> bytes, Done done);
    // Decodes the picture `held`, whose bytes someone else keeps and counts, on a pool thread,
    // which then calls `done`; they are read where they lie, without a copy.
    void Decode(std::shared_ptr<const std::vector<std::uint8_t>> held, Done done);
    // Decodes the picture `spilled`, which lies in the store's temporary file, on a pool thread,
    // which then calls `done`; it is read in place, and keeps the file open until then.
    void Decode(SpilledPicture spilled, Done done);
    // Waits until every preview handed in so far has been handed on.
    void Wait();

private:
    struct Task {
        // A copy of the picture's bytes;
        std::vector<std::uint8_t> bytes;
        // or the bytes kept elsewhere, shared;
        std::shared_ptr<const std::vector<std::uint8_t>> held;
        // or the bytes in the store's temporary file.
        std::optional<SpilledPicture> spilled;
        Done done;
    };

    void Queue(Task task);
    void Work();

    QSize m_box;
    std::size_t m_limitBytes;
    std::size_t m_heldBytes = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    int m_unfinished = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace fotomanta
