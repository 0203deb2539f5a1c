/*
 * Closes modal widgets from inside their own event loop, while the test code that opened them is
 * still blocked. A repeating timer looks for the active modal widget; a message box is first
 * described, then answered with a simulated key, click or close, and anything else is handed to
 * the caller's function. The last widget handled is remembered, so each is dealt with once.
 */
#include "ModalAnswer.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace fotomanta::test {
namespace {

SeenBox Describe(QMessageBox& box) {
    SeenBox seen;
    seen.caption = box.windowTitle();
    seen.text = box.text();
    seen.icon = box.icon();
    for (QAbstractButton* button : box.buttons())
        seen.buttons.push_back(box.standardButton(button));
    // Sorted by enum value, which puts Ok before Cancel, so tests can compare whole lists.
    std::sort(seen.buttons.begin(), seen.buttons.end());
    seen.okIsDefault =
        box.defaultButton() != nullptr && box.standardButton(box.defaultButton()) == QMessageBox::Ok;
    seen.applicationModal = box.windowModality() == Qt::ApplicationModal;
    seen.textFormat = box.textFormat();
    seen.owner = box.parentWidget();
    seen.width = box.width();
    return seen;
}

void Answer(QMessageBox& box, BoxAnswer answer) {
    switch (answer) {
        case BoxAnswer::Enter:
            QTest::keyClick(&box, Qt::Key_Return);
            break;
        case BoxAnswer::Escape:
            QTest::keyClick(&box, Qt::Key_Escape);
            break;
        case BoxAnswer::CloseBox:
            box.close();
            break;
        case BoxAnswer::ClickOk:
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case BoxAnswer::ClickCancel:
            QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton);
            break;
    }
}

}  // namespace

ModalAnswerer::ModalAnswerer(std::vector<BoxAnswer> answers, std::function<void(QWidget&)> other)
    : m_answers(std::move(answers)), m_other(std::move(other)), m_timer(std::make_unique<QTimer>()) {
    m_timer->setInterval(0);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { Poll(); });
    m_timer->start();
}

// Defined here because the header only declares QTimer, and unique_ptr needs the full type to
// delete it.
ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // A box that was answered may still be on its way out.
    if (modal == nullptr || modal == m_lastAnswered || !modal->isVisible())
        return;
    // Noted before answering, since the answer may destroy the widget.
    m_lastAnswered = modal;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        m_boxes.push_back(Describe(*box));
        // The box is already recorded, so the count is at least 1. With two answers, boxes 1, 2
        // and 3 take indexes 0, 1 and 1; with none, each box gets Enter.
        const BoxAnswer answer =
            m_answers.empty() ? BoxAnswer::Enter : m_answers[std::min(m_boxes.size(), m_answers.size()) - 1];
        Answer(*box, answer);
        return;
    }
    ++m_others;
    if (m_other)
        m_other(*modal);
}

}  // namespace fotomanta::test
