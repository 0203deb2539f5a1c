#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "support/ScriptedServer.h"

namespace fotomanta::test {

// A scripted shop on 127.0.0.1 whose answers are chosen after its port is known, so that the
// item page can name picture addresses on the same server.
class RunSite {
public:
    RunSite();

    // Answers the next requests, in order, with `replies`.
    void Answer(std::vector<Reply> replies);
    // Meets the next requests, in order, with `steps`.
    void Perform(std::vector<ScriptedServer::Step> steps);
    // How many connections the site accepted so far.
    int Connections() const { return m_server.Connections(); }
    // "http://img@127.0.0.1:PORT" + path: a picture address of this site.
    std::string Picture(std::string_view path) const;
    // The picture addresses /1.jpg, /2.jpg, ... /`count`.jpg of this site.
    std::vector<std::string> PictureLinks(int count) const;
    // The address of the item page; it names the shop, so the shop's end marker applies.
    std::string ItemPage() const;
    // Requests so far.
    std::vector<RecordedRequest> Requests() const { return m_server.Requests(); }

private:
    std::mutex m_mutex;
    ScriptedServer::Script m_script;
    ScriptedServer m_server;
};

// An item page whose picture section lists `links`, with a link before and after it that must
// not be found.
std::string ItemPageWith(const std::vector<std::string>& links, std::string_view decoy);
// A 200 answer carrying `body`.
Reply Ok(std::string_view body, std::string_view type = "image/jpeg");
// A 200 answer that declares a body of length 0.
Reply NoBody();
// A 302 answer to `location`, without a body.
Reply Redirect(std::string_view location);
// A 404 answer.
Reply NotFound();
// `reply` announcing "Connection: close" and closing the connection after it.
Reply Closing(Reply reply);

}  // namespace fotomanta::test
