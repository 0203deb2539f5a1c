#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "support/Latch.h"
#include "support/ScriptedServer.h"

namespace fotomanta::test {

// A shop on 127.0.0.1 that answers each GET by its path: a file of its table (200), else 404.
// A path among `slow` sends its head and a few bytes, sets StallReached(), then the rest in slow
// pieces, so that a test can stop the download midway.
class FileSite {
public:
    explicit FileSite(std::map<std::string, std::string> files, std::set<std::string> slow = {});

    // "http://127.0.0.1:PORT" + path.
    std::string Url(std::string_view path) const { return m_server.Url(path); }
    // Set once a slow file has begun.
    Latch& StallReached() { return *m_stall; }

private:
    std::shared_ptr<Latch> m_stall = std::make_shared<Latch>();
    ScriptedServer m_server;
};

}  // namespace fotomanta::test
