#pragma once

#include <exception>

namespace fotomanta {

// Ends a run on the command line after a signal that came while a picture was being saved.
class Interrupted : public std::exception {
public:
    explicit Interrupted(int signal) : m_signal(signal) {}
    // The signal's number.
    int Signal() const noexcept { return m_signal; }
    const char* what() const noexcept override { return "interrupted"; }

private:
    int m_signal;
};

}  // namespace fotomanta
