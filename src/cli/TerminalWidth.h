#pragma once

namespace fotomanta {

// The width in columns of the terminal on `fd`; 80 when the terminal does not tell.
int TerminalWidth(int fd);

}  // namespace fotomanta
