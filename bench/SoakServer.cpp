// A shop on 127.0.0.1 for bench/soak-memory.sh: an item page that lists COUNT pictures and the
// pictures themselves (1 to 20 KB each), all on one kept connection. Prints the item page address,
// then serves until its standard input ends.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "support/ScriptedServer.h"

namespace {

using fotomanta::test::ScriptedConnection;
using fotomanta::test::ScriptedServer;

std::string Answer(const std::string& type, const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

// Picture n: 1 to 20 KB, sizes jumbled so that many are shorter than the one before.
std::string Picture(int n) {
    const std::size_t size = 1024 + static_cast<std::size_t>(n) * 7919 % (19 * 1024);
    std::string bytes(size, '\0');
    std::uint32_t state = static_cast<std::uint32_t>(n) * 2'654'435'761u + 1u;
    for (char& byte : bytes) {
        state = state * 1'664'525u + 1'013'904'223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string ItemPage(int count, std::uint16_t port) {
    const std::string host = "http://img@127.0.0.1:" + std::to_string(port);
    std::string page = "<html><body><ul class=\"tb-pic tb-s40\">\n";
    for (int n = 1; n <= count; ++n)
        page += "<li><img src=\"" + host + "/" + std::to_string(n) + ".jpg\"></li>\n";
    return page + "</ul><div class=\"tb-share-opt\"></div></body></html>\n";
}

// "GET /12.jpg HTTP/1.1 ..." -> "/12.jpg"
std::string TargetOf(const std::string& head) {
    const auto begin = head.find(' ') + 1;
    return head.substr(begin, head.find(' ', begin) - begin);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 200;
    std::uint16_t port = 0;
    ScriptedServer server([&port, count](ScriptedConnection& connection) {
        for (std::string head = connection.ReadRequest(); !head.empty(); head = connection.ReadRequest()) {
            const std::string target = TargetOf(head);
            if (target.rfind("/item", 0) == 0) {
                connection.Send(Answer("text/html; charset=utf-8", ItemPage(count, port)));
            } else {
                connection.Send(Answer("image/jpeg", Picture(std::atoi(target.c_str() + 1))));
            }
        }
    });
    port = server.Port();
    std::cout << server.Url("/item.taobao.htm?id=1") << std::endl;
    char ignored[256];
    while (::read(0, ignored, sizeof ignored) > 0) {
    }
    return 0;
}
