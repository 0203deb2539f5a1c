#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "support/RunSite.h"
#include "support/TempDir.h"

namespace fotomanta {
namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A port on 127.0.0.1 that was free a moment ago.
std::uint16_t FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool Accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// nginx on loopback, serving `m_root`, in the foreground as our child; stopped in teardown.
class NginxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access(kNginx, X_OK) != 0)
            GTEST_SKIP() << kNginx << " is not installed";
        m_port = FreePort();
        const auto root = m_dir.Path() / "root";
        std::filesystem::create_directories(root / "p");
        std::filesystem::create_directories(m_dir.Path() / "temp");
        const std::string prefix = m_dir.Path().string();
        std::ofstream(m_dir.Path() / "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << prefix << "/nginx.pid;\n"
            << "error_log " << prefix << "/error.log;\nevents { worker_connections 16; }\n"
            << "http {\n  access_log off;\n  charset utf-8;\n"
            << "  types { text/html htm; image/jpeg jpg; }\n"
            << "  client_body_temp_path " << prefix << "/temp/body;\n  proxy_temp_path " << prefix
            << "/temp/proxy;\n"
            << "  fastcgi_temp_path " << prefix << "/temp/fastcgi;\n  uwsgi_temp_path " << prefix
            << "/temp/uwsgi;\n"
            << "  scgi_temp_path " << prefix << "/temp/scgi;\n"
            << "  server {\n    listen 127.0.0.1:" << m_port << ";\n    root " << root.string()
            << ";\n  }\n}\n";
        m_nginx = std::make_unique<test::BackgroundProgram>(
            std::vector<std::string>{kNginx, "-p", prefix, "-c", prefix + "/nginx.conf"});
        ASSERT_TRUE(m_nginx->Started());
        for (int i = 0; i < 500 && !Accepts(m_port); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(Accepts(m_port)) << ReadFile(m_dir.Path() / "error.log");
    }

    std::filesystem::path Root() const { return m_dir.Path() / "root"; }
    std::string Base() const { return "127.0.0.1:" + std::to_string(m_port); }

    test::TempDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<test::BackgroundProgram> m_nginx;
};

TEST_F(NginxTest, DownloadsEveryPictureOfTheItemPage) {
    std::string pictures[3] = {std::string(70000, 'a') + "end", "short", std::string("\xff\xd8\0\xff", 4)};
    std::vector<std::string> links;
    for (int i = 0; i < 3; ++i) {
        std::ofstream(Root() / "p" / (std::to_string(i + 1) + ".jpg"), std::ios::binary) << pictures[i];
        links.push_back("http://img@" + Base() + "/p/" + std::to_string(i + 1) + ".jpg");
    }
    std::ofstream(Root() / "item.taobao.htm")
        << test::ItemPageWith(links, "http://img@" + Base() + "/p/none.jpg");

    test::TempDir save;
    const auto result =
        test::RunProgram({FOTOMANTA_CLI, "http://" + Base() + "/item.taobao.htm", save.Path().string()}, {});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string last = result.out.substr(0, result.out.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    const std::filesystem::path runFolder = last;
    EXPECT_EQ(runFolder.parent_path(), save.Path());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(ReadFile(runFolder / (std::to_string(i + 1) + ".jpg")), pictures[i]);
    }
}

TEST_F(NginxTest, MissingPictureEndsTheRunWithFilesBeforeIt) {
    std::ofstream(Root() / "p" / "1.jpg", std::ios::binary) << "first";
    const std::vector<std::string> links{"http://img@" + Base() + "/p/1.jpg",
                                         "http://img@" + Base() + "/p/2.jpg"};
    std::ofstream(Root() / "item.taobao.htm")
        << test::ItemPageWith(links, "http://img@" + Base() + "/p/none.jpg");

    test::TempDir save;
    const auto result =
        test::RunProgram({FOTOMANTA_CLI, "http://" + Base() + "/item.taobao.htm", save.Path().string()}, {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("404"), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
    std::vector<std::filesystem::path> folders(std::filesystem::directory_iterator(save.Path()), {});
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(ReadFile(folders[0] / "1.jpg"), "first");
    EXPECT_FALSE(std::filesystem::exists(folders[0] / "2.jpg"));
}

}  // namespace
}  // namespace fotomanta
