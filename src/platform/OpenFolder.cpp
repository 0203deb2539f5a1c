#include "platform/OpenFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/Utf.h"

extern char** environ;

namespace fotomanta {
namespace {

// Everything the spawned program needs, made before the fork: the child may only call
// functions that are safe after fork in a process with threads.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        // The file manager must not write into our output nor read our input.
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

}  // namespace

bool OpenFolder(void*, std::u16string_view folder, std::string_view opener) {
    std::string program(opener);
    std::string argument = Utf16ToUtf8(folder);
    // The file manager would take a folder that begins with "-" for one of its options; the same
    // folder written from the current directory cannot be. An absolute path never begins so.
    if (!argument.empty() && argument.front() == '-')
        argument.insert(0, "./");
    char* argv[] = {program.data(), argument.data(), nullptr};
    SpawnSetup setup;

    // Fork twice so that the file manager is nobody's child here and leaves no zombie behind:
    // the middle process spawns it and ends at once, and is reaped right away. Its exit status
    // tells whether the spawn found and started the program.
    const pid_t middle = ::fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        ::setsid();
        pid_t started;
        const int refusal =
            ::posix_spawnp(&started, argv[0], &setup.actions, &setup.attributes, argv, environ);
        ::_exit(refusal == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace fotomanta
