#pragma once

#include <string>

#include "common/Error.h"

namespace fotomanta {

// The Windows Sockets code of a connection reset by the peer.
inline constexpr int kConnectionReset = 10054;

// A failure of the socket layer; its message is "Socket Error # CODE\r\nTEXT".
class SocketFailure : public Error {
public:
    SocketFailure(int code, const std::u16string& text);

    // The Windows Sockets code.
    int Code() const noexcept { return m_code; }

private:
    int m_code;
};

// The Windows Sockets code closest to an errno value of a socket call (10061 for a refused connection, ...).
int WindowsSocketsCode(int errnoValue);

// "Socket Error # CODE\r\nTEXT", the message of a socket failure.
std::u16string SocketErrorMessage(int code, const std::u16string& text);

// Raises the socket failure for an errno value of a socket call.
[[noreturn]] void ThrowSocketError(int errnoValue);

// Raises "Socket Error # 11001\r\nHost not found.".
[[noreturn]] void ThrowHostNotFound();

// Raises "Socket Error # 10054\r\nConnection reset by peer.".
[[noreturn]] void ThrowConnectionReset();

}  // namespace fotomanta
