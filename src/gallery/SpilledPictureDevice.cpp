/*
 * Lets Qt read a spilled picture through QIODevice. Seeking and reading share m_position, which is
 * passed to ReadAt as the offset of each piece.
 */
#include "gallery/SpilledPictureDevice.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

namespace fotomanta {

SpilledPictureDevice::SpilledPictureDevice(SpilledPicture picture) : m_picture(std::move(picture)) {
    // Unbuffered: the reader's pieces go straight into its own buffer, not through a second one.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SpilledPictureDevice::size() const {
    return static_cast<qint64>(m_picture.Size());
}

bool SpilledPictureDevice::seek(qint64 position) {
    // The end itself is a valid position; the base class is told too, as it tracks a position of
    // its own.
    if (position < 0 || position > size() || !QIODevice::seek(position))
        return false;
    m_position = position;
    return true;
}

qint64 SpilledPictureDevice::readData(char* data, qint64 maxSize) {
    if (maxSize <= 0)
        return 0;
    const std::int64_t read =
        m_picture.ReadAt(static_cast<std::size_t>(m_position),
                         {reinterpret_cast<std::uint8_t*>(data), static_cast<std::size_t>(maxSize)});
    if (read < 0) {
        setErrorString(QStringLiteral("the picture's temporary file cannot be read"));
        return -1;
    }
    // Moves on by what was really read, which may be less than asked; a failed read leaves the
    // position alone.
    m_position += read;
    return read;
}

qint64 SpilledPictureDevice::writeData(const char*, qint64) {
    return -1;
}

}  // namespace fotomanta
