#include "platform/SystemErrorText.h"

#include <string.h>

#include "common/Utf.h"

namespace fotomanta {

std::u16string SystemErrorText(int errnoValue) {
    char text[256];
    // The GNU strerror_r returns a pointer that may or may not be `text`.
    const char* message = ::strerror_r(errnoValue, text, sizeof text);
    return Utf8ToUtf16(message);
}

}  // namespace fotomanta
