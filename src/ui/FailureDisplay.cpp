#include "ui/FailureDisplay.h"

#include <QWidget>

#include "common/Abort.h"
#include "common/Error.h"
#include "common/FailureText.h"
#include "common/Utf.h"
#include "run/MessageBoxCodes.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

namespace fotomanta {

std::optional<std::u16string> FailureMessage(const std::exception_ptr& failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const Abort&) {
        return std::nullopt;
    } catch (const Error& error) {
        try {
            return error.Message();
        } catch (...) {
        }
    } catch (const std::exception& other) {
        try {
            return Utf8ToUtf16(other.what());
        } catch (...) {
        }
    } catch (...) {
        // Not a failure of ours or of the libraries: there is no message to show, only the box.
    }
    return std::u16string();
}

void ShowFailure(const std::exception_ptr& failure) noexcept {
    // Nothing may stay pressed or dragged behind the box.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget* grabber = QWidget::keyboardGrabber())
        grabber->releaseKeyboard();
    const std::optional<std::u16string> message = FailureMessage(failure);
    if (!message)
        return;
    try {
        MessageBox(FailureDisplayText(*message), Application::Title(), kMbFailure);
    } catch (...) {
        // The box itself could not be shown (no memory left): the loop goes on without it.
    }
}

}  // namespace fotomanta
