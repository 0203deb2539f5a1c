#include "gallery/AllocatorSetting.h"

#include <malloc.h>

namespace fotomanta {
namespace {

// Blocks from 1 MiB up (a large fetched picture, its decoded pixels) are mapped on their own and
// given back whole when freed; smaller ones stay in the heap, where their room is used again.
constexpr int kMmapThreshold = 1024 * 1024;

}  // namespace

void FixAllocatorThreshold() {
    // glibc raises its threshold each time a mapped block is freed, up to 32 MiB; after the first
    // pictures, later ones of the same size land in the heap, whose freed room the process keeps.
    // A fixed threshold keeps the window's peak at what it holds, not what it once held.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace fotomanta
