#pragma once

#include <cstdint>

namespace fotomanta {

// The progress bar's values: Min 0 <= Position <= Max, a value set outside the range stored as the
// nearest bound; every front end keeps its bar through this, so a run always reads back the
// limited position.
class ProgressRange {
public:
    // Min 0, Max 8, Position 0: the bar of a new window.
    ProgressRange() = default;

    // Always 0.
    std::int32_t Min() const noexcept { return 0; }
    // The upper bound, never below Min.
    std::int32_t Max() const noexcept { return m_max; }
    // The stored, limited position.
    std::int32_t Position() const noexcept { return m_position; }

    // Stores `position` limited to Min..Max.
    void SetPosition(std::int32_t position) noexcept;
    // Makes the range Min..max (a max below Min counts as Min); a position above it drops at once.
    void SetMax(std::int32_t max) noexcept;
    // The filled fraction of the bar, 0 to 1; 0 when Max equals Min.
    double Fraction() const noexcept;

private:
    std::int32_t m_max = 8;
    std::int32_t m_position = 0;
};

}  // namespace fotomanta
