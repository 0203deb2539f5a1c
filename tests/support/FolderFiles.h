#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace fotomanta::test {

// File names of one folder with their contents.
using Files = std::map<std::string, std::string>;

// The bytes of a file, exactly; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Writes `content` as the file at `path`, exactly, making the folders above it.
void WriteFile(const std::filesystem::path& path, std::string_view content);
// Every file directly inside `folder` with its bytes.
Files FilesIn(const std::filesystem::path& folder);
// Every file below `folder`, at any depth, each by its path inside it ("颜色分类/红色.jpg").
Files FilesUnder(const std::filesystem::path& folder);
// The one entry inside `folder` (a run's folder in a save folder); empty when there is none or more.
std::filesystem::path OnlyEntryIn(const std::filesystem::path& folder);

}  // namespace fotomanta::test
