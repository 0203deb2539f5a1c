#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ByteBuffer.h"
#include "web/AnswerHead.h"
#include "web/Connection.h"

namespace fotomanta {

// One header field of a request or an answer, its name in lower case.
using HeaderField = std::pair<std::string, std::string>;

// A request stream that has ended, one way or the other.
struct EndedStream {
    // The caller's tag of the request.
    std::int32_t tag = 0;
    // The answer's head: "HTTP/2 200" as its status line, its fields without the pseudo-headers;
    // a status code of -1 when no head came.
    AnswerHead head;
    // The answer's body, whole when `failure` is empty.
    ByteBuffer body;
    // Why the stream failed, in words; empty when its answer came whole.
    std::u16string failure;
    // The request may go again on a new connection: the server refused it, left it out by its
    // GOAWAY, or the connection ended before its answer was whole.
    bool sendAgain = false;
    // Of those, the server said it did not process the request (refused, or left out by its
    // GOAWAY): it goes again whatever happened to it before.
    bool refused = false;
};

// A client's HTTP/2 connection over a connection whose server chose "h2": GET requests as streams,
// several at once, their answers read as they come. The answers held at any time stay within
// `budget` bytes, besides the oldest stream's, which always goes on: the connection's window is
// the budget, each stream's window half the budget shared by the streams expected at once, and only
// the oldest stream's window is opened again as its bytes come; should the streams held back fill
// the connection's window, the oldest gets room on it all the same. Only the oldest stream gets room
// for its whole body ahead of its bytes, from its Content-Length. Used by one thread.
class Http2Connection {
public:
    // The most bytes of one answer head.
    static constexpr std::size_t kMaxHeaderBytes = 16384;

    // Sends the connection preface and settings; `streams` is the most streams at once we ask for,
    // `sharing` (at most `streams`) how many are expected at once to share the budget's windows.
    Http2Connection(std::unique_ptr<Connection> connection, std::size_t budget, int streams, int sharing);
    ~Http2Connection();
    Http2Connection(const Http2Connection&) = delete;
    Http2Connection& operator=(const Http2Connection&) = delete;

    // Starts a GET for `path` at `scheme`://`authority` with `header` (lower-case names, no
    // Host or Connection), tagged `tag`.
    void Submit(std::int32_t tag, const std::string& scheme, const std::string& authority,
                const std::string& path, const std::vector<HeaderField>& header);
    // How many more streams may start now: the server's limit and ours less those open; 0 once the
    // connection cannot take new streams.
    int Room() const;
    // The streams started and not yet ended.
    int Open() const;
    // True once the connection takes no new streams: the server's GOAWAY came, or it ended.
    bool GoneAway() const;
    // Takes back an ended stream's body once used: a later oldest stream's answer is written into its room.
    void GiveBack(ByteBuffer body);
    // The bodies given back and not yet taken by a stream.
    std::size_t Spare() const;
    // Lets go of the bodies given back, as a connection kept idle holds no room.
    void ReleaseSpare();
    // Sends the requests submitted so far at once, without reading; a failure ends every stream,
    // and the next Wait gives them.
    void Send();
    // Sends and reads until at least one stream has ended, and gives those that have. When the
    // connection ends or fails, every stream still open ends as unprocessed. Raises Cancelled
    // when the client's cancel signal is raised. With `wake`, returns early, with none, once
    // `wake` (asked every few milliseconds while nothing arrives) says there is more to send.
    std::vector<EndedStream> Wait(const std::function<bool()>& wake = {});

    struct Engine;

private:
    std::unique_ptr<Engine> m_engine;
};

}  // namespace fotomanta
