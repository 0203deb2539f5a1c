#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/FileDescriptor.h"

namespace fotomanta {

// A file written piece by piece under a temporary name beside its own (`path` + ".part"), which it
// takes only once it is whole; a file that is not finished is removed when this goes.
class StreamedFile {
public:
    // Makes the temporary file, anew; raises "Cannot create file …" as SaveToFile does.
    explicit StreamedFile(std::u16string path);
    ~StreamedFile();
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    // Writes `bytes` at the end; raises "Stream write error" when the file takes fewer.
    void Append(std::span<const std::uint8_t> bytes);
    // Closes the file and gives it its own name, replacing a file of that name.
    void Finish();

private:
    std::u16string m_path;
    std::string m_partPath;
    FileDescriptor m_file;
    bool m_finished = false;
};

}  // namespace fotomanta
