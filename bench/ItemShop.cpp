#include "ItemShop.h"

#include <fstream>

#include "support/ItemPages.h"

namespace fotomanta::bench {
namespace {

namespace fs = std::filesystem;
using test::NginxSetup;
using test::TestAuthority;

constexpr std::size_t kShopListener = 0;
constexpr std::size_t kImageListener = 1;
constexpr const char* kHosts[] = {TestAuthority::kShopHost, TestAuthority::kImageHost};

NginxSetup Setup(const TestAuthority& authority) {
    NginxSetup setup;
    for (const auto which : {TestAuthority::Certificate::ShopHost, TestAuthority::Certificate::ImageHost}) {
        const TestAuthority::Identity identity = authority.Server(which);
        setup.tls.push_back({identity.certificate, identity.key, 0,
                             which == TestAuthority::Certificate::ShopHost ? TestAuthority::kShopHost
                                                                           : TestAuthority::kImageHost});
    }
    return setup;
}

// "g1", "o2", "d30": a picture's file stem. Appended, not prefixed: GCC 12 warns falsely
// (-Wrestrict) about a literal put in front of a number's text.
std::string Stem(char part, int number) {
    std::string stem(1, part);
    stem += std::to_string(number);
    return stem;
}

}  // namespace

ItemShop::ItemShop(const fs::path& picture, const fs::path& work)
    : m_work(work), m_nginx(Setup(m_authority)) {
    if (Ready())
        fs::create_symlink(fs::absolute(picture), m_nginx.Root() / "picture.jpg");
}

std::string ItemShop::Origin(std::size_t listener) const {
    return std::string("https://") + kHosts[listener] + ":" + std::to_string(m_nginx.TlsPort(listener));
}

fs::path ItemShop::SavedPage(const std::string& name, int gallery, int options, int description) {
    const fs::path dir = m_nginx.Root() / name;
    fs::create_directories(dir);
    const auto picture = [&](const std::string& stem) {
        fs::create_symlink(m_nginx.Root() / "picture.jpg", dir / (stem + ".jpg"));
        return Origin(kImageListener) + "/" + name + "/" + stem + ".jpg";
    };
    test::ItemPageParts parts;
    parts.item = name;
    parts.title = "宝贝 " + name;
    for (int i = 1; i <= gallery; ++i)
        parts.gallery.push_back(picture(Stem('g', i)));
    std::vector<std::pair<std::string, std::string>> colours;
    for (int i = 1; i <= options; ++i)
        colours.emplace_back(std::string("颜色").append(std::to_string(i)), picture(Stem('o', i)));
    if (!colours.empty())
        parts.groups.emplace_back("颜色分类", colours);
    std::string html;
    for (int i = 1; i <= description; ++i)
        html += "<p><img src=\"" + picture(Stem('d', i)) + "\"></p>";
    std::ofstream(dir / "description.js") << test::DescriptionAnswerText(html);
    parts.descriptionAddress = Origin(kShopListener) + "/" + name + "/description.js";
    const fs::path page = m_work / (name + ".html");
    std::ofstream(page) << test::ItemPageText(parts);
    return page;
}

std::vector<ResolveEntry> ItemShop::Resolve() const {
    std::vector<ResolveEntry> entries;
    for (std::size_t listener : {kShopListener, kImageListener})
        entries.push_back({kHosts[listener], m_nginx.TlsPort(listener), "127.0.0.1"});
    return entries;
}

std::vector<std::string> ItemShop::ResolveArguments() const {
    std::vector<std::string> arguments;
    for (const ResolveEntry& entry : Resolve())
        arguments.insert(arguments.end(),
                         {"--resolve", entry.host + ":" + std::to_string(entry.port) + ":" + entry.address});
    return arguments;
}

std::map<std::string, int> ItemShop::PictureRequests(std::size_t skip, std::size_t atLeast) const {
    std::map<std::string, int> counts;
    const std::vector<test::NginxLogEntry> log = m_nginx.Log(atLeast);
    for (std::size_t i = skip; i < log.size(); ++i) {
        const std::string& request = log[i].request;  // "GET /p/g1.jpg HTTP/1.1"
        const std::size_t start = request.find(' ');
        const std::size_t end = request.rfind(' ');
        if (start == std::string::npos || end <= start)
            continue;
        const std::string path = request.substr(start + 1, end - start - 1);
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0)
            ++counts[path];
    }
    return counts;
}

}  // namespace fotomanta::bench
