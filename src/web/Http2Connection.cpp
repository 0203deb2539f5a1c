#include "web/Http2Connection.h"

#include <nghttp2/nghttp2.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <limits>
#include <map>

#include "common/Error.h"
#include "common/Utf.h"

namespace fotomanta {
namespace {

// Room for several TLS records per read.
constexpr std::size_t kReadRoom = 64 * 1024;
// How often a wait that may be woken looks whether it is.
constexpr std::chrono::milliseconds kWakeLook{2};
// RFC 9113, section 6.5.2: a window is at most 2^31 - 1 bytes, and a stream's may not be smaller
// than the protocol's default.
constexpr std::size_t kLargestWindow = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kSmallestWindow = 65535;
// The most room made for a body ahead of its bytes.
constexpr std::int64_t kMostReservedAhead = 64 * 1024 * 1024;

std::u16string Words(const std::string& text) {
    return Utf8ToUtf16(text);
}

nghttp2_nv Field(const std::string& name, const std::string& value) {
    return {reinterpret_cast<std::uint8_t*>(const_cast<char*>(name.data())),
            reinterpret_cast<std::uint8_t*>(const_cast<char*>(value.data())), name.size(), value.size(),
            NGHTTP2_NV_FLAG_NONE};
}

struct CallbacksFree {
    void operator()(nghttp2_session_callbacks* callbacks) const noexcept {
        nghttp2_session_callbacks_del(callbacks);
    }
};
struct OptionFree {
    void operator()(nghttp2_option* option) const noexcept { nghttp2_option_del(option); }
};
struct SessionFree {
    void operator()(nghttp2_session* session) const noexcept { nghttp2_session_del(session); }
};

}  // namespace

// nghttp2's session and what its callbacks learn, per stream, until the stream ends. The callbacks
// only record: no exception and no call back into nghttp2 happens inside them.
struct Http2Connection::Engine {
    struct Stream {
        EndedStream answer;
        std::size_t headerBytes = 0;
        bool whole = false;          // the answer's last frame has come
        std::size_t unconsumed = 0;  // body bytes not yet given back to the windows
        std::int64_t announced = 0;  // the answer's Content-Length, 0 when none came
        bool reserved = false;       // room for the whole body has been made, as the oldest stream
        bool roomMade = false;       // the body has room for its first bytes
    };

    std::unique_ptr<Connection> connection;
    std::unique_ptr<nghttp2_session, SessionFree> session;
    int ourStreams = 1;
    std::size_t streamWindow = 0;            // what a stream's answer may send before it is the oldest
    std::map<std::int32_t, Stream> streams;  // by stream id: the first is the oldest
    std::vector<EndedStream> ended;
    std::size_t closedUnconsumed = 0;  // bytes of ended streams not yet given back to the connection window
    std::string out;                   // frames nghttp2 has made, to go out with one send
    std::vector<ByteBuffer> spare;     // bodies given back, for the next streams' answers
    bool goneAway = false;             // the server's GOAWAY came, or the connection ended

    Stream* Find(std::int32_t id) {
        const auto found = streams.find(id);
        return found == streams.end() ? nullptr : &found->second;
    }

    // Ends every open stream as one to send again, with `reason` as its failure should it not go again.
    void EndAll(const std::u16string& reason) {
        goneAway = true;
        for (auto& [id, stream] : streams) {
            stream.answer.failure = reason;
            stream.answer.sendAgain = true;
            ended.push_back(std::move(stream.answer));
        }
        streams.clear();
    }

    // Makes room for the oldest stream's whole body, in a body given back where one is spare. Only
    // the oldest gets room ahead of its bytes: the others hold no more than their windows let in.
    void ReserveOldest() {
        if (streams.empty())
            return;
        Stream& oldest = streams.begin()->second;
        if (oldest.reserved || oldest.announced <= 0)
            return;
        oldest.reserved = true;
        oldest.roomMade = true;
        ByteBuffer& body = oldest.answer.body;
        const auto wanted = static_cast<std::int32_t>(std::min(oldest.announced, kMostReservedAhead));
        if (!spare.empty() && body.Size() < wanted) {
            // A body given back is in memory already: what came so far moves into it, which costs
            // less than the fresh pages of a larger room.
            ByteBuffer room = std::move(spare.back());
            spare.pop_back();
            room.Reserve(wanted);
            room.Write(body.Bytes());
            body = std::move(room);
        }
        body.Reserve(wanted);
    }

