#pragma once

#include <string>
#include <string_view>

namespace fotomanta {

// An address split into the parts the client works with, in UTF-16 as the caller gave it.
struct Address {
    std::u16string scheme;     // empty when the address has none
    std::u16string host;       // an IPv6 literal keeps its brackets
    std::u16string port;       // as text
    std::u16string directory;  // from the leading "/" up to and including the last "/"
    std::u16string document;   // the rest of the path, cut off at its first "#"
    std::u16string query;      // the text after the first "?", a "#" included

    bool operator==(const Address&) const = default;
};

// Splits an address into its parts without resolving it: an address without "://" has no scheme,
// host or port, and its directory path is empty when it holds no "/".
Address ParseAddress(std::u16string_view text);

// Resolves `text` against the current address; raises "Unknown Protocol" when no port results.
Address ResolveAgainst(std::u16string_view text, const Address& current);

}  // namespace fotomanta
