#pragma once

namespace fotomanta::bench {

// Runs both ways of a round, the first one first in even rounds and the other first in odd ones,
// so that neither always meets the caches the other warmed.
template <typename First, typename Second>
void TakeTurns(int round, First&& first, Second&& second) {
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

}  // namespace fotomanta::bench
