#pragma once

#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

#include "gallery/GalleryWorker.h"

namespace fotomanta {

class CancelSignal;

// The window's run thread and the worker that lives on it: jobs go to it through the one
// hand-off, and it ends only after the job in hand has stopped.
class WorkerThread {
public:
    // Moves `worker` onto a new thread and starts it.
    explicit WorkerThread(GalleryWorker* worker);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // The worker, for connecting its signals; it lives on the run's thread.
    GalleryWorker* Worker() const { return m_worker; }
    // True until Stop.
    bool Running() const { return m_thread.isRunning(); }
    // Starts `job` on the run's thread.
    void Post(std::function<void(GalleryWorker&)> job);
    // Raises `cancel` (may be null) so the job in hand ends, then ends the thread and waits.
    void Stop(const std::shared_ptr<CancelSignal>& cancel);

private:
    QThread m_thread;
    QPointer<GalleryWorker> m_worker;
};

}  // namespace fotomanta
