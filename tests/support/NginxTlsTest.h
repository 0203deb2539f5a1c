#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "support/LoopbackNginx.h"
#include "support/TestAuthority.h"

namespace fotomanta::test {

// A suite of tests against nginx with TLS: one authority, made when the suite starts, signs every
// certificate; each test is skipped where nginx is not installed. A test's SetUp calls this one
// first and returns when IsSkipped().
class NginxTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_authority = std::make_unique<TestAuthority>(); }
    static void TearDownTestSuite() { s_authority.reset(); }

    void SetUp() override {
        if (::access(LoopbackNginx::kProgram, X_OK) != 0)
            GTEST_SKIP() << LoopbackNginx::kProgram << " is not installed";
    }

    static TestAuthority& Authority() { return *s_authority; }

private:
    static inline std::unique_ptr<TestAuthority> s_authority;
};

}  // namespace fotomanta::test
