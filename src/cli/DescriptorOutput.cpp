#include "cli/DescriptorOutput.h"

#include <unistd.h>

#include <cerrno>

#include "platform/RetryOnInterrupt.h"

namespace fotomanta {

DescriptorOutput::DescriptorOutput(int fd) : std::ostream(nullptr), m_buffer(fd) {
    rdbuf(&m_buffer);
}

DescriptorOutput::~DescriptorOutput() {
    m_buffer.pubsync();
}

DescriptorOutput::Buffer::int_type DescriptorOutput::Buffer::overflow(int_type c) {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        pending.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::Buffer::xsputn(const char* text, std::streamsize count) {
    pending.append(text, static_cast<std::size_t>(count));
    return count;
}

int DescriptorOutput::Buffer::sync() {
    std::size_t done = 0;
    while (done < pending.size()) {
        const ssize_t written =
            RetryOnInterrupt([&] { return ::write(fd, pending.data() + done, pending.size() - done); });
        if (written <= 0) {
            // What could not be written is dropped: a full disk or a closed reader will not take it
            // later either.
            writeError = written < 0 ? errno : EIO;
            pending.clear();
            return -1;
        }
        done += static_cast<std::size_t>(written);
    }
    pending.clear();
    return 0;
}

}  // namespace fotomanta
