// HttpClient::FetchMany against nginx on 127.0.0.1 with TLS and HTTP/2, certificates made when the
// tests run: every address ends once, on the caller's thread, after it started, with its bytes or
// its failure in words, again over the connections kept; a hook that raises stops the fetch and
// nothing is told after it. These
// tests run under ThreadSanitizer too: the HTTP/1.1 connections work on threads of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "common/Cancelled.h"
#include "common/Error.h"
#include "common/Utf.h"
#include "support/FolderFiles.h"
#include "support/GalleryPages.h"
#include "support/LoopbackNginx.h"
#include "support/NginxTlsTest.h"
#include "web/HttpClient.h"

namespace fotomanta {
namespace {

using test::LoopbackNginx;
using Certificate = test::TestAuthority::Certificate;

constexpr int kPictures = 20;

class FetchManyTest : public test::NginxTlsTest {
protected:
    void SetUp() override {
        NginxTlsTest::SetUp();
        if (IsSkipped())
            return;
        test::NginxSetup setup;
        const auto identity = Authority().Server(Certificate::Valid);
        setup.tls.push_back({identity.certificate, identity.key, 0, {}, false, true});
        m_nginx = std::make_unique<LoopbackNginx>(setup);
        ASSERT_TRUE(m_nginx->Ready()) << m_nginx->ErrorLog();
        for (int n = 0; n < kPictures; ++n) {
            m_pictures.push_back(test::PictureBytes("jpg", 50'000 + 10 * static_cast<std::size_t>(n),
                                                    static_cast<unsigned>(n)));
            test::WriteFile(m_nginx->Root() / "p" / std::to_string(n), m_pictures.back());
        }
    }

    // Every picture, on https or http, with picture 7 missing.
    std::vector<std::u16string> Addresses(bool secure) const {
        std::vector<std::u16string> addresses;
        for (int n = 0; n < kPictures; ++n) {
            const std::string path = n == 7 ? "/none" : "/p/" + std::to_string(n);
            addresses.push_back(Utf8ToUtf16(secure ? m_nginx->HttpsUrl(path) : m_nginx->HttpUrl(path)));
        }
        return addresses;
    }

    ClientSettings Settings(bool offerHttp2, int parallelMax = 0) const {
        ClientSettings settings;
        settings.allowHttps = true;
        settings.extraAuthorityFile = Authority().AuthorityFile().string();
        settings.offerHttp2 = offerHttp2;
        settings.parallelMax = parallelMax;
        return settings;
    }

    std::unique_ptr<LoopbackNginx> m_nginx;
    std::vector<std::string> m_pictures;
};

TEST_F(FetchManyTest, EachAddressEndsOnceOnTheCallersThreadWithItsBytesOrItsFailure) {
    struct Case {
        const char* name;
        bool secure;
        bool offerHttp2;
        int parallelMax;
        std::u16string missing;
    };
    const Case cases[] = {
        {"HTTP/2", true, true, 0, u"HTTP/2 404"},
        {"HTTP/1.1 over TLS", true, false, 0, u"HTTP/1.1 404 Not Found"},
        {"plain HTTP/1.1", false, true, 4, u"HTTP/1.1 404 Not Found"},
        {"one after another", true, true, 1, u"HTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client(Settings(c.offerHttp2, c.parallelMax));
        // The second round goes over the connections that the first kept.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::thread::id caller = std::this_thread::get_id();
            std::set<std::int32_t> started;
            std::map<std::int32_t, std::string> bodies;
            std::map<std::int32_t, std::u16string> failures;
            FetchHooks hooks;
            hooks.started = [&](std::int32_t index) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_TRUE(started.insert(index).second) << index;
            };
            hooks.ended = [&](std::int32_t index, ByteBuffer& body, const std::u16string& failure) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
                EXPECT_EQ(started.count(index), 1u) << "ended before it started: " << index;
                EXPECT_EQ(bodies.count(index) + failures.count(index), 0u) << "ended twice: " << index;
                if (failure.empty())
                    bodies[index] = std::string(body.Bytes().begin(), body.Bytes().end());
                else
                    failures[index] = failure;
            };
            client.FetchMany(Addresses(c.secure), hooks);
            EXPECT_EQ(started.size(), static_cast<std::size_t>(kPictures));
            EXPECT_EQ(failures, (std::map<std::int32_t, std::u16string>{{7, c.missing}}));
            ASSERT_EQ(bodies.size(), static_cast<std::size_t>(kPictures - 1));
            for (const auto& [index, bytes] : bodies)
                EXPECT_TRUE(bytes == m_pictures[static_cast<std::size_t>(index)]) << index;
        }
    }
}

