/*
 * Starts an Xvfb of its own and talks to it over one xcb connection, so that tests can find,
 * inspect, capture and steer windows without a real screen. The constructor writes a random cookie
 * to an authority file, starts the server, reads the display number from a pipe and connects with
 * the same cookie; a failed step leaves its reason in m_failure and ends the set-up. The window
 * methods need that connection. Both waiting methods take events from its single queue, so an
 * event read by one is gone for the other.
 */
#include "PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "support/FolderFiles.h"

namespace fotomanta::test {
namespace {

constexpr auto kStartPatience = std::chrono::seconds(30);
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb hands out replies, events and errors as malloc'ed memory. A null pointer, its sign of
// failure or of an empty queue, gives an empty owner that tests as false.
template <class Reply>
ReplyPtr<Reply> Owned(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Writes a field as a two-byte length, high byte first, then the data. The 18 characters of the
// cookie name give the bytes 0x00 0x12. A size above 65535 does not fit.
void PutField(std::ofstream& out, const void* data, std::size_t size) {
    const char length[2] = {static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)};
    out.write(length, 2);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// An authority file with one entry for any host and display, as both the server (-auth) and
// the clients (XAUTHORITY) read it.
void WriteAuthority(const std::filesystem::path& file, const std::array<std::uint8_t, 16>& cookie) {
    // Closed on return, so the whole entry is on disk before the server is started.
    std::ofstream out(file, std::ios::binary);
    const char anyFamily[2] = {'\xFF', '\xFF'};
    out.write(anyFamily, 2);
    PutField(out, "", 0);  // address
    PutField(out, "", 0);  // display number
    PutField(out, kCookieName, std::strlen(kCookieName));
    PutField(out, cookie.data(), cookie.size());
}

// The display number that Xvfb writes, once it accepts clients, to the descriptor it was given.
std::optional<std::string> ReadDisplayNumber(int fd) {
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 100 ms, so the deadline is looked at even when nothing arrives.
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char c = 0;
        // End of file means that no process holds the write end any more, as when Xvfb has exited;
        // there is no point in waiting longer.
        if (::read(fd, &c, 1) != 1)
            return std::nullopt;
        // The newline ends the number: "99\n" gives "99", and the constructor makes ":99" of it.
        if (c == '\n')
            return number;
        number.push_back(c);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PrivateXServer::FindXvfb() {
    return FindProgram("Xvfb");
}

std::optional<std::string> PrivateXServer::FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin");
    // Folders are tried in the order of PATH and the first match wins. An empty entry, as in
    // "/bin::/usr/bin", leaves the bare name, which is looked up in the current folder.
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return std::nullopt;
}

PrivateXServer::PrivateXServer(const std::string& xvfb, const std::string& screen) {
    std::random_device random;
    for (std::uint8_t& byte : m_cookie)
        byte = static_cast<std::uint8_t>(random());
    WriteAuthority(m_dir.Path() / "Xauthority", m_cookie);

    int displayFd[2];
    // With O_CLOEXEC neither end leaks into programs started elsewhere; the write end is passed on
    // only by being listed in options.inherited.
    if (::pipe2(displayFd, O_CLOEXEC) != 0) {
        m_failure = "no pipe for the display number";
        return;
    }
    const std::filesystem::path log = m_dir.Path() / "Xvfb.log";
    ChildProcess::Options options;
    options.output = log;
    options.errors = log;
    options.inherited = {displayFd[1]};
    // With -displayfd the server picks a free display number itself and reports it, so servers
    // running side by side do not collide.
    m_xvfb = std::make_unique<ChildProcess>(
        std::vector<std::string>{xvfb, "-displayfd", std::to_string(displayFd[1]), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-auth", (m_dir.Path() / "Xauthority").string()},
        options);
    ::close(displayFd[1]);
    // Our copy of the write end has to be closed by now. While it is open, an Xvfb that dies
    // brings no end of file, and the read lasts the full 30 seconds.
    const std::optional<std::string> number = ReadDisplayNumber(displayFd[0]);
    ::close(displayFd[0]);
    if (!number) {
        m_failure = "Xvfb did not come up: " + ReadFile(log);
        return;
    }
    m_display = ":" + *number;

    // A modifiable copy, because xcb_auth_info_t takes plain char pointers.
    std::string name = kCookieName;
    xcb_auth_info_t auth{static_cast<int>(name.size()), name.data(), static_cast<int>(m_cookie.size()),
                         reinterpret_cast<char*>(m_cookie.data())};
    m_connection = xcb_connect_to_display_with_auth_info(m_display.c_str(), &auth, nullptr);
    // xcb returns a connection object even when connecting fails, so the error has to be asked
    // for; the destructor disconnects that object too.
    if (xcb_connection_has_error(m_connection) != 0) {
        m_failure = "cannot connect to Xvfb on " + m_display;
        return;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // Map notices of every top-level window, as a window manager gets them, and the root's
    // property changes, by which a window manager says what it manages and which window is active.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The checked form waits for the server's answer, so the events are already selected when the
    // constructor returns and no later map notice is missed.
    Owned(xcb_request_check(m_connection, xcb_change_window_attributes_checked(m_connection, m_root,
                                                                               XCB_CW_EVENT_MASK, &events)));
}

// This body runs before the members are destroyed, so the connection is closed ahead of the
// server's process object.
PrivateXServer::~PrivateXServer() {
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

// The authority file lies in this object's temporary folder, so clients given these variables need
// the object to outlive them.
std::vector<std::string> PrivateXServer::ClientEnvironment() const {
    return {"DISPLAY=" + m_display, "XAUTHORITY=" + (m_dir.Path() / "Xauthority").string()};
}

// Finds a window by its map notice, not by searching the tree: one whose notice was already
// consumed, for instance by WaitFor(), is not found. The name is read once, at the notice, so it
// must be set before the window is mapped.
std::optional<xcb_window_t> PrivateXServer::WaitForMappedWindow(const std::string& name,
                                                                std::chrono::seconds patience,
                                                                const std::function<bool()>& worthWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline && worthWaiting()) {
        // xcb may have queued events while it read a reply, and then the socket stays quiet; the
        // 100 ms limit makes sure the queue is still looked at.
        pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&ready, 1, 100);
        while (auto event = Owned(xcb_poll_for_event(m_connection))) {
            // The top bit marks an event sent by another client: 0x93 and 0x13 are both a map
            // notice.
            if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY)
                continue;
            const xcb_window_t window = reinterpret_cast<const xcb_map_notify_event_t*>(event.get())->window;
            if (Property(window, "_NET_WM_NAME") == name)
                return window;
        }
    }
    return std::nullopt;
}

// The position is relative to the parent, so under a window manager that frames windows it is the
// place within the frame, not on the screen.
PrivateXServer::Geometry PrivateXServer::WindowGeometry(xcb_window_t window) {
    const auto reply =
        Owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    if (!reply)
        return {};
    return {reply->x, reply->y, reply->width, reply->height};
}

// Returns the raw bytes whatever the property's type; a missing property and a vanished window
// both give an empty string. The limit counts 32-bit units, so 1 << 16 allows 262144 bytes and
// anything longer is cut.
std::string PrivateXServer::Property(xcb_window_t window, const std::string& name) {
    const auto reply = Owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, Atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
        nullptr));
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::string> PrivateXServer::AtomNames(xcb_window_t window, const std::string& property) {
    const std::string bytes = Property(window, property);
    std::vector<std::string> names;
    // Only whole atoms are read: 10 bytes give two, and the last 2 bytes are ignored. Atoms that
    // the server cannot name are left out, so the result may be shorter than the property.
    for (std::size_t at = 0; at + sizeof(xcb_atom_t) <= bytes.size(); at += sizeof(xcb_atom_t)) {
        xcb_atom_t atom = 0;
        std::memcpy(&atom, bytes.data() + at, sizeof atom);
        const auto reply =
            Owned(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
        if (reply)
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

// Asks the window's client to close it, as a window manager does for the close button; the client
// decides what happens. With an empty event mask the message goes to the client that created the
// window.
void PrivateXServer::SendDeleteWindow(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("WM_PROTOCOLS");
    message.data.data32[0] = Atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

// Meant for properties of 32-bit items; leftover bytes are dropped, so 10 bytes give two values.
std::vector<std::uint32_t> PrivateXServer::Cardinals(xcb_window_t window, const std::string& name) {
    const std::string bytes = Property(window, name);
    std::vector<std::uint32_t> values(bytes.size() / sizeof(std::uint32_t));
    // An empty vector may hold no storage at all, which memcpy must not be given.
    if (!values.empty())
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(std::uint32_t));
    return values;
}

// None stands for a failed query, but is also the true answer for the root window.
xcb_window_t PrivateXServer::Parent(xcb_window_t window) {
    const auto reply =
        Owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    return reply ? reply->parent : xcb_window_t{XCB_WINDOW_NONE};
}

// The X server lists children from the bottom of the stack to the top.
std::vector<xcb_window_t> PrivateXServer::Children(xcb_window_t window) {
    const auto reply =
        Owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!reply)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return {children, children + xcb_query_tree_children_length(reply.get())};
}

// Viewable means that the window and all its ancestors are mapped; other windows may still cover
// it.
bool PrivateXServer::Viewable(xcb_window_t window) {
    const auto reply = Owned(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window must be viewable, or the server refuses the request and the image comes back empty. A
// window of 100 by 50 needs 5000 pixels, that is 20000 bytes; a shorter reply also gives an empty
// image.
PrivateXServer::Image PrivateXServer::Capture(xcb_window_t window) {
    const Geometry geometry = WindowGeometry(window);
    const auto reply =
        Owned(xcb_get_image_reply(m_connection,
                                  xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                static_cast<std::uint16_t>(geometry.width),
                                                static_cast<std::uint16_t>(geometry.height), ~0u),
                                  nullptr));
    Image image;
    const std::size_t count =
        static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height);
    // The screen is 24 bits deep: a pixel takes 32 bits, the top byte unused.
    if (!reply || count == 0 || static_cast<std::size_t>(xcb_get_image_data_length(reply.get())) < count * 4)
        return image;
    image.width = geometry.width;
    image.height = geometry.height;
    image.pixels.resize(count);
    std::memcpy(image.pixels.data(), xcb_get_image_data(reply.get()), count * 4);
    // Clears the unused byte so that equal colours compare equal: 0xFF336699 becomes 0x336699.
    for (std::uint32_t& pixel : image.pixels)
        pixel &= 0xFFFFFF;
    return image;
}

xcb_window_t PrivateXServer::CreateNamedWindow(const std::string& name, int width, int height) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    const std::uint32_t background = screen->white_pixel;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0,
                      static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
    // Set before mapping, because WaitForMappedWindow() reads the name when the map notice
    // arrives.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, Atom("_NET_WM_NAME"),
                        Atom("UTF8_STRING"), 8, static_cast<std::uint32_t>(name.size()), name.data());
    xcb_map_window(m_connection, window);
    // No reply is awaited here, so without the flush the requests could stay in xcb's buffer.
    xcb_flush(m_connection);
    return window;
}

void PrivateXServer::DestroyWindow(xcb_window_t window) {
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
}

// The message names the window but goes to the root, where a window manager listens for such
// requests. It returns without waiting for the change, and with no window manager running nothing
// acts on it.
void PrivateXServer::Activate(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom("_NET_ACTIVE_WINDOW");
    // The request comes from a pager, which a window manager grants whatever window has the focus.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection);
}

// The condition is tested before the clock, so it is tried once even with no patience left. Events
// serve only to wake the loop and are thrown away, map notices included. The 20 ms limit also
// catches changes that send no event, such as a process ending.
bool PrivateXServer::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pollfd ready{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&ready, 1, 20);
        while (Owned(xcb_poll_for_event(m_connection))) {
        }
    }
    return true;
}

// The 0 tells the server to create a missing atom, so None comes back only when the request fails.
xcb_atom_t PrivateXServer::Atom(const std::string& name) {
    const auto reply = Owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace fotomanta::test
