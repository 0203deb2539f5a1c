#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GalleryFixture.h"
#include "support/LoopbackNginx.h"
#include "support/TestAuthority.h"

namespace fotomanta::test {

// A gallery window against nginx with TLS on 127.0.0.1: one authority, made when the suite starts,
// signs nginx's certificate and is given to the window. Skipped where nginx is not installed; a
// test's SetUp calls this one first and returns when IsSkipped() or HasFatalFailure().
class GalleryNginxTest : public GalleryWindowTest {
protected:
    static void SetUpTestSuite() { s_authority = std::make_unique<TestAuthority>(); }
    static void TearDownTestSuite() { s_authority.reset(); }

    void SetUp() override {
        GalleryWindowTest::SetUp();
        if (!std::filesystem::exists(LoopbackNginx::kProgram))
            GTEST_SKIP() << LoopbackNginx::kProgram << " is not installed";
        NginxSetup setup;
        setup.serverDirectives = nginxDirectives;
        const auto identity = s_authority->Server(TestAuthority::Certificate::Valid);
        setup.tls.push_back({identity.certificate, identity.key, 0, {}, false, offerHttp2});
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        options.extraAuthorityFile = s_authority->AuthorityFile().string();
    }

    // Whether nginx offers HTTP/2 besides HTTP/1.1, and directives of its server block; set
    // before SetUp.
    bool offerHttp2 = false;
    std::string nginxDirectives;
    std::unique_ptr<LoopbackNginx> m_nginx;

private:
    static inline std::unique_ptr<TestAuthority> s_authority;
};

}  // namespace fotomanta::test
