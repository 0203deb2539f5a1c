#include "platform/CreateDirectory.h"

#include <errno.h>
#include <sys/stat.h>

#include <string>

#include "common/Utf.h"
#include "platform/FileFaults.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/WindowsErrorCode.h"

namespace fotomanta {

std::uint32_t CreateDirectory(std::u16string_view path) {
    if (const FileFaults* faults = ActiveFileFaults(); faults != nullptr && faults->directoryErrno != 0) {
        return WindowsErrorCode(faults->directoryErrno);
    }
    const std::string nativePath = Utf16ToUtf8(path);
    // mkdir is not restarted by SA_RESTART on every system; retry it ourselves.
    const int result = RetryOnInterrupt([&] { return ::mkdir(nativePath.c_str(), 0777); });
    return result == 0 ? 0 : WindowsErrorCode(errno);
}

}  // namespace fotomanta
