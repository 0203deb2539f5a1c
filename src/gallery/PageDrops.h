#pragma once

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

namespace fotomanta {

// Takes the pages dropped anywhere on a window: on the window itself and every control in it, whose
// fields would otherwise take a dropped text as typing.
class PageDrops : public QObject {
    Q_OBJECT

public:
    // Watches `window` and the controls it holds now; `accepting` says whether pages may come
    // in, `open` takes the pages of a drop.
    PageDrops(QWidget* window, std::function<bool()> accepting, std::function<void(const QStringList&)> open);

    // Watches `widget` too (a viewport made after the window's controls).
    void Watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_accepting;
    std::function<void(const QStringList&)> m_open;
};

}  // namespace fotomanta
