/*
 * Puts one event filter in front of a window and its child widgets, so that a page can be dropped
 * on any of them. While a drag moves, the filter accepts it if the accepting callback agrees and
 * the data yields a page. On the drop it reads every page the data holds and hands the list to the
 * open callback.
 */
#include "gallery/PageDrops.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "gallery/PageInput.h"

namespace fotomanta {

PageDrops::PageDrops(QWidget* window, std::function<bool()> accepting,
                     std::function<void(const QStringList&)> open)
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
            // Ends the event here even when the drag is refused; otherwise the widget's own
            // handler could still take it as text.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QStringList pages =
                drop->mimeData() != nullptr ? PagesFromMimeData(*drop->mimeData()) : QStringList();
            if (pages.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->acceptProposedAction();
            m_open(pages);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace fotomanta
