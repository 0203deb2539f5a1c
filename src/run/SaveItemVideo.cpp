#include <optional>

#include "common/ByteBuffer.h"
#include "common/Error.h"
#include "platform/StreamedFile.h"
#include "run/ItemRun.h"
#include "run/PictureKind.h"
#include "run/RunFolder.h"

namespace fotomanta {
namespace {

// How much of the video the buffer holds before it goes to the disk.
constexpr std::int32_t kVideoPiece = 1 << 20;
// An MP4 file begins with its ftyp box: its size and name.
constexpr std::size_t kBoxHead = 8;

}  // namespace

void SaveItemVideo(HttpClient& http, const std::u16string& address, const std::u16string& itemFolder) {
    StreamedFile file(PathInFolder(itemFolder, std::u16string(kVideoFileName)));
    // Whether the answer is a video is known by its first bytes; what comes after them of an
    // answer that is none is let pass without being written.
    std::optional<bool> video;
    const auto write = [&](std::span<const std::uint8_t> bytes) {
        if (!video && bytes.size() >= kBoxHead)
            video = IsMp4Video(bytes);
        if (video.value_or(true))
            file.Append(bytes);
    };
    ByteBuffer buffer;
    buffer.SetDrain(write, kVideoPiece);
    http.FetchIntoBuffer(address, buffer);
    write(buffer.Bytes());
    if (!video.value_or(false))
        throw Error(u"the answer is not an MP4 video");
    file.Finish();
}

}  // namespace fotomanta
