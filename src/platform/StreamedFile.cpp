#include "platform/StreamedFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include "common/Error.h"
#include "common/Utf.h"
#include "platform/FullPathName.h"
#include "platform/RetryOnInterrupt.h"
#include "platform/SystemErrorText.h"

namespace fotomanta {

namespace {

[[noreturn]] void ThrowCreateError(const std::u16string& path, int error) {
    std::u16string reason = SystemErrorText(error);
    while (!reason.empty() && (reason.back() == u'.' || reason.back() <= u' '))
        reason.pop_back();
    throw Error(u"Cannot create file \"" + FullPathName(path) + u"\". " + reason);
}

}  // namespace

StreamedFile::StreamedFile(std::u16string path)
    : m_path(std::move(path)), m_partPath(Utf16ToUtf8(m_path) + ".part") {
    m_file = FileDescriptor(RetryOnInterrupt(
        [&] { return ::open(m_partPath.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666); }));
    if (m_file.Get() < 0)
        ThrowCreateError(Utf8ToUtf16(m_partPath), errno);
}

StreamedFile::~StreamedFile() {
    if (!m_finished) {
        m_file.Close();
        ::unlink(m_partPath.c_str());
    }
}

void StreamedFile::Append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written =
            RetryOnInterrupt([&] { return ::write(m_file.Get(), bytes.data(), bytes.size()); });
        if (written <= 0)
            throw Error(u"Stream write error");
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

void StreamedFile::Finish() {
    m_file.Close();
    if (::rename(m_partPath.c_str(), Utf16ToUtf8(m_path).c_str()) != 0)
        ThrowCreateError(m_path, errno);
    m_finished = true;
}

}  // namespace fotomanta
