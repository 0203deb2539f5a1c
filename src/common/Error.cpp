#include "common/Error.h"

#include "common/Utf.h"

namespace fotomanta {

Error::Error(std::u16string message) : m_message(std::move(message)), m_utf8(Utf16ToUtf8(m_message)) {}

}  // namespace fotomanta
