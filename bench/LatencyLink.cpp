// A link with latency between two network namespaces, for bench/latency-bench.py:
//   latency_link [--delay-us N] [--time-limit S] [--tun PATH] NETNS_A TAP_A NETNS_B TAP_B
// makes the tap device TAP_A in the network namespace NETNS_A (a path such as /proc/PID/ns/net)
// and TAP_B in NETNS_B, prints "ready", and from then on writes every frame read from one tap to
// the other N microseconds later: one first-in first-out queue per direction, no frame dropped,
// no bandwidth limit. Lines on its standard input steer it: "delay N" sets the delay of the
// frames read from then on, "stats" prints what it forwarded so far; each is answered with one
// line. The taps carry virtio-net headers with segmentation offloads on, so a
// burst of TCP segments crosses as one frame and the link costs few system calls per byte; the
// segments on the wire are still of the taps' MTU. It stops on SIGTERM or SIGINT, when its
// parent ends or its standard input does, or after S seconds.
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace {

// Exit statuses the script tells apart: a machine that lets no tap or namespace be made is
// skipped, anything else is a failure.
constexpr int kUsage = 2;
constexpr int kNotAllowed = 3;
constexpr int kFailed = 1;

// A frame is at most a 64 KiB segmentation burst with its virtio-net header and link header.
constexpr std::size_t kFrameMax = 65536 + 256;
// Frames read from one tap in one turn, so that the other direction and the due frames get
// their turn during a burst.
constexpr int kReadsPerTurn = 64;
// The most bytes held in one direction; TCP's windows keep far below it (30 ms at 10 Gbit/s is
// 37.5 MB), so reaching it means something else is wrong, and the link stops rather than drop.
constexpr std::size_t kQueueMax = std::size_t{512} << 20;

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

using Nanos = long long;

Nanos Now() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<Nanos>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

[[noreturn]] void Fail(int status, const std::string& what) {
    std::fprintf(stderr, "latency_link: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(status);
}

// Makes tap `name` in the network namespace at `netnsPath`, non-blocking; the descriptor stays
// in that namespace whatever namespace the process moves to afterwards.
int OpenTap(const char* netnsPath, const char* name, const char* tunPath) {
    const int ns = ::open(netnsPath, O_RDONLY | O_CLOEXEC);
    if (ns < 0)
        Fail(kFailed, std::string("cannot open ") + netnsPath);
    if (::setns(ns, CLONE_NEWNET) != 0)
        Fail(errno == EPERM ? kNotAllowed : kFailed, std::string("cannot enter ") + netnsPath);
    ::close(ns);
    const int tap = ::open(tunPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (tap < 0)
        Fail(errno == EACCES || errno == EPERM || errno == ENOENT ? kNotAllowed : kFailed,
             std::string("cannot open ") + tunPath);
    ifreq request{};
    request.ifr_flags = IFF_TAP | IFF_NO_PI | IFF_VNET_HDR;
    std::snprintf(request.ifr_name, IFNAMSIZ, "%s", name);
    if (::ioctl(tap, TUNSETIFF, &request) != 0)
        Fail(errno == EPERM ? kNotAllowed : kFailed, std::string("cannot make tap ") + name);
    // The kernel hands over segmentation bursts with their checksums left to the receiver; the
    // other tap takes them as they are, as a virtual machine's network card does.
    const unsigned offloads = TUN_F_CSUM | TUN_F_TSO4 | TUN_F_TSO6;
    if (::ioctl(tap, TUNSETOFFLOAD, offloads) != 0)
        Fail(kFailed, std::string("cannot set the offloads of ") + name);
    return tap;
}

struct Frame {
    Nanos due = 0;
    std::vector<unsigned char> bytes;
};

// One direction: frames read from `from`, written to `to` when due.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Frame> queue;
    std::size_t queued = 0;
    std::size_t mostQueued = 0;
    unsigned long long frames = 0;
    unsigned long long bytes = 0;
    bool writeBlocked = false;

    // Reads what the tap has, up to a turn's worth; false on a failure.
    bool Read(Nanos delay, std::vector<unsigned char>& buffer) {
        for (int i = 0; i < kReadsPerTurn; ++i) {
            const ssize_t n = ::read(from, buffer.data(), buffer.size());
            if (n < 0)
                return errno == EAGAIN || errno == EINTR;
            if (n == 0)
                return false;
            queue.push_back({Now() + delay, {buffer.begin(), buffer.begin() + n}});
            queued += static_cast<std::size_t>(n);
            mostQueued = queued > mostQueued ? queued : mostQueued;
            if (queued > kQueueMax) {
                std::fprintf(stderr, "latency_link: more than %zu bytes held in one direction\n", kQueueMax);
                std::exit(kFailed);
            }
        }
        return true;
    }

    // Writes the frames that are due; false on a failure.
    bool Flush(Nanos now) {
        writeBlocked = false;
        while (!queue.empty() && queue.front().due <= now) {
            const std::vector<unsigned char>& frame = queue.front().bytes;
            const ssize_t n = ::write(to, frame.data(), frame.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                writeBlocked = true;
                return true;
            }
            // A tap takes a frame whole or not at all.
            if (n != static_cast<ssize_t>(frame.size()))
                return false;
            ++frames;
            bytes += frame.size();
            queued -= frame.size();
            queue.pop_front();
        }
        return true;
    }
};

// One line of what was forwarded, "name value …", and the link's own CPU time.
void Report(const Direction& ab, const Direction& ba) {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf(
        "a_to_b_frames %llu a_to_b_bytes %llu b_to_a_frames %llu b_to_a_bytes %llu "
        "most_queued_bytes %zu cpu_seconds %.3f\n",
        ab.frames, ab.bytes, ba.frames, ba.bytes,
        ab.mostQueued > ba.mostQueued ? ab.mostQueued : ba.mostQueued, cpu);
    std::fflush(stdout);
}

// Reads what the standard input has and carries out its whole lines; false at its end.
bool Steer(std::string& pending, Nanos& delay, const Direction& ab, const Direction& ba) {
    char chunk[256];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0)
        return errno == EINTR || errno == EAGAIN;
    if (n == 0)
        return false;
    pending.append(chunk, static_cast<std::size_t>(n));
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        const std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (line.rfind("delay ", 0) == 0) {
            delay = std::atoll(line.c_str() + 6) * 1000;
            std::printf("ok\n");
            std::fflush(stdout);
        } else if (line == "stats") {
            Report(ab, ba);
        } else {
            std::printf("unknown %s\n", line.c_str());
            std::fflush(stdout);
        }
    }
    return pending.size() < 4096;
}

}  // namespace

