#include "support/FolderFiles.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace fotomanta::test {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

Files FilesIn(const std::filesystem::path& folder) {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

Files FilesUnder(const std::filesystem::path& folder) {
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    }
    return files;
}

std::filesystem::path OnlyEntryIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries(std::filesystem::directory_iterator(folder), {});
    return entries.size() == 1 ? entries[0] : std::filesystem::path();
}

}  // namespace fotomanta::test
