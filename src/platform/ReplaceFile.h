#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// Puts `text` into the file at `path` whole or not at all: it is written to a new file beside
// `path` (beside the file a link names, for a link) and renamed over it, with SIGINT and SIGTERM
// held back meanwhile, so that a reader, a signal or a failure only ever meets the old file or
// the new one. Gives why it could not, in words ("No space left on device", "it is not a regular
// file" for a device or a pipe), or empty; the old file is then left as it was and the new one
// is gone.
std::u16string ReplaceFile(std::u16string_view path, std::string_view text);

}  // namespace fotomanta
