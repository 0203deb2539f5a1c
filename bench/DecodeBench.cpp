// Page-text decoding: a 5 MB GBK page through CodePageDecoder, the same bytes read as ISO-8859-1, and
// a bare iconv loop over the same bytes into one preallocated buffer; a 20 MB mostly-ASCII UTF-8 page
// through Utf8ToUtf16.
//   decode_bench            times every case (median of 9) and prints them
//   decode_bench CASE       decodes once inside Measured(), for valgrind --tool=callgrind
//                           --collect-atstart=no --toggle-collect=Measured (bench/decode-bench.sh)
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Utf.h"
#include "platform/CodePageDecoder.h"

namespace {

constexpr std::size_t kGbkPageBytes = 5'000'000;
constexpr std::size_t kUtf8PageBytes = 20'000'000;

// Markup rows as a shop page has them: tags, attributes and a short Chinese title and price; about 6 %
// of the bytes are outside ASCII, as on real shop pages (1 to 11 %).
std::string MarkupUtf8(std::size_t size) {
    std::string page = "<html><head><meta charset=\"gbk\"><title>商品</title></head><body>\n";
    for (int i = 0; page.size() < size; ++i) {
        page +=
            "<li class=\"item J_TGoldData\" data-id=\"" + std::to_string(i) +
            "\"><a href=\"//detail.example/item.htm?id=" + std::to_string(i) +
            "&amp;spm=a1z10.3-c.w4002.1\" target=\"_blank\" class=\"item-name J_TGoldData\">连衣裙 冬 "
            "women dress</a><span class=\"c-price\">￥199.00</span><span class=\"sale-num\">12</span></li>\n";
    }
    return page + "</body></html>\n";
}

std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    std::string out(utf8.size(), '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* to = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &to, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    // A few icon-font characters from the user-defined area, which iconv itself refuses.
    for (std::size_t at = 4096; at + 2 < out.size(); at += 65536) {
        if (static_cast<unsigned char>(out[at]) < 0x80 && static_cast<unsigned char>(out[at + 1]) < 0x80) {
            out[at] = '\xAA';
            out[at + 1] = '\xA1';
        }
    }
    return out;
}

const std::string& GbkPage() {
    // GBK takes two bytes where UTF-8 takes three, so the markup is built a little longer.
    static const std::string page = ToGbk(MarkupUtf8(kGbkPageBytes * 107 / 100));
    return page;
}

const std::string& Utf8Page() {
    static const std::string page = MarkupUtf8(kUtf8PageBytes);
    return page;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The floor: iconv over all bytes into one buffer large enough for all of them, skipping each byte it
// refuses, with no copy and no bookkeeping of our own.
std::size_t BareIconv(const std::string& bytes, std::vector<char16_t>& out) {
    static iconv_t cd = iconv_open("UTF-16LE", "CP936");
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = reinterpret_cast<char*>(out.data());
    std::size_t outLeft = out.size() * sizeof(char16_t);
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) {
            ++in;
            --inLeft;
        }
    }
    return out.size() - outLeft / sizeof(char16_t);
}

std::vector<char16_t>& Scratch() {
    static std::vector<char16_t> scratch;
    return scratch;
}

// The part that callgrind counts and the timer times. Not inlined, so that callgrind can toggle on it.
[[gnu::noinline]] std::size_t Measured(std::string_view name) {
    if (name == "gbk")
        return fotomanta::CodePageDecoder(936).Decode(Bytes(GbkPage())).size();
    if (name == "gbk-as-latin1")
        return fotomanta::CodePageDecoder(28591).Decode(Bytes(GbkPage())).size();
    if (name == "gbk-bare-iconv")
        return BareIconv(GbkPage(), Scratch());
    if (name == "utf8")
        return fotomanta::Utf8ToUtf16(Utf8Page()).size();
    return 0;
}

std::size_t Prepare(std::string_view name) {
    if (name == "utf8")
        return Utf8Page().size();
    Scratch().assign(GbkPage().size(), u'\0');  // the bare loop's buffer, touched once beforehand
    return GbkPage().size();
}

constexpr const char* kCases[] = {"gbk", "gbk-bare-iconv", "gbk-as-latin1", "utf8"};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view name = argv[1];
        const std::size_t bytes = Prepare(name);
        const std::size_t units = Measured(name);
        std::printf("%s: %zu bytes -> %zu code units\n", argv[1], bytes, units);
        return units == 0 ? 1 : 0;
    }
    std::printf("%-16s %12s %12s %10s\n", "case", "bytes", "median ms", "MB/s");
    for (const char* name : kCases) {
        const std::size_t bytes = Prepare(name);
        std::vector<double> ms;
        for (int i = 0; i < 9; ++i) {
            const auto start = std::chrono::steady_clock::now();
            Measured(name);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(ms.begin(), ms.begin() + 4, ms.end());
        std::printf("%-16s %12zu %12.2f %10.0f\n", name, bytes, ms[4],
                    static_cast<double>(bytes) / 1e3 / ms[4]);
    }
    return 0;
}
