#include "platform/NameLookup.h"

#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "common/AsciiCase.h"
#include "platform/CancelSignal.h"
#include "platform/FileDescriptor.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SocketFailure.h"

namespace fotomanta {
namespace {

struct AddressInfoDeleter {
    void operator()(addrinfo* info) const noexcept { ::freeaddrinfo(info); }
};
using AddressInfo = std::unique_ptr<addrinfo, AddressInfoDeleter>;

// getaddrinfo's answer for `host` and `port` with `flags`, or its failure code.
int AskSystem(const std::string& host, std::uint16_t port, int flags, AddressInfo& found) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    const int result = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    found.reset(result == 0 ? list : nullptr);
    return result;
}

std::vector<SocketAddress> Copied(const addrinfo* list) {
    std::vector<SocketAddress> addresses;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        SocketAddress& address = addresses.emplace_back();
        address.family = entry->ai_family;
        address.protocol = entry->ai_protocol;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
    }
    return addresses;
}

// What a lookup on its own thread hands back: the worker fills it and then makes `done` readable;
// the waiter, if it is still there, takes it. Whoever lets go last frees it.
struct PendingLookup {
    FileDescriptor done{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};
    std::mutex mutex;
    std::vector<SocketAddress> addresses;
    std::exception_ptr failure;
};

void Finish(PendingLookup& pending, std::vector<SocketAddress> addresses, std::exception_ptr failure) {
    {
        const std::lock_guard<std::mutex> lock(pending.mutex);
        pending.addresses = std::move(addresses);
        pending.failure = std::move(failure);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(pending.done.Get(), &one, sizeof one);
}

std::vector<SocketAddress> LookUpWatched(const std::string& host, std::uint16_t port,
                                         const CancelSignal& cancel, const NameResolver& resolver) {
    cancel.ThrowIfRaised();
    auto pending = std::make_shared<PendingLookup>();
    try {
        if (pending->done.Get() < 0)
            throw std::system_error(errno, std::generic_category());
        std::thread([pending, resolver, host, port] {
            std::vector<SocketAddress> addresses;
            std::exception_ptr failure;
            try {
                addresses = resolver(host, port);
            } catch (...) {
                failure = std::current_exception();
            }
            Finish(*pending, std::move(addresses), std::move(failure));
        }).detach();
    } catch (const std::system_error&) {
        // No thread or descriptor to spare: a lookup that Cancel cannot end still beats a fetch
        // that fails for want of one.
        return resolver(host, port);
    }
    pollfd waits[2] = {{pending->done.Get(), POLLIN, 0}, {cancel.WaitDescriptor(), POLLIN, 0}};
    if (RetryOnInterrupt([&] { return ::poll(waits, 2, -1); }) < 0)
        ThrowSocketError(errno);
    // A raised signal wins over an answer that came at the same moment.
    cancel.ThrowIfRaised();
    // Taken out under the lock, so that what this thread reads is freed here too, whichever
    // thread lets go of the lookup last.
    std::exception_ptr failure;
    std::vector<SocketAddress> addresses;
    {
        const std::lock_guard<std::mutex> lock(pending->mutex);
        failure = std::exchange(pending->failure, nullptr);
        addresses = std::move(pending->addresses);
    }
    if (failure)
        std::rethrow_exception(failure);
    return addresses;
}

}  // namespace

std::vector<SocketAddress> SystemNameLookup(const std::string& host, std::uint16_t port) {
    AddressInfo found;
    const int result = AskSystem(host, port, 0, found);
    if (result == EAI_MEMORY)
        ThrowSocketError(ENOMEM);
    // Every other answer (no such name, no resolver configured or reachable, no address of a
    // usable family) means the same to the user: the name cannot be resolved.
    if (result != 0 || !found)
        ThrowHostNotFound();
    return Copied(found.get());
}

std::optional<std::vector<SocketAddress>> NumericHostAddresses(const std::string& host, std::uint16_t port) {
    AddressInfo found;
    if (host.empty() || AskSystem(host, port, AI_NUMERICHOST, found) != 0 || !found)
        return std::nullopt;
    return Copied(found.get());
}

std::vector<SocketAddress> LookUpHost(const std::string& host, std::uint16_t port, const CancelSignal* cancel,
                                      const NameResolver& resolver) {
    // An empty name would make the resolver answer with this machine's own address.
    if (host.empty())
        ThrowHostNotFound();
    // A numeric address asks no resolver, so it needs no thread to be cancellable.
    if (auto numeric = NumericHostAddresses(host, port))
        return std::move(*numeric);
    static const NameResolver kSystem = SystemNameLookup;
    const NameResolver& lookup = resolver ? resolver : kSystem;
    // localhost comes from the hosts file, never from a server (RFC 6761, section 6.3, keeps it
    // off DNS): a thread would only slow the most common name down.
    const bool local = EqualsIgnoringAsciiCase(host, "localhost");
    std::vector<SocketAddress> addresses =
        cancel == nullptr || local ? lookup(host, port) : LookUpWatched(host, port, *cancel, lookup);
    if (addresses.empty())
        ThrowHostNotFound();
    return addresses;
}

}  // namespace fotomanta
