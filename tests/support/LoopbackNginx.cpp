#include "support/LoopbackNginx.h"

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "support/FolderFiles.h"

namespace fotomanta::test {
namespace {

// Fields of the log line, in order; the quoted ones may hold spaces.
constexpr const char* kLogFormat =
    "'$server_port $connection $ssl_session_reused $status \"$request\" \"$http_user_agent\" "
    "\"$ssl_server_name\" $host $remote_addr $server_protocol \"$http_cookie\"'";

std::uint16_t PortOrFree(std::uint16_t port) {
    return port != 0 ? port : FreeLoopbackPort();
}

// The next field of a log line: up to a space, or between double quotes (nginx writes a quote
// inside a value as \x22, so the next quote ends it).
std::string NextField(std::istream& line) {
    line >> std::ws;
    if (line.peek() != '"') {
        std::string field;
        line >> field;
        return field;
    }
    line.get();
    std::string field;
    std::getline(line, field, '"');
    return field;
}

NginxLogEntry ParseLogLine(const std::string& text) {
    std::istringstream line(text);
    NginxLogEntry entry;
    entry.port = static_cast<std::uint16_t>(std::stoul(NextField(line)));
    entry.connection = std::stoull(NextField(line));
    const std::string reused = NextField(line);
    entry.tls = reused != "-";
    entry.sessionReused = reused == "r";
    entry.status = std::stoi(NextField(line));
    entry.request = NextField(line);
    entry.userAgent = NextField(line);
    // nginx writes an empty value as "-".
    entry.serverName = NextField(line);
    if (entry.serverName == "-")
        entry.serverName.clear();
    entry.host = NextField(line);
    entry.client = NextField(line);
    entry.protocol = NextField(line);
    entry.cookie = NextField(line);
    if (entry.cookie == "-")
        entry.cookie.clear();
    return entry;
}

}  // namespace

LoopbackNginx::LoopbackNginx(const std::string& serverDirectives)
    : LoopbackNginx(NginxSetup{serverDirectives, {}, 0}) {}

LoopbackNginx::LoopbackNginx(const NginxSetup& setup) : m_port(PortOrFree(setup.port)) {
    const std::string prefix = m_dir.Path().string();
    std::filesystem::create_directories(Root());
    std::filesystem::create_directories(m_dir.Path() / "temp");
    const std::string common = "    root " + Root().string() + ";\n" + setup.serverDirectives;
    // Every path nginx would otherwise take from its build goes into the temporary folder, so it
    // needs nothing of the machine's own configuration and runs beside any installed nginx.
    std::ofstream config(m_dir.Path() / "nginx.conf");
    config << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << prefix << "/nginx.pid;\n"
           << "error_log " << prefix << "/error.log;\nevents { worker_connections 32; }\n"
           << "http {\n  log_format fotomanta " << kLogFormat << ";\n"
           << "  access_log " << prefix << "/access.log fotomanta;\n"
           << "  client_body_temp_path " << prefix << "/temp/body;\n"
           << "  proxy_temp_path " << prefix << "/temp/proxy;\n"
           << "  fastcgi_temp_path " << prefix << "/temp/fastcgi;\n"
           << "  uwsgi_temp_path " << prefix << "/temp/uwsgi;\n"
           << "  scgi_temp_path " << prefix << "/temp/scgi;\n"
           << "  server {\n    listen 127.0.0.1:" << m_port << ";\n"
           << common << "  }\n";
    for (const NginxTlsListener& listener : setup.tls) {
        const std::uint16_t port = PortOrFree(listener.port);
        m_tlsPorts.push_back(port);
        const char* const options = listener.http2 ? " ssl http2;\n" : " ssl;\n";
        config << "  server {\n    listen 127.0.0.1:" << port << options;
        if (listener.alsoIpv6)
            config << "    listen [::1]:" << port << options;
        if (!listener.serverName.empty())
            config << "    server_name " << listener.serverName << ";\n";
        config << "    ssl_certificate " << listener.certificate.string() << ";\n"
               << "    ssl_certificate_key " << listener.key.string() << ";\n"
               << common << "  }\n";
    }
    config << "}\n";
    config.close();
    m_server = std::make_unique<ChildServer>(
        std::vector<std::string>{kProgram, "-p", prefix, "-e", prefix + "/error.log", "-c",
                                 prefix + "/nginx.conf"},
        m_port);
}

std::string LoopbackNginx::HttpsUrl(const std::string& path, std::size_t index) const {
    return "https://127.0.0.1:" + std::to_string(TlsPort(index)) + path;
}

std::string LoopbackNginx::HttpUrl(const std::string& path) const {
    return "http://" + HostAndPort() + path;
}

std::string LoopbackNginx::ErrorLog() const {
    return ReadFile(m_dir.Path() / "error.log");
}

std::vector<NginxLogEntry> LoopbackNginx::Log(std::size_t atLeast) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::vector<NginxLogEntry> entries;
        std::istringstream lines(ReadFile(m_dir.Path() / "access.log"));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty())
                entries.push_back(ParseLogLine(line));
        }
        if (entries.size() >= atLeast || std::chrono::steady_clock::now() >= deadline)
            return entries;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int ConnectionsIn(const std::vector<NginxLogEntry>& log) {
    std::set<std::uint64_t> connections;
    for (const auto& entry : log)
        connections.insert(entry.connection);
    return static_cast<int>(connections.size());
}

int FullHandshakesIn(const std::vector<NginxLogEntry>& log) {
    std::set<std::uint64_t> full;
    for (const auto& entry : log) {
        if (entry.tls && !entry.sessionReused)
            full.insert(entry.connection);
    }
    return static_cast<int>(full.size());
}

}  // namespace fotomanta::test
