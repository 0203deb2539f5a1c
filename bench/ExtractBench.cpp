// Extraction throughput, from UTF-16 page text in to the link list out, against a bare PCRE2 search loop
// over the same text already in UTF-8. Both count the UTF-16 page's bytes, so their rates compare directly.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "common/Utf.h"
#include "extract/ExtractImageLinks.h"
#include "extract/FindGallery.h"
#include "extract/ItemPage.h"
#include "extract/VectorImageLinkList.h"

namespace fotomanta {
namespace {

constexpr std::u16string_view kAddress = u"http://detail.tmall.com/item.htm?id=1";
constexpr std::size_t kUnitSize = 1 << 19;  // 1x is 512 Ki code units, 1 MiB of UTF-16

std::u16string Repeat(std::u16string_view line, std::size_t units) {
    std::u16string page;
    page.reserve(units + line.size());
    while (page.size() < units) {
        page += line;
    }
    return page;
}

// A thumbnail list with one absolute address per line, each with a suffix behind its first jpg.
std::u16string DensePage(std::size_t units) {
    return Repeat(
        u"<li><a href=\"#\"><img "
        u"src=\"http://img01.taobaocdn.com/bao/uploaded/i1/T1qGqkXaJDXXcDkhM4_052926.jpg"
        u"_160x160.jpg\" alt=\"撞色连衣裙 冬\"></a></li>\r\n",
        units);
}

// The same markup with protocol-relative addresses, as newer pages have: plenty of "h" and "jpg", no link.
std::u16string EmptyPage(std::size_t units) {
    return Repeat(
        u"<li><a href=\"#\"><img src=\"//img.alicdn.com/bao/uploaded/i1/T1qGqkXaJDXXcDkhM4_052926.jpg"
        u"_160x160.jpg\" alt=\"撞色连衣裙 冬 https\"></a></li>\r\n",
        units);
}

// One line of repeated starts that no "jpg" completes, then an address on the next line: each start once
// made the engine scan to the end of the line.
std::u16string HostilePage(std::size_t repeats) {
    std::u16string page;
    page.reserve(repeats * 10 + 20);
    for (std::size_t i = 0; i < repeats; ++i) {
        page += u"http://img";
    }
    return page + u"\nhttp://img01/a.jpg";
}

std::u16string RealPage(const std::string& name) {
    std::ifstream in(std::string(FOTOMANTA_FIXTURES_DIR) + "/real-pages/" + name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (name.find("gbk") == std::string::npos) {
        return Utf8ToUtf16(bytes);
    }
    std::u16string text;  // no known charset: each byte one code unit
    for (const char byte : bytes) {
        text.push_back(static_cast<unsigned char>(byte));
    }
    return text;
}

// A 1688 offer page of about 470 KB as the browser saves the rendered page: its window.context data
// (the real excerpt's, its attribute list repeated to the size of a whole offer's), then the
// rendered gallery and the rest of the page's markup.
std::u16string RenderedOfferPage() {
    std::u16string page = RealPage("1688-2025-yoga-socks-excerpt.html");
    if (page.empty())
        return page;
    const std::u16string key = u"\"featureAttributes\":[";
    const std::size_t list = page.find(key) + key.size();
    const std::size_t firstEnd = page.find(u"},{", list) + 1;
    const std::u16string attribute = page.substr(list, firstEnd - list) + u",";
    page.insert(list, Repeat(attribute, 160 * 1024));
    std::u16string body;
    for (int i = 0; i < 13; ++i)
        body += u"<img class=\"od-gallery-img\" src=\"https://cbu01.alicdn.com/img/ibank/O1CN01_" +
                Utf8ToUtf16(std::to_string(i)) + u"!!2219010046420-0-cib.jpg_b.jpg\">";
    body += Repeat(
        u"<div class=\"od-pc-attribute\"><span class=\"field-name\">面料名称</span>"
        u"<span class=\"field-value\">涤棉</span></div>\n",
        470 * 1024 - page.size());
    return page + body;
}

const std::u16string& Page(const std::string& name) {
    static std::map<std::string, std::u16string> pages;
    auto found = pages.find(name);
    if (found == pages.end()) {
        std::u16string page;
        if (name == "dense-1x")
            page = DensePage(kUnitSize);
        else if (name == "dense-10x")
            page = DensePage(10 * kUnitSize);
        else if (name == "none-1x")
            page = EmptyPage(kUnitSize);
        else if (name == "none-10x")
            page = EmptyPage(10 * kUnitSize);
        else if (name == "hostile-1k")
            page = HostilePage(1'000);
        else if (name == "hostile-10k")
            page = HostilePage(10'000);
        else if (name == "hostile-100k")
            page = HostilePage(100'000);
        else if (name == "1688-rendered-470k")
            page = RenderedOfferPage();
        else
            page = RealPage(name);
        found = pages.emplace(name, std::move(page)).first;
    }
    return found->second;
}

std::int64_t PageBytes(const std::u16string& page) {
    return static_cast<std::int64_t>(page.size() * sizeof(char16_t));
}

// A real page that this checkout does not hold is reported as skipped, not timed as an empty page.
bool Missing(benchmark::State& state, const std::u16string& page) {
    if (!page.empty())
        return false;
    state.SkipWithError("page not found under tests/fixtures/real-pages");
    return true;
}

void Extract(benchmark::State& state, const std::string& name) {
    const std::u16string& page = Page(name);
    if (Missing(state, page))
        return;
    const ImageLinkPattern pattern;
    std::int32_t entries = 0;
    for (auto _ : state) {
        VectorImageLinkList list;
        ExtractImageLinks(pattern, kAddress, page, list);
        entries = list.Count();
        benchmark::DoNotOptimize(list);
    }
    state.SetBytesProcessed(state.iterations() * PageBytes(page));
    state.counters["entries"] = entries;
}

void BarePcre2(benchmark::State& state, const std::string& name) {
    if (Missing(state, Page(name)))
        return;
    const std::string subject = Utf16ToUtf8(Page(name));
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(ImageLinkPattern::kText.data()),
                      ImageLinkPattern::kText.size(), PCRE2_UTF, &errorCode, &errorOffset, context);
    pcre2_match_data* matchData = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    std::int64_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        PCRE2_SIZE offset = 0;
        while (pcre2_match(code, bytes, subject.size(), offset, PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK,
                           matchData, nullptr) >= 0) {
            offset = pcre2_get_ovector_pointer(matchData)[1];
            ++entries;
        }
        benchmark::DoNotOptimize(entries);
    }
    state.SetBytesProcessed(state.iterations() * PageBytes(Page(name)));
    state.counters["entries"] = static_cast<double>(entries);
    pcre2_match_data_free(matchData);
    pcre2_code_free(code);
    pcre2_compile_context_free(context);
}

// Times FindGallery on `page`, counting the pictures it finds.
void TimeFindGallery(benchmark::State& state, const std::u16string& page) {
    std::size_t pictures = 0;
    for (auto _ : state) {
        Gallery gallery = FindGallery(page, u"https");
        pictures = gallery.pictures.size();
        benchmark::DoNotOptimize(gallery);
    }
    state.SetBytesProcessed(state.iterations() * PageBytes(page));
    state.counters["pictures"] = static_cast<double>(pictures);
}

// The gallery mode's search of the same page text, beside the default extraction above.
void FindGalleryOn(benchmark::State& state, const std::string& name) {
    const std::u16string& page = Page(name);
    if (Missing(state, page))
        return;
    TimeFindGallery(state, page);
}

// The whole item of the page (gallery, options, description, id, title), as --json reads it.
void ReadItemPageOn(benchmark::State& state, const std::string& name) {
    const std::u16string& page = Page(name);
    if (Missing(state, page))
        return;
    std::size_t pictures = 0;
    for (auto _ : state) {
        ItemPage item = ReadItemPage(page, u"https");
        pictures = item.gallery.size() + item.options.size() + item.description.size();
        benchmark::DoNotOptimize(item);
    }
    state.SetBytesProcessed(state.iterations() * PageBytes(page));
    state.counters["pictures"] = static_cast<double>(pictures);
}

// A page whose gallery comes from the thumbnails alone: the tmall page without its script lists.
const std::u16string& PageWithoutLists(const std::string& name) {
    static std::map<std::string, std::u16string> pages;
    auto found = pages.find(name);
    if (found == pages.end()) {
        std::u16string page = Page(name);
        for (const std::u16string_view key : {u"auctionImages", u"propertyPics"}) {
            for (std::size_t at = page.find(key); at != std::u16string::npos; at = page.find(key, at))
                page[at] = u'X';
        }
        found = pages.emplace(name, std::move(page)).first;
    }
    return found->second;
}

void FindGalleryThumbnailsOn(benchmark::State& state, const std::string& name) {
    const std::u16string& page = PageWithoutLists(name);
    if (Missing(state, page))
        return;
    TimeFindGallery(state, page);
}

// Hostile script lists: 10,000 entries, and one entry of 100,000 characters that is never closed.
const std::u16string& HostileGalleryPage(const std::string& name) {
    static std::map<std::string, std::u16string> pages;
    auto found = pages.find(name);
    if (found == pages.end()) {
        std::u16string page;
        if (name == "list-10k") {
            page = u"auctionImages: [";
            for (int i = 0; i < 10'000; ++i)
                page += u"\"//img.alicdn.com/imgextra/i1/" + Utf8ToUtf16(std::to_string(i)) +
                        u".jpg_60x60q90.jpg\",";
            page += u"]";
        } else {
            // Each key opens a list that a line end cuts short: every one read, none twice.
            for (int i = 0; i < 1'000; ++i)
                page += u"auctionImages:[\"" + std::u16string(100, u'a') + u"\n";
            page += u"auctionImages:[\"//" + std::u16string(100'000, u'a');
        }
        found = pages.emplace(name, std::move(page)).first;
    }
    return found->second;
}

void FindGalleryHostile(benchmark::State& state, const std::string& name) {
    const std::u16string& page = HostileGalleryPage(name);
    TimeFindGallery(state, page);
}

const char* const kPages[] = {"dense-1x",
                              "dense-10x",
                              "none-1x",
                              "none-10x",
                              "taobao-2011-search-results.html",
                              "taobao-2017-amz-goggles.html",
                              "taobao-2020-keyboard-case.html",
                              "tmall-2017-nike-kobe.html",
                              "tmall-2020-iphone11-utf8.html",
                              "tmall-2020-iphone11-gbk.html",
                              "hostile-1k",
                              "hostile-10k",
                              "hostile-100k"};

// The pages that have a gallery, and the search-results page that has none.
const char* const kGalleryPages[] = {"taobao-2011-search-results.html", "taobao-2017-amz-goggles.html",
                                     "tmall-2017-nike-kobe.html", "tmall-2020-iphone11-utf8.html"};

// The bare loop is quadratic on the hostile pages (about 16 s for 10k repeats), so it runs only the smallest.
bool RunsBare(const std::string& name) {
    return name != "hostile-10k" && name != "hostile-100k";
}

const bool kRegistered = [] {
    for (const char* name : kPages) {
        benchmark::RegisterBenchmark((std::string("Extract/") + name).c_str(), Extract, std::string(name))
            ->Unit(benchmark::kMicrosecond);
        if (RunsBare(name)) {
            benchmark::RegisterBenchmark((std::string("BarePcre2/") + name).c_str(), BarePcre2,
                                         std::string(name))
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const char* name : kGalleryPages) {
        benchmark::RegisterBenchmark((std::string("FindGallery/") + name).c_str(), FindGalleryOn,
                                     std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    // The other shops' pages beside Taobao's and Tmall's, by the byte.
    for (const char* name :
         {"taobao-2020-keyboard-case.html", "aliexpress-2020-iphone-se.html", "1688-rendered-470k"}) {
        benchmark::RegisterBenchmark((std::string("ReadItemPage/") + name).c_str(), ReadItemPageOn,
                                     std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* name : kGalleryPages) {
        benchmark::RegisterBenchmark((std::string("ReadItemPage/") + name).c_str(), ReadItemPageOn,
                                     std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("FindGalleryThumbnails/tmall-2020-iphone11-utf8.html",
                                 FindGalleryThumbnailsOn, std::string("tmall-2020-iphone11-utf8.html"))
        ->Unit(benchmark::kMicrosecond);
    for (const char* name : {"list-10k", "unclosed-lists"}) {
        benchmark::RegisterBenchmark((std::string("FindGallery/") + name).c_str(), FindGalleryHostile,
                                     std::string(name))
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
}  // namespace fotomanta

BENCHMARK_MAIN();
