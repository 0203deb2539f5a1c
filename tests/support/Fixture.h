#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fotomanta::test {

// The bytes of tests/fixtures/`path`. A missing or unreadable fixture fails the test that asked
// for it, naming the path, so a test never passes on a page it could not read.
inline std::string ReadFixture(const std::string& path) {
    const std::string full = std::string(FOTOMANTA_FIXTURES_DIR) + "/" + path;
    std::ifstream in(full, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the fixture " + full);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read the fixture " + full);
    return bytes;
}

// The bytes of tests/fixtures/real-pages/`name`.
inline std::string ReadRealPage(const std::string& name) {
    return ReadFixture("real-pages/" + name);
}

}  // namespace fotomanta::test
