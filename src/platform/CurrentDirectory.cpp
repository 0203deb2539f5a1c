#include "platform/CurrentDirectory.h"

#include <errno.h>
#include <unistd.h>

#include <vector>

#include "common/Utf.h"

namespace fotomanta {

std::u16string CurrentDirectory() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
            return Utf8ToUtf16(buffer.data());
        // ERANGE: the path is longer than the buffer; anything else (a removed folder) has no answer.
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace fotomanta
