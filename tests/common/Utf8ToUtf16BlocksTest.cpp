#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/Utf.h"

namespace fotomanta {
namespace {

// The decoding one byte at a time by Unicode Table 3-7, each maximal ill-formed subsequence one
// U+FFFD, with nothing to go wrong at a block edge.
std::u16string ReferenceUtf16(std::string_view text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        unsigned char low = 0x80, high = 0xBF;
        char32_t c = lead;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, c = lead & 0x0F, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, c = lead & 0x07, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        } else if (lead >= 0x80) {
            length = 0;  // never a lead byte
        }
        if (length == 0) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        std::size_t taken = 1;
        for (; taken < length && i + taken < text.size(); ++taken) {
            const auto next = static_cast<unsigned char>(text[i + taken]);
            if (next < low || next > high)
                break;
            c = c << 6 | (next & 0x3F);
            low = 0x80, high = 0xBF;
        }
        i += taken;
        if (taken < length) {
            out += u'\uFFFD';
        } else if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// Well-formed sequences of every length and the ill-formed kinds, some cut off when they reach the end.
const std::vector<std::string> kSpecials = {
    "\x7F",         "\xC2\x80",     "\xDF\xBF",     "\xC3\xA9",         "\xE0\xA0\x80",
    "\xE4\xB8\xBB", "\xED\x9F\xBF", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF",
    "\x80",         "\xBF",         "\xC0\xAF",     "\xC1\xBF",         "\xE0\x80\x80",
    "\xED\xA0\x80", "\xE4\xB8",     "\xE4\xB8z",    "\xF0\x9F\x98",     "\xF4\x90\x80\x80",
    "\xF5\x80",     "\xFF",         "\xC2",         "\xE4\xC2\xA9"};

// The decoder tests sixteen bytes at a time; it must give the standard text wherever a non-ASCII
// sequence, well-formed or not, falls relative to a block, also where one runs off the end.
TEST(Utf8ToUtf16BlocksTest, EqualsTheStandardDecodingAcrossBlockEdges) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const std::string& special : kSpecials) {
                std::string text(length, 'a');
                text.replace(at, std::min(special.size(), length - at), special.substr(0, length - at));
                SCOPED_TRACE(testing::Message() << "length " << length << " at " << at);
                EXPECT_EQ(Utf8ToUtf16(text), ReferenceUtf16(text));
            }
        }
    }
}

// The decoded units are gathered in pieces of about a thousand; sequences that fall on a piece's
// end, pairs among them, and ASCII runs of every length between them.
TEST(Utf8ToUtf16BlocksTest, EqualsTheStandardDecodingOnLongRandomText) {
    std::mt19937 random(11u);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        const std::size_t length = random() % 6000;
        while (text.size() < length) {
            if (random() % 3 == 0) {
                text += kSpecials[random() % kSpecials.size()];
            } else {
                text.append(random() % 40, static_cast<char>('a' + random() % 26));
            }
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(Utf8ToUtf16(text), ReferenceUtf16(text));
    }
}

TEST(Utf8ToUtf16BlocksTest, FillsPiecesWithPairsAndAsciiBlocksExactly) {
    // Only four-byte sequences (two units each) and only sixteen-byte ASCII blocks, so that the
    // piece fills to its end and just beyond in both ways.
    for (const std::size_t count : {511u, 512u, 513u, 1024u, 1025u}) {
        std::string pairs;
        std::string blocks;
        for (std::size_t i = 0; i < count; ++i) {
            pairs += "\xF0\x9F\x98\x80";
            blocks += "0123456789abcdef";
        }
        SCOPED_TRACE(count);
        EXPECT_EQ(Utf8ToUtf16(pairs), ReferenceUtf16(pairs));
        EXPECT_EQ(Utf8ToUtf16(blocks), ReferenceUtf16(blocks));
        EXPECT_EQ(Utf8ToUtf16(blocks + pairs + "\xE4\xB8"), ReferenceUtf16(blocks + pairs + "\xE4\xB8"));
    }
}

}  // namespace
}  // namespace fotomanta
