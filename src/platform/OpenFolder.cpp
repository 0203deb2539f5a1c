#include "platform/OpenFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/Utf.h"

extern char** environ;

namespace fotomanta {
namespace {

constexpr const char* kDefaultOpener = "xdg-open";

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

void OpenFolder(void*, std::u16string_view folder) {
    const char* chosen = ::getenv("FOTOMANTA_OPENER");
    std::string program = (chosen != nullptr && *chosen != '\0') ? chosen : kDefaultOpener;
    std::string argument = Utf16ToUtf8(folder);
    // The file manager would take a folder that begins with "-" for one of its options; the same
    // folder written from the current directory cannot be. An absolute path never begins so.
    if (!argument.empty() && argument.front() == '-')
        argument.insert(0, "./");
    char* argv[] = {program.data(), argument.data(), nullptr};
    SpawnSetup setup;

    // Fork twice so that the file manager is nobody's child here and leaves no zombie behind:
    // the middle process spawns it and ends at once, and is reaped right away.
    const pid_t middle = ::fork();
    if (middle < 0)
        return;
    if (middle == 0) {
        ::setsid();
        pid_t opener;
        ::posix_spawnp(&opener, argv[0], &setup.actions, &setup.attributes, argv, environ);
        ::_exit(0);
    }
    int status;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace fotomanta
