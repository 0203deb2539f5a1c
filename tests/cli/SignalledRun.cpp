#include "SignalledRun.h"

#include <signal.h>

#include <thread>

namespace fotomanta::test {

ProgramResult RunSignalled(const std::function<ProgramResult(const ProgramSetup&)>& run, int signal,
                           const std::shared_ptr<Latch>& reached, ProgramSetup setup) {
    std::thread sender;
    setup.started = [&sender, signal, reached](pid_t pid) {
        sender = std::thread([pid, signal, reached] {
            if (reached->Wait())
                ::kill(pid, signal);
        });
    };
    ProgramResult result = run(setup);
    reached->Set();
    if (sender.joinable())
        sender.join();
    return result;
}

}  // namespace fotomanta::test
