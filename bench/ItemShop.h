#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/LoopbackNginx.h"
#include "support/TestAuthority.h"
#include "web/ClientSettings.h"

namespace fotomanta::bench {

// A shop over https on 127.0.0.1 under names of its own: nginx with one TLS listener for the
// shop, which answers the descriptions, and one for the pictures, with certificates of an
// authority made at run time. The names reach 127.0.0.1 through the client's resolve table
// (Resolve(), ResolveArguments()), never through the system's. Every picture is a link to one
// file, so the server reads it and the client's process never holds it.
class ItemShop {
public:
    // Every picture of the shop is the file `picture`; the pages are saved in `work`.
    ItemShop(const std::filesystem::path& picture, const std::filesystem::path& work);

    // True when nginx came up.
    bool Ready() const { return m_nginx.Ready(); }
    std::string ErrorLog() const { return m_nginx.ErrorLog(); }

    // Saves the page of item `name` (its id and title too), whose gallery has `gallery`
    // pictures, whose one option list (颜色分类) has `options`, and whose description address
    // answers `description` more; the pictures are /NAME/g1.jpg, o1.jpg, d1.jpg ….
    std::filesystem::path SavedPage(const std::string& name, int gallery, int options, int description);

    // The authority's certificate, to trust.
    std::filesystem::path AuthorityFile() const { return m_authority.AuthorityFile(); }
    // The shop's names and ports at 127.0.0.1, as the client's resolve table takes them.
    std::vector<ResolveEntry> Resolve() const;
    // The same as the command line's arguments: --resolve HOST:PORT:127.0.0.1 ….
    std::vector<std::string> ResolveArguments() const;
    // How many times each picture (by path) was asked for, of the requests logged after the
    // first `skip`; waits until at least `atLeast` requests in all are logged.
    std::map<std::string, int> PictureRequests(std::size_t skip, std::size_t atLeast) const;
    // How many requests were logged so far.
    std::size_t Requests() const { return m_nginx.Log().size(); }

private:
    std::string Origin(std::size_t listener) const;

    test::TestAuthority m_authority;
    std::filesystem::path m_work;
    test::LoopbackNginx m_nginx;
};

}  // namespace fotomanta::bench
