#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "extract/ItemPage.h"

namespace fotomanta {

// A description is HTML of some kilobytes; an answer past this many bytes is no description.
inline constexpr std::size_t kMostDescriptionAnswerBytes = 32u << 20;

// The description of an item as its description address answers it: one script statement
// `var desc='…';`, the description's HTML as a string with backslash escapes, in the charset the
// address names ("lang^gbk", written lang%5Egbk), GBK where it names none. Gives the HTML;
// raises Error with the reason in words when the answer is no such statement.
std::u16string ReadDescriptionAnswer(std::span<const std::uint8_t> answer, std::u16string_view address);

// The description's HTML as the description address of a page of `shop` answers it: Taobao's and
// Tmall's as ReadDescriptionAnswer reads it; 1688's as the script `var offer_details={"content":"…"};`
// or as plain HTML; AliExpress's as plain HTML; those two in UTF-8, else GBK. Raises Error with the
// reason in words when the answer is none of these.
std::u16string ReadShopDescriptionAnswer(std::span<const std::uint8_t> answer, std::u16string_view address,
                                         Shop shop);

// The pictures of a description's HTML, by the description rules: full size, in order, each once;
// pictures inside a link, addresses with a query and data: addresses are left out. A
// protocol-relative address takes `scheme`.
std::vector<std::u16string> FindDescriptionPictures(std::u16string_view html, std::u16string_view scheme);

}  // namespace fotomanta
