#include "support/LoopbackNginx.h"

#include <fstream>
#include <vector>

#include "support/FolderFiles.h"

namespace fotomanta::test {

LoopbackNginx::LoopbackNginx(const std::string& serverDirectives) : m_port(FreeLoopbackPort()) {
    const std::string prefix = m_dir.Path().string();
    std::filesystem::create_directories(Root());
    std::filesystem::create_directories(m_dir.Path() / "temp");
    // Every path nginx would otherwise take from its build goes into the temporary folder, so it
    // needs nothing of the machine's own configuration and runs beside any installed nginx.
    std::ofstream(m_dir.Path() / "nginx.conf")
        << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << prefix << "/nginx.pid;\n"
        << "error_log " << prefix << "/error.log;\nevents { worker_connections 32; }\n"
        << "http {\n  access_log off;\n"
        << "  client_body_temp_path " << prefix << "/temp/body;\n"
        << "  proxy_temp_path " << prefix << "/temp/proxy;\n"
        << "  fastcgi_temp_path " << prefix << "/temp/fastcgi;\n"
        << "  uwsgi_temp_path " << prefix << "/temp/uwsgi;\n"
        << "  scgi_temp_path " << prefix << "/temp/scgi;\n"
        << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << Root().string() << ";\n"
        << serverDirectives << "  }\n}\n";
    m_server = std::make_unique<ChildServer>(
        std::vector<std::string>{kProgram, "-p", prefix, "-e", prefix + "/error.log", "-c",
                                 prefix + "/nginx.conf"},
        m_port);
}

std::string LoopbackNginx::ErrorLog() const {
    return ReadFile(m_dir.Path() / "error.log");
}

}  // namespace fotomanta::test
