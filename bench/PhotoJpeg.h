#pragma once

#include <cstddef>
#include <string>

namespace fotomanta::bench {

// A photograph-like JPEG of at least `bytes`: soft shapes over a gradient with a grain of noise,
// as product photos are, grown until it is large enough.
std::string PhotoJpeg(std::size_t bytes);

}  // namespace fotomanta::bench
