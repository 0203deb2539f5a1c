#pragma once

#include <string_view>

namespace fotomanta {

// Puts `text` into the file at `path` whole or not at all: it is written to a new file beside
// `path` and renamed over it, with SIGINT and SIGTERM held back meanwhile, so that a reader, a
// signal or a failure only ever meets the old file or the new one. Raises Error with the reason
// in words, also for a `path` that is no regular file (a device, a pipe); the old file is then
// left as it was and the new one is gone.
void ReplaceFile(std::u16string_view path, std::string_view text);

}  // namespace fotomanta
