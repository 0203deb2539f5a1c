/*
 * Runs a scripted server whose script can be swapped while it listens, and builds the HTTP answers
 * and item page that tests feed it. Answer and Perform store a script under the mutex; each
 * accepted connection takes a copy of whichever is set at that moment.
 */
#include "support/RunSite.h"

namespace fotomanta::test {

RunSite::RunSite()
    : m_server([this](ScriptedConnection& connection) {
          // Copied under the lock but run outside it, so a long script does not block Answer or
          // Perform. Copies share one reply counter, so replies stay in order across connections.
          ScriptedServer::Script script;
          {
              std::lock_guard lock(m_mutex);
              script = m_script;
          }
          // Before the first Answer or Perform the script is empty, and the connection closes at
          // once.
          if (script)
              script(connection);
      }) {}

void RunSite::Answer(std::vector<Reply> replies) {
    std::lock_guard lock(m_mutex);
    m_script = ScriptedServer::Replies(std::move(replies));
}

void RunSite::Perform(std::vector<ScriptedServer::Step> steps) {
    std::lock_guard lock(m_mutex);
    m_script = ScriptedServer::Steps(std::move(steps));
}

std::string RunSite::Picture(std::string_view path) const {
    return "http://img@127.0.0.1:" + std::to_string(m_server.Port()) + std::string(path);
}

std::vector<std::string> RunSite::PictureLinks(int count) const {
    std::vector<std::string> links;
    for (int n = 1; n <= count; ++n) {
        // Appended piece by piece: GCC 12 takes "/" + a temporary string for an overlapping copy.
        std::string path = "/";
        path.append(std::to_string(n)).append(".jpg");
        links.push_back(Picture(path));
    }
    return links;
}

std::string RunSite::ItemPage() const {
    return m_server.Url("/item.taobao.htm?id=1");
}

std::string ItemPageWith(const std::vector<std::string>& links, std::string_view decoy) {
    std::string page = "<html><body><img src=\"" + std::string(decoy) + "\">\n<ul class=\"tb-pic tb-s40\">\n";
    for (const std::string& link : links)
        page += "<li><img src=\"" + link + "\"></li>\n";
    page += "</ul><div class=\"tb-share-opt\"><img src=\"" + std::string(decoy) + "\"></div></body></html>\n";
    return page;
}

Reply Ok(std::string_view body, std::string_view type) {
    return {"HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body)};
}

Reply NoBody() {
    return {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"};
}

Reply Redirect(std::string_view location) {
    return {"HTTP/1.1 302 Found\r\nLocation: " + std::string(location) + "\r\nContent-Length: 0\r\n\r\n"};
}

Reply NotFound() {
    return {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
}

Reply Closing(Reply reply) {
    // Goes in right after the status line, so the reply must contain a CRLF: in NotFound() it is
    // at 22, and the header is inserted at 24.
    reply.bytes.insert(reply.bytes.find("\r\n") + 2, "Connection: close\r\n");
    reply.then = Reply::Then::Close;
    return reply;
}

}  // namespace fotomanta::test
