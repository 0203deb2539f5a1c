#include "cli/Interruption.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/RetryOnInterrupt.h"

namespace fotomanta {
namespace {

// A line the handler can print: plain storage, filled outside the handler.
struct SignalLine {
    char text[8192];
    std::size_t length;
};

// Two lines, so that the handler always reads a whole one while the other is being filled.
SignalLine g_lines[2];
volatile std::sig_atomic_t g_currentLine = 0;
SignalLine g_againLine;
volatile std::sig_atomic_t g_saving = 0;
volatile std::sig_atomic_t g_pendingSignal = 0;

void Fill(SignalLine& line, std::string_view text) noexcept {
    line.length = std::min(text.size(), sizeof line.text);
    std::copy_n(text.data(), line.length, line.text);
}

// Only async-signal-safe calls: write and _exit.
void Print(const SignalLine& line) noexcept {
    std::size_t done = 0;
    while (done < line.length) {
        const ssize_t written =
            RetryOnInterrupt([&] { return ::write(STDERR_FILENO, line.text + done, line.length - done); });
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

extern "C" void OnSignal(int signal) {
    if (g_saving != 0 && g_pendingSignal == 0) {
        g_pendingSignal = signal;
        return;
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Print(g_saving != 0 ? g_againLine : g_lines[g_currentLine]);
    ::_exit(128 + signal);
}

}  // namespace

Interruption::Interruption() {
    g_lines[0].length = 0;
    g_currentLine = 0;
    g_saving = 0;
    g_pendingSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // While one signal is handled the other waits, so a second signal always sees the first done.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // The blocking calls of the run go on after the handler returns, as they do today.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &m_previousInterrupt);
    ::sigaction(SIGTERM, &action, &m_previousTerminate);
}

Interruption::~Interruption() {
    ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
}

void Interruption::SetLine(std::string_view line) noexcept {
    const std::sig_atomic_t next = 1 - g_currentLine;
    Fill(g_lines[next], line);
    // The line must be whole before the handler may pick it: no reordering across this point.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_currentLine = next;
}

void Interruption::BeginSave(std::string_view lineIfAgain) noexcept {
    Fill(g_againLine, lineIfAgain);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_saving = 1;
}

int Interruption::EndSave() noexcept {
    g_saving = 0;
    // A signal from here on ends the program in the handler, so nothing can come in between.
    const int signal = g_pendingSignal;
    g_pendingSignal = 0;
    return signal;
}

}  // namespace fotomanta