int main(int argc, char** argv) {
    long long delayUs = 0;
    long long timeLimit = 3600;
    const char* tunPath = "/dev/net/tun";
    int arg = 1;
    for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
        const std::string option = argv[arg];
        if (option == "--delay-us")
            delayUs = std::atoll(argv[arg + 1]);
        else if (option == "--time-limit")
            timeLimit = std::atoll(argv[arg + 1]);
        else if (option == "--tun")
            tunPath = argv[arg + 1];
        else
            break;
    }
    if (argc - arg != 4 || delayUs < 0 || timeLimit <= 0) {
        std::fprintf(stderr,
                     "usage: latency_link [--delay-us N] [--time-limit S] [--tun PATH] "
                     "NETNS_A TAP_A NETNS_B TAP_B\n");
        return kUsage;
    }
    // The link lives no longer than the benchmark that made it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1)
        return kFailed;
    struct sigaction action {};
    action.sa_handler = Stop;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // Wake-ups as close to each frame's time as the kernel gives.
    ::prctl(PR_SET_TIMERSLACK, 1UL);

    Direction ab, ba;
    ab.from = ba.to = OpenTap(argv[arg], argv[arg + 1], tunPath);
    ab.to = ba.from = OpenTap(argv[arg + 2], argv[arg + 3], tunPath);
    std::printf("ready\n");
    std::fflush(stdout);

    Nanos delay = delayUs * 1000;
    std::string pending;
    const Nanos end = Now() + timeLimit * 1'000'000'000;
    std::vector<unsigned char> buffer(kFrameMax);
    int status = 0;
    while (g_stop == 0) {
        const Nanos now = Now();
        if (now >= end) {
            std::fprintf(stderr, "latency_link: stopped after its time limit of %lld s\n", timeLimit);
            status = kFailed;
            break;
        }
        if (!ab.Flush(now) || !ba.Flush(now))
            Fail(kFailed, "cannot write a frame");
        // Sleep until a tap has a frame, a tap takes one again, or the next frame is due.
        Nanos wait = end - now;
        for (const Direction* d : {&ab, &ba})
            if (!d->queue.empty() && !d->writeBlocked && d->queue.front().due - now < wait)
                wait = d->queue.front().due - now;
        pollfd fds[3] = {{ab.from, POLLIN, 0}, {ba.from, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (ab.writeBlocked)
            fds[1].events |= POLLOUT;
        if (ba.writeBlocked)
            fds[0].events |= POLLOUT;
        const timespec timeout{static_cast<time_t>(wait / 1'000'000'000),
                               static_cast<long>(wait % 1'000'000'000)};
        if (::ppoll(fds, 3, &timeout, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            Fail(kFailed, "poll");
        }
        if ((fds[0].revents & POLLIN) != 0 && !ab.Read(delay, buffer))
            Fail(kFailed, "cannot read a frame");
        if ((fds[1].revents & POLLIN) != 0 && !ba.Read(delay, buffer))
            Fail(kFailed, "cannot read a frame");
        if ((fds[2].revents & (POLLIN | POLLHUP)) != 0 && !Steer(pending, delay, ab, ba))
            break;
    }
    Report(ab, ba);
    return status;
}
