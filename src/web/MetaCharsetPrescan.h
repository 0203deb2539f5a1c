#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fotomanta {

// How many bytes of a page the <meta> prescan reads, as browsers do.
constexpr std::size_t kMetaPrescanBytes = 1024;

// The charset that a page names in a <meta charset=...> or <meta http-equiv="Content-Type"
// content="...; charset=...">: first by HTML's prescan of the first 1024 bytes (comments and other
// tags' attributes passed over), else the first such <meta> of the whole page outside script and
// style, where the parser meets it later and a browser reads the page again in that charset (a page
// saved from the browser's DOM carries its injected scripts in front of the <meta>). A UTF-16 name
// comes back as "UTF-8", since the bytes could not have been read that far otherwise. Empty when the
// page names none.
std::string PrescanMetaCharset(std::span<const std::uint8_t> bytes);

}  // namespace fotomanta
