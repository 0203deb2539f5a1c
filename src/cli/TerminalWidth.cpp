#include "cli/TerminalWidth.h"

#include <sys/ioctl.h>

namespace fotomanta {

int TerminalWidth(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 80;
    return size.ws_col;
}

}  // namespace fotomanta
