#include "platform/SocketFailure.h"

#include <cerrno>

#include "common/DecimalText.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {
namespace {

constexpr int kHostNotFound = 11001;

struct CodeMapping {
    int errnoValue;
    int code;
};

// errno values of socket calls and the Windows Sockets codes that name the same condition.
constexpr CodeMapping kCodes[] = {
    {EINTR, 10004},        {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},       {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
    {EALREADY, 10037},     {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},   {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {EOPNOTSUPP, 10045},
    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},  {ENETRESET, 10052},    {ECONNABORTED, 10053},    {ECONNRESET, 10054},
    {EPIPE, 10054},        {ENOBUFS, 10055},      {ENOMEM, 10055},          {EISCONN, 10056},
    {ENOTCONN, 10057},     {ESHUTDOWN, 10058},    {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
};

// The texts that the messages of these codes always carry, whatever this platform calls them.
const char16_t* FixedText(int code) {
    switch (code) {
        case 10054:
            return u"Connection reset by peer.";
        case 10060:
            return u"Connection timed out.";
        case 10061:
            return u"Connection refused.";
        case kHostNotFound:
            return u"Host not found.";
        default:
            return nullptr;
    }
}

}  // namespace

int WindowsSocketsCode(int errnoValue) {
    for (const auto& mapping : kCodes) {
        if (mapping.errnoValue == errnoValue)
            return mapping.code;
    }
    // No Windows Sockets counterpart: the errno value itself is the most honest code to show.
    return errnoValue;
}

SocketFailure::SocketFailure(int code, const std::u16string& text)
    : Error(SocketErrorMessage(code, text)), m_code(code) {}

std::u16string SocketErrorMessage(int code, const std::u16string& text) {
    return u"Socket Error # " + DecimalText(code) + u"\r\n" + text;
}

void ThrowSocketError(int errnoValue) {
    const int code = WindowsSocketsCode(errnoValue);
    const char16_t* fixed = FixedText(code);
    throw SocketFailure(code, fixed ? std::u16string(fixed) : SystemErrorText(errnoValue));
}

void ThrowHostNotFound() {
    throw SocketFailure(kHostNotFound, FixedText(kHostNotFound));
}

void ThrowConnectionReset() {
    throw SocketFailure(kConnectionReset, FixedText(kConnectionReset));
}

}  // namespace fotomanta
