#include "platform/ExecutableFileName.h"

#include <unistd.h>

#include <vector>

#include "common/Utf.h"

namespace fotomanta {

std::u16string ExecutableFileName() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink cuts a long name without saying so: a full buffer may be a cut one.
        if (static_cast<std::size_t>(length) < buffer.size())
            return Utf8ToUtf16(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
        if (buffer.size() > (1u << 16))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace fotomanta
