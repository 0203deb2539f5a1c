#pragma once

#include <QIODevice>

#include "run/SpilledPicture.h"

namespace fotomanta {

// A spilled picture as a read-only, random-access device for QImageReader, read in place in the
// store's temporary file in the reader's own small pieces: no copy of the whole picture is made.
// Open from the start; it keeps the file open while it lasts.
class SpilledPictureDevice : public QIODevice {
public:
    explicit SpilledPictureDevice(SpilledPicture picture);

    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    SpilledPicture m_picture;
    // Where the next piece is read, as a file's own position: the device keeps no read-ahead.
    qint64 m_position = 0;
};

}  // namespace fotomanta
