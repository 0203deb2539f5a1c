#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "support/ScriptedServer.h"

namespace fotomanta::test {

using Step = ScriptedServer::Step;

// `size` bytes of picture `n`: different for every n, with every byte value (NUL, CR, LF too).
std::string PictureBytes(int n, std::size_t size);
// A 200 head that declares a body of `declared` bytes.
std::string LengthHead(std::uint64_t declared);
// A 200 head of a chunked body.
std::string ChunkedHead();
// `body` in chunks of `chunk` bytes, with the closing size-0 line and empty trailer.
std::string ChunkedBody(const std::string& body, std::size_t chunk);

// Sends `bytes` and keeps the connection.
Step Send(std::string bytes);
// Sends `bytes`, then closes gracefully.
Step SendThenClose(std::string bytes);
// Sends `bytes`, then resets the connection.
Step SendThenReset(std::string bytes);
// Sends `bytes` in pieces of `piece` bytes with pauses of 1, 2, 3, 4, 5, 1, ... ms between them.
Step SendInPauses(std::string bytes, std::size_t piece);
// Runs `action` on the server's thread, then `step`.
Step Before(std::function<void()> action, Step step);

}  // namespace fotomanta::test
