#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/TestAuthority.h"

namespace fotomanta::test {

// A suite of tests against Http2FaultServer.py (python's h2 over TLS): one authority, made when the
// suite starts, signs the server's certificate; each test is skipped where python's h2 is not
// installed. A test's SetUp calls this one first and returns when IsSkipped().
class Http2FaultTest : public ::testing::Test {
protected:
    static constexpr const char* kPython = "/usr/bin/python3";

    static void SetUpTestSuite() { s_authority = std::make_unique<TestAuthority>(); }
    static void TearDownTestSuite() { s_authority.reset(); }

    void SetUp() override {
        if (::access("/usr/lib/python3/dist-packages/h2", F_OK) != 0)
            GTEST_SKIP() << "python3-h2 is not installed";
    }

    static TestAuthority& Authority() { return *s_authority; }

    // The lines of one of the server's logs; none when it has written none.
    static std::vector<std::string> LogLines(const std::filesystem::path& log) {
        std::ifstream file(log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

private:
    static inline std::unique_ptr<TestAuthority> s_authority;
};

}  // namespace fotomanta::test
