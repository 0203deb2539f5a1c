#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fotomanta::test {

// The bytes of tests/fixtures/real-pages/`name`. A missing or unreadable fixture fails the test
// that asked for it, naming the path, so a test never passes on a page it could not read.
inline std::string ReadRealPage(const std::string& name) {
    const std::string path = std::string(FOTOMANTA_FIXTURES_DIR) + "/real-pages/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the fixture " + path);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read the fixture " + path);
    return bytes;
}

}  // namespace fotomanta::test
