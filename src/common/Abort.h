#pragma once

#include <exception>

namespace fotomanta {

// A silent failure: it ends the operation and the failure display drops it.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace fotomanta
