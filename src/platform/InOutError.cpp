#include "platform/InOutError.h"

#include <string>

#include "common/DecimalText.h"

namespace fotomanta {
namespace {

std::u16string MessageFor(std::uint32_t code, std::u16string_view path) {
    switch (code) {
        case 2:
            return u"The specified file was not found";
        case 3:
            return u"Invalid file name - " + std::u16string(path);
        case 4:
            return u"Too many open files";
        case 5:
            return u"File access denied";
        case 100:
            return u"Read beyond end of file";
        case 101:
            return u"Disk full";
        case 106:
            return u"Invalid numeric input";
        default:
            return u"I/O error " + DecimalText(code);
    }
}

}  // namespace

InOutError::InOutError(std::uint32_t code, std::u16string_view path)
    : Error(MessageFor(code, path)), m_code(code) {}

}  // namespace fotomanta
