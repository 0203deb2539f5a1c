#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "support/Latch.h"
#include "support/ScriptedServer.h"

namespace fotomanta::test {

// A picture answer sent in two parts: the head and `sentFirst` bytes of `body`, then, after
// `reached` is set, the rest in small slow pieces until the client goes. The step keeps its own
// copy of the body: the program may end, and the test with it, before the last piece is sent.
ScriptedServer::Step SlowPicture(std::string body, std::size_t sentFirst, std::shared_ptr<Latch> reached);

}  // namespace fotomanta::test
