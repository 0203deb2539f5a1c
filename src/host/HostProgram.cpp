#include "host/HostProgram.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "common/Error.h"
#include "common/Utf.h"
#include "host/BrowserMessage.h"
#include "host/MessageFrames.h"
#include "host/WindowLink.h"
#include "host/WindowStarter.h"
#include "platform/FileLock.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/UserSocketFolder.h"

#ifndef FOTOMANTA_VERSION
#define FOTOMANTA_VERSION "unknown"
#endif

namespace fotomanta {
namespace {

// How long a window just started may take to listen: a cold start on a slow disk takes a
// second or two.
constexpr std::chrono::milliseconds kStartPatience(15000);
// How long a host waits for another host that is starting a window: that host's own patience
// and a little more, so that its window is found, or its lock let go, before this one gives up.
constexpr std::chrono::milliseconds kLockPatience = kStartPatience + std::chrono::seconds(1);
constexpr std::chrono::milliseconds kStartPoll(20);
constexpr std::size_t kReadPiece = std::size_t{64} << 10;

// True for the arguments a browser gives: Chromium's "chrome-extension://ID/", or Firefox's
// manifest path and extension id.
bool StartedByBrowser(int argc, char** argv) {
    if (argc < 2)
        return false;
    const std::string_view first = argv[1];
    return first.starts_with("chrome-extension://") || (argc >= 3 && first.starts_with("/"));
}

// The messages of a window's answers that end a page.
bool Final(std::string_view type) {
    return type == "done" || type == "cancelled" || type == "error";
}

class Host {
public:
    // Runs until stdin ends; the browser's port is gone then, and nothing waits on the window.
    void Run() {
        std::array<char, kReadPiece> piece{};
        for (;;) {
            std::array<pollfd, 2> watched{{{0, POLLIN, 0}, {m_window.Descriptor(), POLLIN, 0}}};
            const nfds_t count = m_window.IsOpen() ? 2 : 1;
            if (RetryOnInterrupt([&] { return ::poll(watched.data(), count, -1); }) < 0)
                return;
            if (watched[0].revents != 0) {
                const ssize_t got = RetryOnInterrupt([&] { return ::read(0, piece.data(), piece.size()); });
                if (got <= 0)
                    return;
                m_fromBrowser.Add(
                    {reinterpret_cast<const std::uint8_t*>(piece.data()), static_cast<std::size_t>(got)});
                while (std::optional<Frame> frame = m_fromBrowser.Next()) {
                    if (!TakeFromBrowser(*frame))
                        return;
                }
            }
            if (count == 2 && watched[1].revents != 0)
                TakeFromWindow(piece.data(), piece.size());
        }
    }

private:
    // False once stdout is gone, or the port closed while the window was starting.
    bool TakeFromBrowser(const Frame& frame) {
        if (frame.tooLong)
            return ToBrowser(
                ErrorMessage(std::nullopt, u"The page is larger than the 64 MiB Fotomanta takes."));
        const MessageReading reading = ReadBrowserMessage(frame.bytes);
        if (!reading.message)
            return ToBrowser(ErrorMessage(reading.id, reading.problem));
        if (reading.message->type == BrowserMessage::Type::Hello)
            return ToBrowser(HelloMessage(FOTOMANTA_VERSION));
        const std::string& id = reading.message->id;
        try {
            if (!m_window.IsOpen() && !ReachWindow())
                return false;
        } catch (const Error& error) {
            return ToBrowser(ErrorMessage(id, error.Message()));
        }
        // The bytes go on as they came: they were checked whole, and a page of 64 MiB is not
        // written out a second time.
        if (!m_window.Send(FrameMessage(frame.bytes, FrameOrder::Little)))
            return ToBrowser(
                ErrorMessage(id, u"The Fotomanta gallery window closed before it took the page."));
        m_open.insert(id);
        return true;
    }

