#include "gallery/TileBatch.h"

namespace fotomanta {
namespace {

// How long the changes of tiles gather before they are painted: a frame at 30 a second.
constexpr int kBatchMs = 33;

}  // namespace

TileBatch::TileBatch(std::function<void(const std::function<void()>&)> guarded, std::function<void()> applied,
                     QObject* parent)
    : QObject(parent), m_guarded(std::move(guarded)), m_applied(std::move(applied)) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(kBatchMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_guarded([this] { Apply(); }); });
}

void TileBatch::Later(std::function<void()> change) {
    m_later.push_back(std::move(change));
    if (!m_timer.isActive())
        m_timer.start();
}

void TileBatch::Apply() {
    m_timer.stop();
    std::vector<std::function<void()>> changes;
    changes.swap(m_later);
    for (const std::function<void()>& change : changes)
        change();
    m_applied();
}

}  // namespace fotomanta
