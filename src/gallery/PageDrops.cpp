#include "gallery/PageDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "gallery/PageInput.h"

namespace fotomanta {

PageDrops::PageDrops(QWidget* window, std::function<bool()> accepting,
                     std::function<void(const QString&)> open)
    : QObject(window), m_accepting(std::move(accepting)), m_open(std::move(open)) {
    Watch(window);
    for (QWidget* child : window->findChildren<QWidget*>())
        Watch(child);
}

void PageDrops::Watch(QWidget* widget) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool PageDrops::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (m_accepting() && drag->mimeData() != nullptr && PageFromMimeData(*drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QString> page =
                drop->mimeData() != nullptr ? PageFromMimeData(*drop->mimeData()) : std::nullopt;
            if (!page) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            m_open(*page);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace fotomanta
