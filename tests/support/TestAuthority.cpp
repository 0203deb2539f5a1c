#include "support/TestAuthority.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace fotomanta::test {
namespace {

constexpr long kDay = 24 * 60 * 60;

struct KeyFree {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct ExtensionFree {
    void operator()(X509_EXTENSION* extension) const noexcept { X509_EXTENSION_free(extension); }
};
struct BioFree {
    void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificatePointer = std::unique_ptr<X509, CertificateFree>;

void Check(bool ok, const char* what) {
    if (ok)
        return;
    char reason[256] = "";
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    ERR_clear_error();
    throw std::runtime_error(std::string("test authority: ") + what + ": " + reason);
}

Key NewKey() {
    // P-256 keys take a moment to make, where RSA keys would slow every test that makes a set.
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

struct Request {
    const char* commonName;
    long validFrom;  // seconds from now
    long validUntil;
    std::vector<std::pair<int, const char*>> extensions;  // NID and value, in OpenSSL's config syntax
};

// A certificate for `subjectKey`, signed by `issuerKey` in the name of `issuer` (null: itself).
CertificatePointer Make(const Request& request, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey) {
    CertificatePointer certificate(X509_new());
    Check(certificate != nullptr, "new certificate");
    X509* cert = certificate.get();
    Check(X509_set_version(cert, 2) == 1, "version");
    // A random serial: every set a test makes is a new set to any cache that sees it.
    unsigned char serial[8];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    serial[0] &= 0x7F;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    Check(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr, "serial");
    BN_free(number);
    Check(X509_gmtime_adj(X509_getm_notBefore(cert), request.validFrom) != nullptr, "not before");
    Check(X509_gmtime_adj(X509_getm_notAfter(cert), request.validUntil) != nullptr, "not after");
    Check(X509_set_pubkey(cert, subjectKey) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert);
    Check(
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Fotomanta tests"), -1, -1, 0) == 1,
        "organisation");
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(request.commonName), -1, -1,
                                     0) == 1,
          "common name");
    Check(X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1,
          "issuer");
    for (const auto& [nid, value] : request.extensions) {
        X509V3_CTX context;
        X509V3_set_ctx(&context, issuer != nullptr ? issuer : cert, cert, nullptr, nullptr, 0);
        const std::unique_ptr<X509_EXTENSION, ExtensionFree> extension(
            X509V3_EXT_conf_nid(nullptr, &context, nid, value));
        Check(extension != nullptr && X509_add_ext(cert, extension.get(), -1) == 1, value);
    }
    Check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signature");
    return certificate;
}

std::unique_ptr<BIO, BioFree> OpenForWriting(const std::filesystem::path& path) {
    std::unique_ptr<BIO, BioFree> file(BIO_new_file(path.c_str(), "w"));
    Check(file != nullptr, "open for writing");
    return file;
}

void Write(const std::filesystem::path& path, X509* certificate) {
    Check(PEM_write_bio_X509(OpenForWriting(path).get(), certificate) == 1, "write certificate");
}

void Write(const std::filesystem::path& path, EVP_PKEY* key) {
    Check(
        PEM_write_bio_PrivateKey(OpenForWriting(path).get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "write key");
    std::filesystem::permissions(path,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

const char* FileName(TestAuthority::Certificate which) {
    switch (which) {
        case TestAuthority::Certificate::Valid:
            return "valid.pem";
        case TestAuthority::Certificate::Expired:
            return "expired.pem";
        case TestAuthority::Certificate::OtherHost:
            return "other-host.pem";
        case TestAuthority::Certificate::SelfSigned:
            return "self-signed.pem";
        case TestAuthority::Certificate::ShopHost:
            return "shop-host.pem";
        case TestAuthority::Certificate::ImageHost:
            return "image-host.pem";
        case TestAuthority::Certificate::ShopServers:
            return "shop-servers.pem";
    }
    return "unknown.pem";
}

std::vector<std::pair<int, const char*>> ServerExtensions(const char* alternativeName,
                                                          bool signedByAuthority) {
    std::vector<std::pair<int, const char*>> extensions{
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_subject_alt_name, alternativeName},
        {NID_subject_key_identifier, "hash"},
    };
    if (signedByAuthority)
        extensions.emplace_back(NID_authority_key_identifier, "keyid:always");
    return extensions;
}

}  // namespace

TestAuthority::TestAuthority() {
    const Key authorityKey = NewKey();
    const CertificatePointer authority = Make({"Fotomanta test authority",
                                               -kDay,
                                               365 * kDay,
                                               {{NID_basic_constraints, "critical,CA:TRUE"},
                                                {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                                {NID_subject_key_identifier, "hash"}}},
                                              authorityKey.get(), nullptr, authorityKey.get());
    Write(AuthorityFile(), authority.get());
    Write(AuthorityKeyFile(), authorityKey.get());
    char hashedName[32];
    std::snprintf(hashedName, sizeof hashedName, "%08lx.0", X509_subject_name_hash(authority.get()));
    std::filesystem::create_directories(HashedFolder());
    Write(HashedFolder() / hashedName, authority.get());

    const Key serverKey = NewKey();
    Write(Folder() / "server-key.pem", serverKey.get());
    const auto signedBy = [&](const Request& request) {
        return Make(request, serverKey.get(), authority.get(), authorityKey.get());
    };
    Write(Folder() / FileName(Certificate::Valid),
          signedBy({"127.0.0.1", -kDay, 365 * kDay, ServerExtensions("IP:127.0.0.1", true)}).get());
    Write(Folder() / FileName(Certificate::Expired),
          signedBy({"127.0.0.1", -31 * kDay, -kDay, ServerExtensions("IP:127.0.0.1", true)}).get());
    Write(Folder() / FileName(Certificate::OtherHost),
          signedBy({"other.example", -kDay, 365 * kDay, ServerExtensions("DNS:other.example", true)}).get());
    for (const auto& [which, host] :
         {std::pair{Certificate::ShopHost, kShopHost}, std::pair{Certificate::ImageHost, kImageHost}}) {
        const std::string alternativeName = std::string("DNS:") + host;
        Write(Folder() / FileName(which),
              signedBy({host, -kDay, 365 * kDay, ServerExtensions(alternativeName.c_str(), true)}).get());
    }
    std::string shopServers;
    for (const char* host : kShopServers)
        shopServers += (shopServers.empty() ? "DNS:" : ",DNS:") + std::string(host);
    Write(Folder() / FileName(Certificate::ShopServers),
          signedBy({kShopServers[0], -kDay, 365 * kDay, ServerExtensions(shopServers.c_str(), true)}).get());
    Write(Folder() / FileName(Certificate::SelfSigned),
          Make({"127.0.0.1", -kDay, 365 * kDay, ServerExtensions("IP:127.0.0.1", false)}, serverKey.get(),
               nullptr, serverKey.get())
              .get());
}

TestAuthority::Identity TestAuthority::Server(Certificate which) const {
    return {Folder() / FileName(which), Folder() / "server-key.pem"};
}

}  // namespace fotomanta::test
