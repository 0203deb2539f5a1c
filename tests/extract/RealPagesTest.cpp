/*
 * Runs the link extraction over saved shop pages and compares the result with known counts and
 * leading entries. Each file is read as bytes, turned into UTF-16 by its charset and passed to the
 * extraction, which fills a fresh list. The fixtures folder comes from a macro that the build has
 * to define.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Utf.h"
#include "extract/ExtractImageLinks.h"
#include "extract/VectorImageLinkList.h"

namespace fotomanta {
namespace {

std::string ReadFixture(const std::string& name) {
    const std::string path = std::string(FOTOMANTA_FIXTURES_DIR) + "/real-pages/" + name;
    std::ifstream in(path, std::ios::binary);
    // This check does not stop the test; an unreadable file gives an empty text, and the count
    // below may fail as well.
    EXPECT_TRUE(in) << "cannot open " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A page whose charset is not known arrives byte for byte, each byte one code unit (ISO-8859-1).
std::u16string BytesAsLatin1(const std::string& bytes) {
    std::u16string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // The cast keeps the value between 0 and 255. Where char is signed, byte 0xBA would
        // otherwise become 0xFFBA.
        text.push_back(static_cast<unsigned char>(byte));
    }
    return text;
}

struct RealPage {
    const char* file;
    bool utf8;
    std::size_t entries;
    // Only the leading entries are listed; the search page has 44 but names two.
    std::vector<std::u16string> firstEntries;
};

TEST(RealPagesTest, YieldTheKnownEntries) {
    const RealPage pages[] = {
        {"taobao-2011-search-results.html",
         true,
         44,
         {u"http://img01.taobaocdn.com/bao/uploaded/i1/T1qGqkXaJDXXcDkhM4_052926.jpg",
          u"http://img02.taobaocdn.com/bao/uploaded/i2/T1gtqBXatbXXcGe46X_115453.jpg"}},
        {"taobao-2017-amz-goggles.html",
         true,
         1,
         {u"http://img.alicdn.com/imgextra/i4/746130142/T2j9KoXNFaXXXXXXXX_!!746130142.jpg"}},
        {"taobao-2020-keyboard-case.html",
         true,
         2,
         {u"http://img.alicdn.com/bao/uploaded/O1CN01L4mliz1amQ8K69BqC_!!134583372.jpg",
          u"http://img.alicdn.com/bao/uploaded/O1CN01lhmMOl1amQ6zed9Sv_!!0-item_pic.jpg"}},
        {"tmall-2017-nike-kobe.html", true, 0, {}},
        {"tmall-2020-iphone11-utf8.html", true, 0, {}},
        {"tmall-2020-iphone11-gbk.html", false, 0, {}},
    };
    const ImageLinkPattern pattern;
    for (const RealPage& page : pages) {
        SCOPED_TRACE(page.file);
        const std::string bytes = ReadFixture(page.file);
        const std::u16string text = page.utf8 ? Utf8ToUtf16(bytes) : BytesAsLatin1(bytes);
        VectorImageLinkList list;
        ExtractImageLinks(pattern, u"http://detail.tmall.com/item.htm?id=1", text, list);
        // Must end the test on failure, because the loop below indexes into the list.
        ASSERT_EQ(list.Lines().size(), page.entries);
        for (std::size_t i = 0; i < page.firstEntries.size(); ++i) {
            EXPECT_EQ(list.Lines()[i], page.firstEntries[i]);
        }
        // The entries not listed above are checked by their form.
        for (const std::u16string& entry : list.Lines()) {
            EXPECT_TRUE(entry.starts_with(u"http://img") && entry.ends_with(u"jpg")) << Utf16ToUtf8(entry);
        }
    }
}

}  // namespace
}  // namespace fotomanta
