#include "run/ProgressRange.h"

#include <algorithm>

namespace fotomanta {

void ProgressRange::SetPosition(std::int32_t position) noexcept {
    m_position = std::clamp(position, Min(), m_max);
}

void ProgressRange::SetMax(std::int32_t max) noexcept {
    m_max = std::max(max, Min());
    m_position = std::min(m_position, m_max);
}

double ProgressRange::Fraction() const noexcept {
    if (m_max == Min())
        return 0.0;
    return static_cast<double>(m_position - Min()) / static_cast<double>(m_max - Min());
}

}  // namespace fotomanta
