#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/ByteBuffer.h"

namespace fotomanta {

// What a fetch of many addresses tells its caller, always on the caller's thread. An exception
// raised by a hook ends the fetch: every request still in flight is stopped, and it goes on up.
struct FetchHooks {
    // The request for address `index` (a place in the list, from 0) goes out now.
    std::function<void(std::int32_t index)> started;
    // Address `index` has ended: with `failure` empty, `body` holds its answer's body whole;
    // otherwise `failure` says in words why it failed, and `body` means nothing.
    std::function<void(std::int32_t index, ByteBuffer& body, const std::u16string& failure)> ended;
};

}  // namespace fotomanta
