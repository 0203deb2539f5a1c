// Feeds arbitrary server bytes through nghttp2 into the HTTP/2 client's callbacks, as a hostile
// server could send them after our requests: settings, header blocks, data, resets, GOAWAY,
// window updates, and connections that end or fail anywhere.
#include <memory>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "common/Error.h"
#include "web/Http2Connection.h"
#include "web/InMemoryByteSource.h"

namespace {

// The server's side of the connection: its bytes from the fuzzer, ours dropped.
class FuzzedConnection : public fotomanta::Connection {
public:
    FuzzedConnection(std::string bytes, fotomanta::InMemoryByteSource::Ending ending, std::size_t piece)
        : m_source(std::move(bytes), ending, piece) {}

    void Send(std::span<const std::uint8_t>) override {}
    std::size_t Read(std::span<std::uint8_t> room) override { return m_source.Read(room); }
    bool WaitReadable(std::chrono::milliseconds timeout) override { return m_source.WaitReadable(timeout); }

private:
    fotomanta::InMemoryByteSource m_source;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the piece size, how the stream ends, and how many requests go out.
    const std::size_t piece = 1 + std::size_t{data[0] & 0x1Fu} * 131;
    const auto ending = (data[0] & 0x20) ? fotomanta::InMemoryByteSource::Ending::Reset
                                         : fotomanta::InMemoryByteSource::Ending::Close;
    const int requests = 1 + ((data[0] >> 6) & 0x3);
    auto connection = std::make_unique<FuzzedConnection>(
        std::string(reinterpret_cast<const char*>(data + 1), size - 1), ending, piece);
    // A small budget, so that the windows run out and open again within a fuzzer's input.
    fotomanta::Http2Connection http2(std::move(connection), 128 * 1024, 2, 2);
    int submitted = 0;
    std::set<std::int32_t> open;
    for (int round = 0; round < 64; ++round) {
        for (int room = http2.Room(); room > 0 && submitted < requests; --room) {
            http2.Submit(submitted, "https", "shop.example", "/p/" + std::to_string(submitted),
                         {{"user-agent", "fuzz"}});
            open.insert(submitted++);
        }
        if (http2.Open() == 0)
            break;
        for (const fotomanta::EndedStream& ended : http2.Wait()) {
            // Each request ends once, and only a request that went out.
            FUZZ_CHECK(open.erase(ended.tag) == 1);
            if (ended.failure.empty()) {
                FUZZ_CHECK(ended.head.statusCode >= 0);
                FUZZ_CHECK(!ended.sendAgain);
            } else {
                FUZZ_CHECK(ended.body.Size() == 0 || ended.sendAgain);
            }
        }
        FUZZ_CHECK(static_cast<int>(open.size()) == http2.Open());
    }
    return 0;
}
