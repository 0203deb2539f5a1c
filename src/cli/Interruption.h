#pragma once

#include <csignal>
#include <string_view>

namespace fotomanta {

// Ctrl-C (SIGINT) and SIGTERM while a run is under way. Outside a picture's save a signal prints
// the line set last and ends the program at once with 128 + the signal's number: nothing is
// half-written then, since a picture reaches its file only after it has arrived whole. During a
// save the first signal waits for the file to be complete, and the caller ends the run after it;
// a second one ends at once. One object at a time; it puts the earlier handlers back when it goes.
class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The line (with its line end) that a signal prints before the program ends.
    void SetLine(std::string_view line) noexcept;
    // A picture file is being written from now on; `lineIfAgain` is printed by a second signal.
    void BeginSave(std::string_view lineIfAgain) noexcept;
    // The file is complete; gives the signal that came during the save, or 0.
    int EndSave() noexcept;

private:
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};

}  // namespace fotomanta