    // Room for the first bytes of a stream's answer: a body given back, whose pages are in memory
    // already, else room for what its window lets in, so that the body does not grow by copies.
    void MakeRoom(Stream& stream) {
        stream.roomMade = true;
        ByteBuffer& body = stream.answer.body;
        if (!spare.empty()) {
            body = std::move(spare.back());
            spare.pop_back();
        }
        if (stream.announced > 0)
            body.Reserve(static_cast<std::int32_t>(
                std::min<std::int64_t>(stream.announced, static_cast<std::int64_t>(streamWindow))));
    }

    // Gives back to the windows what ended streams held, and what the oldest stream has read.
    void Settle() {
        ReserveOldest();
        if (closedUnconsumed != 0) {
            nghttp2_session_consume_connection(session.get(), closedUnconsumed);
            closedUnconsumed = 0;
        }
        if (!streams.empty()) {
            auto& [id, oldest] = *streams.begin();
            if (oldest.unconsumed != 0) {
                nghttp2_session_consume(session.get(), id, oldest.unconsumed);
                oldest.unconsumed = 0;
            }
            // The streams held back may fill the connection's window before half of it is used,
            // when there are more of them than the windows were shared by, or their windows are at
            // the least: the oldest then gets room on the connection for what its own window takes.
            const std::int32_t wanted = nghttp2_session_get_stream_local_window_size(session.get(), id);
            const std::int32_t room = nghttp2_session_get_local_window_size(session.get());
            if (!oldest.whole && wanted > room)
                nghttp2_submit_window_update(session.get(), NGHTTP2_FLAG_NONE, 0, wanted - room);
        }
    }

    // Sends what nghttp2 has made; false (with every stream ended) when that fails.
    bool Flush() {
        if (const int result = nghttp2_session_send(session.get()); result != 0) {
            EndAll(Words(std::string("HTTP/2 failed: ") + nghttp2_strerror(result)));
            return false;
        }
        if (out.empty())
            return true;
        try {
            connection->Send({reinterpret_cast<const std::uint8_t*>(out.data()), out.size()});
        } catch (const Error& error) {
            out.clear();
            EndAll(error.Message());
            return false;
        }
        out.clear();
        return true;
    }

    static Engine& Of(void* user) { return *static_cast<Engine*>(user); }

    static ssize_t OnSend(nghttp2_session*, const std::uint8_t* data, std::size_t length, int, void* user) {
        Of(user).out.append(reinterpret_cast<const char*>(data), length);
        return static_cast<ssize_t>(length);
    }

    static int OnBeginHeaders(nghttp2_session*, const nghttp2_frame* frame, void* user) {
        // An interim answer's head (1xx) is followed by the real one: only the last counts.
        if (Stream* stream = Of(user).Find(frame->hd.stream_id); stream != nullptr &&
                                                                 stream->answer.head.statusCode >= 100 &&
                                                                 stream->answer.head.statusCode < 200) {
            stream->answer.head = AnswerHead();
        }
        return 0;
    }

    static int OnHeader(nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name,
                        std::size_t nameLength, const std::uint8_t* value, std::size_t valueLength,
                        std::uint8_t, void* user) {
        Stream* stream = Of(user).Find(frame->hd.stream_id);
        if (stream == nullptr)
            return 0;
        // RFC 9113, section 6.5.2: a field counts its name, its value and 32 bytes.
        stream->headerBytes += nameLength + valueLength + 32;
        if (stream->headerBytes > kMaxHeaderBytes) {
            stream->answer.failure =
                u"the answer's head is larger than " + Words(std::to_string(kMaxHeaderBytes)) + u" bytes";
            return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;  // resets this stream alone
        }
        const std::string_view fieldName(reinterpret_cast<const char*>(name), nameLength);
        const std::string_view fieldValue(reinterpret_cast<const char*>(value), valueLength);
        if (fieldName == "content-length") {
            // Room for the whole body is made once the stream is the oldest.
            std::from_chars(fieldValue.data(), fieldValue.data() + fieldValue.size(), stream->announced);
        }
        if (fieldName == ":status") {
            stream->answer.head.statusLine = "HTTP/2 " + std::string(fieldValue);
            stream->answer.head.statusCode = StatusCodeOf(stream->answer.head.statusLine);
        } else if (!fieldName.empty() && fieldName.front() != ':') {
            stream->answer.head.headers.emplace_back(fieldName, TrimBlanks(fieldValue));
        }
        return 0;
    }

