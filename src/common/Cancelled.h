#pragma once

#include "common/Abort.h"

namespace fotomanta {

// A run stopped by its user: a silent failure, raised where the stop is noticed.
class Cancelled : public Abort {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

}  // namespace fotomanta
