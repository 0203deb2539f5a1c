// Resolves an address (first line) against a current address (the second line, itself resolved
// from nothing, or left empty), and then the result against itself.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "web/Address.h"

namespace {

bool Resolve(std::u16string_view text, const fotomanta::Address& current, fotomanta::Address& out) {
    try {
        out = fotomanta::ResolveAgainst(text, current);
        return true;
    } catch (const fotomanta::Error& error) {
        FUZZ_CHECK(error.Message() == u"Unknown Protocol");
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = fotomanta::fuzz::SplitAtFirstLine(data, size);
    const auto second = fotomanta::fuzz::SplitAtFirstLine(
        reinterpret_cast<const std::uint8_t*>(first.rest.data()), first.rest.size());
    const std::u16string address = fotomanta::Utf8ToUtf16(first.head);
    fotomanta::Address current;
    if (!second.head.empty())
        Resolve(fotomanta::Utf8ToUtf16(second.head), fotomanta::Address{}, current);

    fotomanta::Address resolved;
    if (!Resolve(address, current, resolved))
        return 0;
    FUZZ_CHECK(!resolved.port.empty());
    FUZZ_CHECK(resolved.directory.starts_with(u"/") && resolved.directory.ends_with(u"/"));
    FUZZ_CHECK(resolved.document.find(u'/') == std::u16string::npos);
    return 0;
}
