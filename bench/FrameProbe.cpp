// Loaded with LD_PRELOAD into a Qt program under Xvfb by bench/window-bench.py; the program's own
// code stays as it is. Notes, with the CLOCK_MONOTONIC time in nanoseconds, each image put on a
// window (the frames), each window mapped, and each mouse button release read from the X server,
// one line each, into the file named by BENCH_PROBE_LOG.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The few xcb types the probe touches, laid out as xcb's headers lay them out.
struct Cookie {
    unsigned int sequence;
};
struct GenericEvent {
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
};
constexpr std::uint8_t kButtonRelease = 5;
constexpr std::uint8_t kGeGeneric = 35;
constexpr std::uint16_t kXiButtonRelease = 5;

void Note(const char* what, unsigned long detail = 0) {
    static const int fd = [] {
        const char* path = std::getenv("BENCH_PROBE_LOG");
        return path == nullptr ? -1 : ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    if (fd < 0)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int length =
        std::snprintf(line, sizeof line, "%s %lld %lu\n", what,
                      static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec, detail);
    if (length > 0) [[maybe_unused]]
        const auto written = ::write(fd, line, static_cast<std::size_t>(length));
}

// The real function behind the probe's. Qt's platform plugin loads some xcb libraries itself, out of
// the global scope that RTLD_NEXT searches, so those are asked for by name.
template <typename Function>
Function Next(const char* name, const char* library) {
    void* found = ::dlsym(RTLD_NEXT, name);
    if (found == nullptr) {
        void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            handle = ::dlopen(library, RTLD_NOW);
        found = handle == nullptr ? nullptr : ::dlsym(handle, name);
    }
    if (found == nullptr)
        std::abort();
    return reinterpret_cast<Function>(found);
}

GenericEvent* NoteEvent(GenericEvent* event) {
    if (event != nullptr) {
        const std::uint8_t type = event->responseType & 0x7F;
        if (type == kButtonRelease || (type == kGeGeneric && event->eventType == kXiButtonRelease))
            Note("release");
    }
    return event;
}

}  // namespace

extern "C" {

using PutImage = Cookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t,
                            std::int16_t, std::int16_t, std::uint8_t, std::uint8_t, std::uint32_t,
                            const std::uint8_t*);
Cookie xcb_put_image(void* c, std::uint8_t format, std::uint32_t drawable, std::uint32_t gc,
                     std::uint16_t width, std::uint16_t height, std::int16_t x, std::int16_t y,
                     std::uint8_t pad, std::uint8_t depth, std::uint32_t length, const std::uint8_t* data) {
    static const auto next = Next<PutImage>("xcb_put_image", "libxcb.so.1");
    Note("frame", drawable);
    return next(c, format, drawable, gc, width, height, x, y, pad, depth, length, data);
}

using ShmPutImage = Cookie (*)(void*, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t,
                               std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t,
                               std::int16_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t,
                               std::uint32_t);
Cookie xcb_shm_put_image(void* c, std::uint32_t drawable, std::uint32_t gc, std::uint16_t totalWidth,
                         std::uint16_t totalHeight, std::uint16_t srcX, std::uint16_t srcY,
                         std::uint16_t srcWidth, std::uint16_t srcHeight, std::int16_t dstX,
                         std::int16_t dstY, std::uint8_t depth, std::uint8_t format, std::uint8_t sendEvent,
                         std::uint32_t shmseg, std::uint32_t offset) {
    static const auto next = Next<ShmPutImage>("xcb_shm_put_image", "libxcb-shm.so.0");
    Note("frame", drawable);
    return next(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth,
                format, sendEvent, shmseg, offset);
}

using MapWindow = Cookie (*)(void*, std::uint32_t);
Cookie xcb_map_window(void* c, std::uint32_t window) {
    static const auto next = Next<MapWindow>("xcb_map_window", "libxcb.so.1");
    Note("map", window);
    return next(c, window);
}
Cookie xcb_map_window_checked(void* c, std::uint32_t window) {
    static const auto next = Next<MapWindow>("xcb_map_window_checked", "libxcb.so.1");
    Note("map", window);
    return next(c, window);
}

using EventReader = GenericEvent* (*)(void*);
GenericEvent* xcb_poll_for_event(void* c) {
    static const auto next = Next<EventReader>("xcb_poll_for_event", "libxcb.so.1");
    return NoteEvent(next(c));
}
GenericEvent* xcb_wait_for_event(void* c) {
    static const auto next = Next<EventReader>("xcb_wait_for_event", "libxcb.so.1");
    return NoteEvent(next(c));
}
GenericEvent* xcb_poll_for_queued_event(void* c) {
    static const auto next = Next<EventReader>("xcb_poll_for_queued_event", "libxcb.so.1");
    return NoteEvent(next(c));
}

}  // extern "C"
