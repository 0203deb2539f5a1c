#pragma once

#include <functional>
#include <memory>

#include "RunProgram.h"
#include "support/Latch.h"

namespace fotomanta::test {

// Runs a program through `run`, given `setup` with a hook that sends the program `signal` once
// `reached` is set (by a server's script). `reached` is set when the program has ended too, so that
// the sender never waits on a program that ended by itself.
ProgramResult RunSignalled(const std::function<ProgramResult(const ProgramSetup&)>& run, int signal,
                           const std::shared_ptr<Latch>& reached, ProgramSetup setup = {});

}  // namespace fotomanta::test
