/*
 * Serves a fixed table of files over HTTP, each connection answering request after request until
 * no request head comes, sending a file fails or a slow file has been served.
 */
#include "support/FileSite.h"

#include "support/SlowPicture.h"

namespace fotomanta::test {
namespace {

// The path of a request head "GET /path HTTP/1.1".
std::string PathOf(const std::string& head) {
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives the two characters "/a".
    const std::size_t start = head.find(' ');
    const std::size_t end = head.find(' ', start + 1);
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                  : head.substr(start + 1, end - start - 1);
}

}  // namespace

// m_stall is declared before m_server, so it already exists when the handler copies the pointer;
// that copy shares the latch that StallReached() returns.
FileSite::FileSite(std::map<std::string, std::string> files, std::set<std::string> slow)
    : m_server([files = std::move(files), slow = std::move(slow),
                stall = m_stall](ScriptedConnection& connection) {
          for (;;) {
              const std::string head = connection.ReadRequest();
              if (head.empty())
                  return;
              const std::string path = PathOf(head);
              const auto found = files.find(path);
              if (found == files.end()) {
                  connection.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
              } else if (slow.contains(path)) {
                  SlowPicture(found->second, 16, stall)(connection);
                  return;
              } else if (!connection.Send(
                             "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(found->second.size()) +
                             "\r\n\r\n" + found->second)) {
                  return;
              }
          }
      }) {}

}  // namespace fotomanta::test
