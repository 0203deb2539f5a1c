#pragma once

#include <string>

namespace fotomanta {

// The Windows Sockets code closest to an errno value of a socket call (10061 for a refused connection, ...).
int WindowsSocketsCode(int errnoValue);

// "Socket Error # CODE\r\nTEXT", the message of a socket failure.
std::u16string SocketErrorMessage(int code, const std::u16string& text);

// Raises the socket failure for an errno value of a socket call.
[[noreturn]] void ThrowSocketError(int errnoValue);

// Raises "Socket Error # 11001\r\nHost not found.".
[[noreturn]] void ThrowHostNotFound();

}  // namespace fotomanta