    // Connects to the window, starting one when none listens. False when stdin ended meanwhile;
    // raises Error in words when no window can be had.
    bool ReachWindow() {
        const std::string path = Utf16ToUtf8(GallerySocketPath());
        if (m_window.Connect(path))
            return true;
        // Only the host that holds the lock starts a window, and holds it until the window
        // listens: a host clicked meanwhile waits here and then finds that window.
        const std::string lockPath = Utf16ToUtf8(GalleryStartLockPath());
        const auto lockEnd = std::chrono::steady_clock::now() + kLockPatience;
        std::optional<FileLock> lock;
        while (!(lock = FileLock::TryTake(lockPath))) {
            if (m_window.Connect(path))
                return true;
            if (std::chrono::steady_clock::now() >= lockEnd)
                throw Error(
                    u"Another fotomanta-host started the Fotomanta gallery window, and it did not "
                    u"answer within 15 seconds.");
            if (PortClosedWithin(kStartPoll))
                return false;
        }
        // The host that held the lock before may have started the window just now.
        if (m_window.Connect(path))
            return true;
        const std::string program = GalleryProgram();
        if (program.empty())
            throw Error(
                u"The Fotomanta gallery window (fotomanta-gallery) is not installed beside fotomanta-host "
                u"nor on PATH.");
        std::fprintf(stderr, "fotomanta-host: starting %s\n", program.c_str());
        StartDetached(program);
        const auto end = std::chrono::steady_clock::now() + kStartPatience;
        while (!m_window.Connect(path)) {
            if (std::chrono::steady_clock::now() >= end)
                throw Error(
                    u"The Fotomanta gallery window was started but did not answer within 15 seconds.");
            // Between the tries the port is watched: a port closed ends the host, window or not.
            if (PortClosedWithin(kStartPoll))
                return false;
        }
        return true;
    }

    // Waits up to `patience` for the browser's port to close; true when it has.
    static bool PortClosedWithin(std::chrono::milliseconds patience) {
        pollfd in{0, POLLHUP, 0};
        return RetryOnInterrupt([&] { return ::poll(&in, 1, static_cast<int>(patience.count())); }) > 0 &&
               (in.revents & (POLLHUP | POLLERR)) != 0;
    }

    void TakeFromWindow(char* room, std::size_t size) {
        const std::size_t got = m_window.Receive(room, size);
        if (got == 0) {
            // The window closed: the pages it had not finished are told, and the next page starts
            // a new one.
            for (const std::string& id : m_open)
                ToBrowser(
                    ErrorMessage(id, u"The Fotomanta gallery window was closed before the page was done."));
            m_open.clear();
            m_fromWindow = FrameReader(FrameOrder::Little, kWindowFrameLimit);
            return;
        }
        m_fromWindow.Add({reinterpret_cast<const std::uint8_t*>(room), got});
        while (std::optional<Frame> frame = m_fromWindow.Next()) {
            const std::optional<ReplyHead> head = frame->tooLong ? std::nullopt : ReadReplyHead(frame->bytes);
            if (!head || frame->bytes.size() > kToBrowserLimit) {
                std::fprintf(stderr,
                             "fotomanta-host: the window sent a message that is not one (%zu bytes)\n",
                             frame->length);
                continue;
            }
            if (head->id && Final(head->type))
                m_open.erase(*head->id);
            ToBrowser(frame->bytes);
        }
    }

    // Writes one message to the browser; false when stdout is gone.
    bool ToBrowser(std::string_view message) {
        const std::string framed = FrameMessage(message, FrameOrder::Native);
        std::string_view rest = framed;
        while (!rest.empty()) {
            const ssize_t written = RetryOnInterrupt([&] { return ::write(1, rest.data(), rest.size()); });
            if (written <= 0)
                return false;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    FrameReader m_fromBrowser{FrameOrder::Native, kFromBrowserLimit};
    FrameReader m_fromWindow{FrameOrder::Little, kWindowFrameLimit};
    WindowLink m_window;
    // The pages given to the window whose end has not come.
    std::set<std::string> m_open;
};

}  // namespace

int RunHost(int argc, char** argv) {
    if (!StartedByBrowser(argc, argv)) {
        std::fprintf(
            stderr,
            "fotomanta-host is started by the browser's Fotomanta extension, not by hand.\n"
            "Install the browsers' host manifests with: fotomanta-gallery --install-browser-hosts\n");
        return 2;
    }
    // A window gone mid-write is told by the write's result, not by a signal that ends the host.
    std::signal(SIGPIPE, SIG_IGN);
    Host().Run();
    return 0;
}

}  // namespace fotomanta
