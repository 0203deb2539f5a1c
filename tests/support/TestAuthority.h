#pragma once

#include <filesystem>

#include "support/TempDir.h"

namespace fotomanta::test {

// A certificate authority made when a test runs, and server certificates, as PEM files in a
// temporary folder of its own that goes with it. Nothing of it is committed: every key is new.
class TestAuthority {
public:
    // The server certificates on offer; all but SelfSigned are signed by the authority.
    enum class Certificate {
        Valid,        // for the address 127.0.0.1, valid from yesterday for a year
        Expired,      // for 127.0.0.1, valid for a month that ended yesterday
        OtherHost,    // valid, for the name other.example only
        SelfSigned,   // valid, for 127.0.0.1, signed by its own key
        ShopHost,     // valid, for the name kShopHost only, reached through the client's resolve table
        ImageHost,    // valid, for the name kImageHost only
        ShopServers,  // valid, for the names of kShopServers, reached through the client's lookup
    };

    // The host names of ShopHost and ImageHost, in a domain kept for tests (RFC 2606).
    static constexpr const char* kShopHost = "shop.fotomanta.test";
    static constexpr const char* kImageHost = "img.fotomanta.test";
    // The picture and description servers that the real 1688 and AliExpress pages of the fixtures
    // name, for a test that serves them on 127.0.0.1; never looked up beyond the test's resolver.
    static constexpr const char* kShopServers[] = {"cbu01.alicdn.com", "ae01.alicdn.com", "itemcdn.tmall.com",
                                                   "aeproductsourcesite.alicdn.com"};

    // A certificate and its private key, as a server is given them.
    struct Identity {
        std::filesystem::path certificate;
        std::filesystem::path key;
    };

    // Makes the authority and every certificate; raises std::runtime_error when that fails.
    TestAuthority();

    // The authority's certificate: the file to trust (--cacert, ClientSettings::extraAuthorityFile).
    std::filesystem::path AuthorityFile() const { return m_dir.Path() / "authority.pem"; }
    // The authority's private key, for a test that signs more certificates.
    std::filesystem::path AuthorityKeyFile() const { return m_dir.Path() / "authority-key.pem"; }
    // A folder that holds the authority's certificate under its hashed name ("5ad8a5d6.0"), as the
    // folder of a system's certificate store does: for SSL_CERT_DIR.
    std::filesystem::path HashedFolder() const { return m_dir.Path() / "hashed"; }
    // One of the server certificates, with the server key that all of them share.
    Identity Server(Certificate which) const;
    // The folder that holds every file.
    const std::filesystem::path& Folder() const { return m_dir.Path(); }

private:
    TempDir m_dir;
};

}  // namespace fotomanta::test
