#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fotomanta {

// The picture address that a gallery entry names, at full size: white space around it trimmed, a
// protocol-relative `//host/...` given `pageScheme` ("http"; anything else counts as "https"), the
// scheme in lower case, and the size suffixes behind the picture's own extension removed
// (FullSizePicture). Nothing when the entry is no http or https address with a host, or holds white
// space, a control character, an unpaired surrogate or one of `"<>\`.
std::optional<std::u16string> GalleryAddress(std::u16string_view entry, std::u16string_view pageScheme);

// `address` without the suffixes that the picture server adds behind the picture's own extension
// (.jpg .jpeg .png .gif .webp): `_50x50.jpg`, `_60x60q90.jpg`, `_400x400.jpg`, `_.webp`, in any
// number, as in `a.jpg_50x50.jpg_.webp` → `a.jpg`. A query or fragment stays.
std::u16string FullSizePicture(std::u16string_view address);

}  // namespace fotomanta
