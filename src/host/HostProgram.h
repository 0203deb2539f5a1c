#pragma once

namespace fotomanta {

// fotomanta-host: speaks native messaging with the browser on stdin and stdout and relays each
// page to the gallery window (started when none runs), and the window's answers back, until the
// browser closes stdin. Gives the exit code: 0, or 2 when not started by a browser.
int RunHost(int argc, char** argv);

}  // namespace fotomanta