TEST_F(FetchManyTest, OverHttp1TheAnswersHeldAndBeingReceivedStayWithinTheBudget) {
    // Room for two of the pictures at once, not three: no more than two may be in flight or waiting
    // for the caller, again over the connections kept.
    ClientSettings settings = Settings(false, 6);
    settings.inFlightBudget = 120'000;
    HttpClient client(settings);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int held = 0;
        int mostHeld = 0;
        std::size_t ended = 0;
        FetchHooks hooks;
        hooks.started = [&](std::int32_t) { mostHeld = std::max(mostHeld, ++held); };
        hooks.ended = [&](std::int32_t, ByteBuffer&, const std::u16string&) {
            --held;
            ++ended;
        };
        client.FetchMany(Addresses(true), hooks);
        EXPECT_EQ(ended, static_cast<std::size_t>(kPictures));
        EXPECT_EQ(mostHeld, 2);
    }
}

TEST_F(FetchManyTest, OverHttp2ABudgetOfFewPicturesStillBringsThemAllWhole) {
    // The streams' windows are at their least, 64 KiB, and more of them are open than the
    // connection's window holds: pictures held back must not keep the oldest from coming. Again on a
    // connection kept from a fetch of two, whose windows were shared by two.
    ClientSettings settings = Settings(true);
    settings.inFlightBudget = 256 << 10;
    std::vector<std::u16string> addresses;
    std::vector<std::string> pictures;
    for (int n = 0; n < 8; ++n) {
        pictures.push_back(test::PictureBytes("jpg", 100'000, static_cast<unsigned>(100 + n)));
        test::WriteFile(m_nginx->Root() / "big" / std::to_string(n), pictures.back());
        addresses.push_back(Utf8ToUtf16(m_nginx->HttpsUrl("/big/" + std::to_string(n))));
    }
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "kept connection" : "new connection");
        HttpClient client(settings);
        if (kept)
            client.FetchMany({addresses[0], addresses[1]},
                             {[](std::int32_t) {}, [](std::int32_t, ByteBuffer&, const std::u16string&) {}});
        std::map<std::int32_t, std::string> bodies;
        FetchHooks hooks;
        hooks.started = [](std::int32_t) {};
        hooks.ended = [&](std::int32_t index, ByteBuffer& body, const std::u16string& failure) {
            EXPECT_EQ(failure, u"") << index;
            bodies[index] = std::string(body.Bytes().begin(), body.Bytes().end());
        };
        client.FetchMany(addresses, hooks);
        ASSERT_EQ(bodies.size(), pictures.size());
        for (const auto& [index, bytes] : bodies)
            EXPECT_TRUE(bytes == pictures[static_cast<std::size_t>(index)]) << index;
    }
}

TEST_F(FetchManyTest, AHookThatRaisesStopsTheFetchAndNothingIsToldAfterIt) {
    struct Case {
        const char* name;
        bool offerHttp2;
        bool cancel;  // else a failure of the caller's own, as a full disk
    };
    const Case cases[] = {
        {"HTTP/2, cancelled", true, true},
        {"HTTP/2, failed", true, false},
        {"HTTP/1.1, cancelled", false, true},
        {"HTTP/1.1, failed", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpClient client(Settings(c.offerHttp2));
        int ended = 0;
        bool raised = false;
        FetchHooks hooks;
        hooks.started = [](std::int32_t) {};
        hooks.ended = [&](std::int32_t, ByteBuffer&, const std::u16string&) {
            EXPECT_FALSE(raised) << "told of a picture after the fetch was stopped";
            if (++ended == 3) {
                raised = true;
                if (c.cancel)
                    throw Cancelled();
                throw Error(u"the disk is full");
            }
        };
        if (c.cancel)
            EXPECT_THROW(client.FetchMany(Addresses(true), hooks), Cancelled);
        else
            EXPECT_THROW(client.FetchMany(Addresses(true), hooks), Error);
        EXPECT_EQ(ended, 3);
    }
}

}  // namespace
}  // namespace fotomanta
