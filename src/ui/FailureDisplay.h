#pragma once

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace fotomanta {

// The message of a failure as the failure box takes it: a core error's own message, a library
// failure's what() text; nothing for a silent abort.
std::optional<std::u16string> FailureMessage(const std::exception_ptr& failure) noexcept;

// Shows a failure that escaped a handler of the window: the mouse grab is let go, a silent abort
// shows nothing, any other failure shows its message with the full-stop rule in an error box
// under the application's title. Returns when the box is closed.
void ShowFailure(const std::exception_ptr& failure) noexcept;

// Runs a handler of the window; a failure that escapes it goes to the failure display and never
// unwinds into Qt's event dispatch.
template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowFailure(std::current_exception());
    }
}

}  // namespace fotomanta
