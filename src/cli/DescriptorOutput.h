#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace fotomanta {

// An output stream over a file descriptor that keeps what is written until it is flushed and then
// hands it over in one write, so that a line flushed whole reaches a reader whole.
class DescriptorOutput : public std::ostream {
public:
    explicit DescriptorOutput(int fd);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // The errno of the write that failed, or 0.
    int WriteError() const noexcept { return m_buffer.writeError; }

private:
    struct Buffer : std::streambuf {
        explicit Buffer(int descriptor) : fd(descriptor) {}
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

        int fd;
        std::string pending;
        int writeError = 0;
    };

    Buffer m_buffer;
};

}  // namespace fotomanta
