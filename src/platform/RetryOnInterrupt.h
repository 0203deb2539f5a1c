#pragma once

#include <errno.h>

namespace fotomanta {

// Calls the system call in `call` again for as long as a signal interrupts it (it returns -1 with
// errno EINTR), and returns its first other result; errno then tells the cause of a failure. Not
// for close or connect, whose work goes on or is gone after an interruption.
template <typename Call>
auto RetryOnInterrupt(Call&& call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}  // namespace fotomanta
