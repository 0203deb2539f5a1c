#pragma once

namespace fotomanta {

// Fixes the C library's threshold above which a block is mapped on its own, before the window
// program allocates anything. Called first by the window program (and by anything that stands
// in for it).
void FixAllocatorThreshold();

}  // namespace fotomanta
