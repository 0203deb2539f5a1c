#include "ShopSteps.h"

#include <chrono>
#include <cstdint>
#include <thread>

namespace fotomanta::test {

std::string PictureBytes(int n, std::size_t size) {
    std::string bytes(size, '\0');
    // A linear congruential sequence seeded by n: cheap, fixed, and no two pictures alike.
    std::uint32_t state = 2'654'435'761u * static_cast<std::uint32_t>(n) + 1u;
    for (char& byte : bytes) {
        state = state * 1'664'525u + 1'013'904'223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string LengthHead(std::uint64_t declared) {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: " + std::to_string(declared) +
           "\r\n\r\n";
}

std::string ChunkedHead() {
    return "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: chunked\r\n\r\n";
}

std::string ChunkedBody(const std::string& body, std::size_t chunk) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string encoded;
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        const std::string piece = body.substr(at, chunk);
        std::string size;
        for (std::size_t n = piece.size(); n != 0; n /= 16)
            size.insert(size.begin(), kHex[n % 16]);
        encoded += size + "\r\n" + piece + "\r\n";
    }
    return encoded + "0\r\n\r\n";
}

Step Send(std::string bytes) {
    return [bytes = std::move(bytes)](ScriptedConnection& connection) { connection.Send(bytes); };
}

Step SendThenClose(std::string bytes) {
    return [bytes = std::move(bytes)](ScriptedConnection& connection) {
        connection.Send(bytes);
        connection.Close();
    };
}

Step SendThenReset(std::string bytes) {
    return [bytes = std::move(bytes)](ScriptedConnection& connection) {
        connection.Send(bytes);
        connection.Reset();
    };
}

Step SendInPauses(std::string bytes, std::size_t piece) {
    return [bytes = std::move(bytes), piece](ScriptedConnection& connection) {
        int pause = 0;
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            if (at != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1 + pause++ % 5));
            if (!connection.Send(std::string_view(bytes).substr(at, piece)))
                return;
        }
    };
}

Step Before(std::function<void()> action, Step step) {
    return [action = std::move(action), step = std::move(step)](ScriptedConnection& connection) {
        action();
        step(connection);
    };
}

}  // namespace fotomanta::test
