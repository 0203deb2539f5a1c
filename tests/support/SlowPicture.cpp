/*
 * Builds a step that announces a whole picture, sends its start, signals the latch and then
 * trickles out the rest.
 */
#include "support/SlowPicture.h"

#include <chrono>
#include <string_view>
#include <utility>

namespace fotomanta::test {

ScriptedServer::Step SlowPicture(std::string body, std::size_t sentFirst, std::shared_ptr<Latch> reached) {
    return [body = std::move(body), sentFirst, reached = std::move(reached)](ScriptedConnection& connection) {
        const std::string head =
            "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        connection.Send(head + body.substr(0, sentFirst));
        reached->Set();
        // sentFirst must not exceed the body's size, or substr throws.
        connection.SendInPieces(std::string_view(body).substr(sentFirst), 4096,
                                std::chrono::milliseconds(20));
    };
}

}  // namespace fotomanta::test