    static int OnDataChunk(nghttp2_session*, std::uint8_t, std::int32_t id, const std::uint8_t* data,
                           std::size_t length, void* user) {
        Stream* stream = Of(user).Find(id);
        if (stream == nullptr)
            return 0;
        if (stream->answer.body.Size() >
            std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(length)) {
            stream->answer.failure = u"the answer is larger than 2 GiB";
            return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
        }
        if (!stream->roomMade)
            Of(user).MakeRoom(*stream);
        stream->answer.body.Write({data, length});
        stream->unconsumed += length;
        return 0;
    }

    static int OnFrame(nghttp2_session*, const nghttp2_frame* frame, void* user) {
        Engine& self = Of(user);
        if (frame->hd.type == NGHTTP2_GOAWAY) {
            self.goneAway = true;
            return 0;
        }
        if ((frame->hd.type == NGHTTP2_HEADERS || frame->hd.type == NGHTTP2_DATA) &&
            (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) != 0) {
            if (Stream* stream = self.Find(frame->hd.stream_id); stream != nullptr)
                stream->whole = true;
        }
        return 0;
    }

    static int OnStreamClose(nghttp2_session*, std::int32_t id, std::uint32_t errorCode, void* user) {
        Engine& self = Of(user);
        const auto found = self.streams.find(id);
        if (found == self.streams.end())
            return 0;
        Stream& stream = found->second;
        EndedStream& answer = stream.answer;
        if (!answer.failure.empty()) {
            // Failed here already: its head was too large.
        } else if (errorCode == NGHTTP2_REFUSED_STREAM) {
            // Refused, or left out by the server's GOAWAY: not processed, so it may go again.
            answer.failure = u"the server refused the request";
            answer.sendAgain = true;
            answer.refused = true;
        } else if (errorCode != NGHTTP2_NO_ERROR || !stream.whole) {
            answer.failure =
                u"the server reset the stream (" + Words(nghttp2_http2_strerror(errorCode)) + u")";
        } else if (answer.head.statusCode < 0) {
            answer.failure = u"the stream ended without an answer";
        }
        if (!answer.failure.empty()) {
            answer.body = ByteBuffer();
        }
        self.closedUnconsumed += stream.unconsumed;
        self.ended.push_back(std::move(answer));
        self.streams.erase(found);
        return 0;
    }
};

Http2Connection::Http2Connection(std::unique_ptr<Connection> connection, std::size_t budget, int streams,
                                 int sharing)
    : m_engine(std::make_unique<Engine>()) {
    Engine& engine = *m_engine;
    engine.connection = std::move(connection);
    engine.ourStreams = std::max(streams, 1);

    nghttp2_session_callbacks* made = nullptr;
    nghttp2_option* option = nullptr;
    if (nghttp2_session_callbacks_new(&made) != 0 || nghttp2_option_new(&option) != 0)
        throw Error(u"HTTP/2 cannot be set up: no memory");
    const std::unique_ptr<nghttp2_session_callbacks, CallbacksFree> callbacks(made);
    const std::unique_ptr<nghttp2_option, OptionFree> options(option);
    nghttp2_session_callbacks_set_send_callback(made, Engine::OnSend);
    nghttp2_session_callbacks_set_on_begin_headers_callback(made, Engine::OnBeginHeaders);
    nghttp2_session_callbacks_set_on_header_callback(made, Engine::OnHeader);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(made, Engine::OnDataChunk);
    nghttp2_session_callbacks_set_on_frame_recv_callback(made, Engine::OnFrame);
    nghttp2_session_callbacks_set_on_stream_close_callback(made, Engine::OnStreamClose);
    // The windows open again as the bytes are used, not as they arrive: that is what holds the budget.
    nghttp2_option_set_no_auto_window_update(option, 1);

    nghttp2_session* session = nullptr;
    if (nghttp2_session_client_new2(&session, made, &engine, option) != 0)
        throw Error(u"HTTP/2 cannot be set up: no memory");
    engine.session.reset(session);

    const std::size_t connectionWindow = std::clamp(budget, kSmallestWindow, kLargestWindow);
    // nghttp2 opens the connection's window again once half of it is used. The streams held back
    // stay within the other half, so that the oldest stream always has room.
    const std::size_t streamWindow =
        std::clamp(budget / 2 / static_cast<std::size_t>(std::clamp(sharing, 1, engine.ourStreams)),
                   kSmallestWindow, kLargestWindow);
    engine.streamWindow = streamWindow;
    const std::array<nghttp2_settings_entry, 3> settings{{
        {NGHTTP2_SETTINGS_ENABLE_PUSH, 0},
        {NGHTTP2_SETTINGS_INITIAL_WINDOW_SIZE, static_cast<std::uint32_t>(streamWindow)},
        {NGHTTP2_SETTINGS_MAX_HEADER_LIST_SIZE, static_cast<std::uint32_t>(kMaxHeaderBytes)},
    }};
    nghttp2_submit_settings(session, NGHTTP2_FLAG_NONE, settings.data(), settings.size());
    nghttp2_session_set_local_window_size(session, NGHTTP2_FLAG_NONE, 0,
                                          static_cast<std::int32_t>(connectionWindow));
    engine.Flush();
}

Http2Connection::~Http2Connection() = default;

void Http2Connection::Submit(std::int32_t tag, const std::string& scheme, const std::string& authority,
                             const std::string& path, const std::vector<HeaderField>& header) {
    static const std::string kMethod = ":method", kGet = "GET", kScheme = ":scheme",
                             kAuthority = ":authority", kPath = ":path";
    std::vector<nghttp2_nv> fields{Field(kMethod, kGet), Field(kScheme, scheme), Field(kAuthority, authority),
                                   Field(kPath, path)};
    for (const auto& [name, value] : header)
        fields.push_back(Field(name, value));
    Engine& engine = *m_engine;
    const std::int32_t id =
        nghttp2_submit_request(engine.session.get(), nullptr, fields.data(), fields.size(), nullptr, nullptr);
    EndedStream answer;
    answer.tag = tag;
    if (id < 0) {
        // No stream id is left on this connection: the request goes on the next one.
        answer.failure = Words(std::string("HTTP/2 failed: ") + nghttp2_strerror(id));
        answer.sendAgain = true;
        answer.refused = true;
        engine.goneAway = true;
        engine.ended.push_back(std::move(answer));
        return;
    }
    engine.streams[id].answer = std::move(answer);
}

int Http2Connection::Room() const {
    const Engine& engine = *m_engine;
    if (engine.goneAway)
        return 0;
    const std::uint32_t serverLimit =
        nghttp2_session_get_remote_settings(engine.session.get(), NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS);
    const auto limit =
        static_cast<int>(std::min<std::uint32_t>(serverLimit, static_cast<std::uint32_t>(engine.ourStreams)));
    return std::max(limit - Open(), 0);
}

void Http2Connection::GiveBack(ByteBuffer body) {
    body.SetPosition(0);
    body.SetSize(0);
    m_engine->spare.push_back(std::move(body));
}

std::size_t Http2Connection::Spare() const {
    return m_engine->spare.size();
}

void Http2Connection::ReleaseSpare() {
    m_engine->spare.clear();
}

bool Http2Connection::GoneAway() const {
    return m_engine->goneAway;
}

int Http2Connection::Open() const {
    return static_cast<int>(m_engine->streams.size());
}

void Http2Connection::Send() {
    m_engine->Flush();
}

std::vector<EndedStream> Http2Connection::Wait(const std::function<bool()>& wake) {
    Engine& engine = *m_engine;
    std::array<std::uint8_t, kReadRoom> room;
    for (;;) {
        engine.Flush();
        if (!engine.ended.empty() || engine.streams.empty())
            break;
        std::size_t got = 0;
        try {
            if (wake) {
                bool woken = false;
                while (!woken && !engine.connection->WaitReadable(kWakeLook))
                    woken = wake();
                if (woken)
                    break;
            }
            got = engine.connection->Read(room);
        } catch (const Error& error) {
            engine.EndAll(error.Message());
            break;
        }
        if (got == 0) {
            engine.EndAll(u"the server closed the connection before the answer was whole");
            break;
        }
        if (const ssize_t used = nghttp2_session_mem_recv(engine.session.get(), room.data(), got); used < 0) {
            engine.EndAll(Words(std::string("HTTP/2 failed: ") + nghttp2_strerror(static_cast<int>(used))));
            break;
        }
        engine.Settle();
    }
    std::vector<EndedStream> ended = std::move(engine.ended);
    engine.ended.clear();
    return ended;
}

}  // namespace fotomanta
