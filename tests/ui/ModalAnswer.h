#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace fotomanta::test {

// What a message box showed when it was answered.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The standard buttons it offered, OK first.
    std::vector<QMessageBox::StandardButton> buttons;
    bool okIsDefault = false;
    bool applicationModal = false;
    Qt::TextFormat textFormat = Qt::AutoText;
    QWidget* owner = nullptr;
    // Its width as shown.
    int width = 0;
};

// How a test closes a box.
enum class BoxAnswer { Enter, Escape, CloseBox, ClickOk, ClickCancel };

// Answers every modal widget that comes up while it lives, in order: each message box is recorded
// and closed by the next of `answers` (the last one repeats); other modal widgets go to `other`.
// It works from a zero-delay timer inside the modal loop, so the test code that opens the box
// runs as it would for a person.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::vector<BoxAnswer> answers, std::function<void(QWidget&)> other = {});
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    // The boxes answered so far.
    const std::vector<SeenBox>& Boxes() const { return m_boxes; }
    // How many modal widgets other than message boxes were met.
    int Others() const { return m_others; }

private:
    void Poll();

    std::vector<BoxAnswer> m_answers;
    std::function<void(QWidget&)> m_other;
    std::vector<SeenBox> m_boxes;
    int m_others = 0;
    std::unique_ptr<class QTimer> m_timer;
    // Gone once the widget is destroyed, so that a new box at the same address is seen afresh.
    QPointer<QWidget> m_lastAnswered;
};

}  // namespace fotomanta::test
