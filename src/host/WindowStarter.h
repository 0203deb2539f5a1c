#pragma once

#include <string>

namespace fotomanta {

// The gallery window's program: `fotomanta-gallery` beside the host's own executable, else in
// ../../bin from it (the host installed in /usr/lib/fotomanta), else the one on PATH; empty when
// none is found.
std::string GalleryProgram();

// The gallery window's option that says a host started it for the browser's pages alone.
inline constexpr char kStartedByHostOption[] = "started-by-host";

// Starts the gallery window `program` with --started-by-host, detached: in a session of its own
// with its standard streams on /dev/null, so that it outlives the host and the browser that
// started it. Raises Error in words when it cannot be started.
void StartDetached(const std::string& program);

}  // namespace fotomanta
