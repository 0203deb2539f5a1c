#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "FaultRunTest.h"
#include "FileComparison.h"

namespace fotomanta::test {
namespace {

// The shop lists five pictures; the fault meets the request of the third.
constexpr int kCount = 5;
constexpr int kFaulty = 3;
const std::string kBody = PictureBytes(kFaulty, 3000);
const std::vector<std::int32_t> kPositionsWhenPicture3Fails{2, 3, 4, 5};
const std::vector<std::int32_t> kPositionsWhenCompleted{2, 3, 4, 5, 5, 5, 5};

std::string PictureName(int n) {
    return std::to_string(n) + ".jpg";
}

std::string HeadWithHeaderLine(std::size_t lineLength) {
    const std::string name = "X-Long: ";
    return "HTTP/1.1 200 OK\r\n" + name + std::string(lineLength - name.size(), 'a') +
           "\r\nContent-Length: " + std::to_string(kBody.size()) + "\r\n\r\n";
}

std::string HeadWithManyHeaders(int count) {
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < count; ++i)
        head += "X-Filler-" + std::to_string(i) + ": value " + std::to_string(i) + "\r\n";
    return head + "Content-Length: " + std::to_string(kBody.size()) + "\r\n\r\n";
}

// A fault of the network or the peer while picture 3 comes, and what it leaves.
struct NetworkFault {
    std::string name;
    Step fault;
    std::string message;              // "" when the client's rules make it a success
    std::optional<std::string> file;  // what 3.jpg holds; nullopt: there is no 3.jpg
    // How many requests for picture 3 meet the fault: a kept connection that ends before any answer
    // byte gets the request once more on a fresh one, so such a fault stands only when it comes twice.
    int times = 1;
};

void PrintTo(const NetworkFault& fault, std::ostream* out) {
    *out << fault.name;
}

std::vector<NetworkFault> NetworkFaults() {
    const std::string reset = "Socket Error # 10054\r\nConnection reset by peer.";
    const std::string closed = "Connection Closed Gracefully.";
    const std::string chunked = ChunkedHead() + ChunkedBody(kBody, 1000);
    const std::size_t firstChunkData = ChunkedHead().size() + 5;  // behind "3e8\r\n"
    return {
        {"ResetInTheBody", SendThenReset(LengthHead(kBody.size()) + kBody.substr(0, 1200)), reset,
         std::nullopt},
        {"ResetInAChunkedBody", SendThenReset(chunked.substr(0, firstChunkData + 1500)), reset, std::nullopt},
        {"ResetBeforeAnyByte", SendThenReset(""), reset, std::nullopt, 2},
        {"CloseBeforeTheStatusLine", SendThenClose(""), closed, std::nullopt, 2},
        {"CloseInTheStatusLine", SendThenClose("HTTP/1.1 200"), closed, std::nullopt},
        {"CloseInChunkData", SendThenClose(chunked.substr(0, firstChunkData + 1500)), closed, std::nullopt},
        {"CloseBehindChunkData", SendThenClose(chunked.substr(0, firstChunkData + 1000)), closed,
         std::nullopt},
        {"CloseBetweenChunks", SendThenClose(chunked.substr(0, firstChunkData + 1002)), closed, std::nullopt},
        {"CloseInAChunkSizeLine", SendThenClose(chunked.substr(0, firstChunkData + 1003)), closed,
         std::nullopt},
        // The lines read so far are the whole header: the declared body never came, so it is empty.
        {"CloseInTheHeader", SendThenClose(LengthHead(kBody.size()).substr(0, 40)), "", ""},
        {"LengthBodyCutShort", SendThenClose(LengthHead(kBody.size()) + kBody.substr(0, 1234)), "",
         kBody.substr(0, 1234)},
        {"LengthBodyCutBeforeAnyByte", SendThenClose(LengthHead(kBody.size())), "", ""},
        {"HeaderLineOfTheLongestLength", Send(HeadWithHeaderLine(16384) + kBody), "", kBody},
        {"HeaderLineOneByteTooLong", Send(HeadWithHeaderLine(16385) + kBody), "Max line length exceeded.",
         std::nullopt},
        {"ChunkSizeLineTooLong", Send(ChunkedHead() + std::string(16384, '0') + "1\r\nx\r\n0\r\n\r\n"),
         "Max line length exceeded.", std::nullopt},
        {"TwentyThousandHeaderLines", Send(HeadWithManyHeaders(20000) + kBody), "", kBody},
        {"DeclaredLengthBeyondAnyBuffer", Send(LengthHead(1'000'000'000'000) + kBody.substr(0, 100)),
         "Answer body too large for the byte buffer.", std::nullopt},
        {"LengthBodyInSmallPieces", SendInPauses(LengthHead(1500) + kBody.substr(0, 1500), 7), "",
         kBody.substr(0, 1500)},
        {"ChunkedBodyInSmallPieces", SendInPauses(ChunkedHead() + ChunkedBody(kBody.substr(0, 1500), 300), 7),
         "", kBody.substr(0, 1500)},
    };
}

class NetworkFaultTest : public FaultRunTest, public ::testing::WithParamInterface<NetworkFault> {};

TEST_P(NetworkFaultTest, LeavesWhatItsCaseExpects) {
    const NetworkFault& c = GetParam();
    Files expected;
    std::vector<Step> pictures;
    for (int n = 1; n <= kCount; ++n) {
        const std::string body = PictureBytes(n, static_cast<std::size_t>(4000 - 700 * n));
        if (n == kFaulty) {
            pictures.insert(pictures.end(), static_cast<std::size_t>(c.times), c.fault);
            if (c.file)
                expected[PictureName(n)] = *c.file;
            continue;
        }
        pictures.push_back(Send(LengthHead(body.size()) + body));
        if (n < kFaulty || c.message.empty())
            expected[PictureName(n)] = body;
    }
    Serve(kCount, std::move(pictures));

    EXPECT_EQ(RunAndTakeFailure(), c.message);
    EXPECT_EQ(window.list.Count(), kCount);
    EXPECT_EQ(window.progress.Max(), kCount);
    ASSERT_TRUE(std::filesystem::is_directory(RunFolder()));
    EXPECT_TRUE(SameFiles(expected, FilesIn(RunFolder())));
    if (c.message.empty()) {
        EXPECT_EQ(window.positions, kPositionsWhenCompleted);
        EXPECT_TRUE(Asked());
        EXPECT_EQ(PictureRequests(), static_cast<std::size_t>(kCount + c.times - 1));
    } else {
        EXPECT_EQ(window.positions, kPositionsWhenPicture3Fails);
        EXPECT_FALSE(Asked()) << "no completion question after a failure";
        EXPECT_EQ(PictureRequests(), static_cast<std::size_t>(kFaulty + c.times - 1))
            << "no picture after the failing one";
    }
}

INSTANTIATE_TEST_SUITE_P(Picture3, NetworkFaultTest, ::testing::ValuesIn(NetworkFaults()),
                         [](const ::testing::TestParamInfo<NetworkFault>& param) {
                             return param.param.name;
                         });

}  // namespace
}  // namespace fotomanta::test
