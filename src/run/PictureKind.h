#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fotomanta {

// The file extension for a picture: ".jpg", ".png", ".gif" or ".webp" by the bytes' own signature;
// for other bytes the extension of the address's last path segment, else ".jpg".
std::u16string PictureExtension(std::span<const std::uint8_t> bytes, std::u16string_view address);

// Whether PictureExtension may give `extension`, in any case: a dot and 1 to 5 ASCII letters and
// digits (".jpg", ".JPEG").
bool IsPictureExtension(std::u16string_view extension);

// Why `bytes` are no picture ("an empty body", "a web page", "text"); empty when they may be one.
std::u16string_view NotAPictureReason(std::span<const std::uint8_t> bytes);

// True when `bytes` begin as an MP4 file does: with its `ftyp` box.
bool IsMp4Video(std::span<const std::uint8_t> bytes);

}  // namespace fotomanta
