#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "support/ChildServer.h"
#include "support/Http2FaultTest.h"
#include "support/TempDir.h"
#include "support/TestAuthority.h"

namespace fotomanta::test {

// A suite of fotomanta-cli --gallery tests against the scripted HTTP/2 server of the tests, which
// serves the files of a folder and breaks as each run asks; its certificate, of the suite's
// authority, names the shop's host, which --resolve dials on 127.0.0.1.
class Http2FaultServerTest : public Http2FaultTest {
protected:
    // Starts the server anew, breaking as `fault` says, with its logs emptied.
    void Serve(const std::string& fault) {
        for (const auto& entry : std::filesystem::directory_iterator(Served())) {
            if (entry.path().extension() == ".log")
                std::filesystem::remove(entry.path());
        }
        m_server.reset();
        m_port = FreeLoopbackPort();
        const auto identity = Authority().Server(TestAuthority::Certificate::ShopHost);
        m_server = std::make_unique<ChildServer>(
            std::vector<std::string>{kPython, FOTOMANTA_HTTP2_FAULT_SERVER, std::to_string(m_port),
                                     identity.certificate.string(), identity.key.string(), Served().string(),
                                     fault},
            m_port);
        ASSERT_TRUE(m_server->Ready()) << "the HTTP/2 server did not start";
    }
    // The folder the server serves and writes its logs in.
    const std::filesystem::path& Served() const { return m_served.Path(); }
    // "shop.fotomanta.test:PORT" of the server.
    std::string Host() const { return std::string(TestAuthority::kShopHost) + ":" + std::to_string(m_port); }
    // "https://shop.fotomanta.test:PORT" + path.
    std::string Address(const std::string& path) const { return "https://" + Host() + path; }
    // Runs fotomanta-cli --gallery trusting the authority, the shop's host dialled on 127.0.0.1.
    ProgramResult Cli(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(),
                         {FOTOMANTA_CLI, "--gallery", "--cacert", Authority().AuthorityFile().string(),
                          "--resolve", Host() + ":127.0.0.1"});
        return RunProgram(arguments);
    }
    // The lines of the server's log `name`.
    std::vector<std::string> Log(const std::string& name) const { return LogLines(Served() / name); }

private:
    TempDir m_served;
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildServer> m_server;
};

}  // namespace fotomanta::test
