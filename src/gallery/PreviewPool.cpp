#include "gallery/PreviewPool.h"

#include "gallery/PreviewImage.h"

namespace fotomanta {

PreviewPool::PreviewPool(QSize box, int threads, std::size_t limitBytes)
    : m_box(box), m_limitBytes(limitBytes) {
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

PreviewPool::~PreviewPool() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PreviewPool::Decode(std::span<const std::uint8_t> bytes, Done done) {
    std::unique_lock lock(m_mutex);
    // A picture larger than the whole room is let in alone.
    m_changed.wait(lock, [&] { return m_heldBytes == 0 || m_heldBytes + bytes.size() <= m_limitBytes; });
    Task task;
    task.bytes.assign(bytes.begin(), bytes.end());
    m_heldBytes += bytes.size();
    task.done = std::move(done);
    ++m_unfinished;
    m_tasks.push_back(std::move(task));
    lock.unlock();
    m_changed.notify_one();
}

void PreviewPool::Decode(std::shared_ptr<const std::vector<std::uint8_t>> held, Done done) {
    Task task;
    task.held = std::move(held);
    task.done = std::move(done);
    Queue(std::move(task));
}

void PreviewPool::Decode(SpilledPicture spilled, Done done) {
    // Made whole at once: GCC 12 takes an assignment to the empty optional for a read of a view
    // not yet made.
    Queue(Task{.bytes = {}, .held = nullptr, .spilled = std::move(spilled), .done = std::move(done)});
}

void PreviewPool::Queue(Task task) {
    {
        const std::lock_guard lock(m_mutex);
        ++m_unfinished;
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
}

void PreviewPool::Wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_unfinished == 0; });
}

void PreviewPool::Work() {
    // The decoders run at the program's own priority, not below it: the previews are what the user
    // waits for before Download, which then only writes what was fetched. At the lowest priority
    // a busy machine keeps them waiting behind every other program (bench/gallery-window-bench.py
    // measures the time to the last preview).
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        QSize pixels;
        QImage preview;
        if (task.held)
            preview = PreviewImage(*task.held, m_box, &pixels);
        else if (task.spilled)
            preview = PreviewImage(*task.spilled, m_box, &pixels);
        else
            preview = PreviewImage(task.bytes, m_box, &pixels);
        // The bytes go before their room is given back, so that no more than the limit are held.
        const std::size_t size = task.bytes.size();
        task.bytes = {};
        task.held.reset();
        task.spilled.reset();
        {
            const std::lock_guard lock(m_mutex);
            m_heldBytes -= size;
        }
        m_changed.notify_all();
        task.done(preview, pixels);
        task.done = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            --m_unfinished;
        }
        m_changed.notify_all();
    }
}

}  // namespace fotomanta
