#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace fotomanta::test {

// File names of one folder with their contents.
using Files = std::map<std::string, std::string>;

// The bytes of a file, exactly; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Every file directly inside `folder` with its bytes.
Files FilesIn(const std::filesystem::path& folder);

}  // namespace fotomanta::test
