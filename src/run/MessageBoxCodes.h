#pragma once

#include <cstdint>

namespace fotomanta {

// The message-box flags that callers pass, as the system defines them: the buttons in the low
// four bits, the icon in the next four.
inline constexpr std::uint32_t kMbOk = 0x0;
inline constexpr std::uint32_t kMbOkCancel = 0x1;
inline constexpr std::uint32_t kMbButtonsMask = 0xF;
inline constexpr std::uint32_t kMbIconError = 0x10;
inline constexpr std::uint32_t kMbIconQuestion = 0x20;
inline constexpr std::uint32_t kMbIconWarning = 0x30;
inline constexpr std::uint32_t kMbIconInformation = 0x40;
inline constexpr std::uint32_t kMbIconMask = 0xF0;

// A question or notice of the run: OK and Cancel with the information icon (0x41).
inline constexpr std::uint32_t kMbQuestion = kMbOkCancel | kMbIconInformation;
// The failure box: OK alone with the error icon (0x10).
inline constexpr std::uint32_t kMbFailure = kMbOk | kMbIconError;

// The codes of the button that closed a box.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

}  // namespace fotomanta
