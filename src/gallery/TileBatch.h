#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace fotomanta {

// The changes of tiles kept for the next batch: the window paints at most one batch per frame,
// however fast the pictures come.
class TileBatch : public QObject {
    Q_OBJECT

public:
    // `applied` runs after each batch (the bar's count, which paints itself at once); a batch
    // that the timer applies runs inside `guarded`, which keeps its failures from Qt.
    TileBatch(std::function<void(const std::function<void()>&)> guarded, std::function<void()> applied,
              QObject* parent);

    // Keeps `change` for the next batch.
    void Later(std::function<void()> change);
    // Applies the changes kept so far at once.
    void Apply();

private:
    std::function<void(const std::function<void()>&)> m_guarded;
    std::function<void()> m_applied;
    std::vector<std::function<void()>> m_later;
    QTimer m_timer;
};

}  // namespace fotomanta
