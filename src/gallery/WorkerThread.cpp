#include "gallery/WorkerThread.h"

#include "gallery/ThreadHandoff.h"
#include "platform/CancelSignal.h"

namespace fotomanta {

WorkerThread::WorkerThread(GalleryWorker* worker) : m_worker(worker) {
    worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("gallery run"));
    m_thread.start();
}

WorkerThread::~WorkerThread() {
    Stop(nullptr);
}

void WorkerThread::Post(std::function<void(GalleryWorker&)> job) {
    GalleryWorker* worker = m_worker;
    ThreadHandoff::Send([&] {
        QMetaObject::invokeMethod(
            worker,
            [worker, job = std::move(job)]() mutable {
                ThreadHandoff::Receive();
                job(*worker);
                // What the job carried goes before the window may look again.
                job = nullptr;
                ThreadHandoff::Receive();
            },
            Qt::QueuedConnection);
    });
}

void WorkerThread::Stop(const std::shared_ptr<CancelSignal>& cancel) {
    if (!m_thread.isRunning())
        return;
    // The job in hand ends at its next network wait or between pictures; a file being written
    // is completed first. Only then does the thread end, and the worker with it.
    if (cancel)
        cancel->Raise();
    m_thread.quit();
    m_thread.wait();
    ThreadHandoff::Receive();
}

}  // namespace fotomanta
