"""An HTTP/2 server over TLS on 127.0.0.1 that serves pictures and breaks in one way a test chooses.

usage: Http2FaultServer.py PORT CERTIFICATE KEY FOLDER FAULT

GET /p/N answers with the bytes of FOLDER/N. FAULT is one of these, or several joined by '+':
  none       every picture whole
  reset      /p/3 is reset (RST_STREAM, INTERNAL_ERROR)
  notfound   /p/2 is a 404
  bigheader  /p/4 has a header block of some 20 KB
  goaway     the first connection answers its first four requests, then sends GOAWAY and closes
  goawayevery  every connection answers its first three requests, then sends GOAWAY and closes
  cut        the first connection sends half of /p/5 and closes in the middle of it
  nowindow   the server's own window is 0 and never opens: it reads no request body
  redirect   /p/6 is a 302 to /moved/6, which answers with picture 6
  ahead      on the first connection, /p/12, the last picture of a list's first page (/p/7 to /p/12),
             is held until a request for one of the second page's (/p/1 to /p/6) comes, at most 5 s;
             FOLDER/ahead.log then says "ahead /p/N" of the first such request, or "nothing came ahead".
             /p/11 is held until GET /desc comes (the second page's description, which the client
             asks for once it knows that page's pictures), at most 5 s, so that the client does
             not wait for /p/12 alone before it knows what it could ask for ahead
  recookie   /p/12's answer sets the cookie item1=again (GET /item/1 set item1=1)
  holddesc   the answer of GET /desc is held until a picture is asked for over HTTP/2, at most 5 s;
             FOLDER/desc.log then says "after /p/N" of that picture, or "no picture came"
A connection that picks no protocol by ALPN speaks HTTP/1.1, one request a connection: GET /desc
answers with the bytes of FOLDER/desc, GET /item/N with those of FOLDER/item-N as a page that sets
the cookie itemN=N; anything else is a 404.
A request whose header fields are not those the gallery mode sends, with or without its cookies,
in their order, is a 400.
Whatever the fault, GET /p/N?after=PATH is answered only once PATH has been answered on the same
connection, so that a test knows which answer came first; when nothing has come for 10 s it is
answered all the same, and "!waited-in-vain" logged as if it were a request.
Each connection that gets as far as HTTP/2 adds a line to FOLDER/connections.log, and each request
a line "CONNECTION PATH" to FOLDER/requests.log as it arrives ("http/1.1 PATH" over HTTP/1.1).
FOLDER/cookies.log has "PATH COOKIE" for each request over HTTP/2 that carries cookies.
"""
import os
import select
import socket
import ssl
import sys
import threading
import time
import urllib.parse

import h2.config
import h2.connection
import h2.events
import h2.errors
import h2.exceptions
import h2.settings

port, certificate, key, folder = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
faults = set(sys.argv[5].split('+'))
lock = threading.Lock()
connections = 0
# How long an answer that a fault holds back waits for what it waits for.
HOLD_SECONDS = 5
HELD_PICTURE = '/p/12'
SECOND_PAGE = ['/p/' + str(n) for n in range(1, 7)]
picture_asked = threading.Event()  # set by the first picture request over HTTP/2
description_asked = threading.Event()  # set by the first GET /desc
first_picture = []


def note(log, line):
    with lock:
        with open(os.path.join(folder, log), 'a') as out:
            out.write(line + '\n')


# The request's fields as the gallery mode sends them over HTTP/2: its HTTP/1.1 header lower-cased,
# after the pseudo-headers, without Host.
EXPECTED_FIELDS = [b':method', b':scheme', b':authority', b':path', b'content-type', b'accept',
                   b'accept-encoding', b'user-agent']
COOKIE_FIELDS = [b'cookie', b'cookie2']


def picture(path):
    for prefix in ('/p/', '/moved/'):
        if path.startswith(prefix):
            break
    else:
        return None
    name = os.path.join(folder, path[len(prefix):].partition('?')[0])
    if not os.path.isfile(name):
        return None
    with open(name, 'rb') as source:
        return source.read()


class Session:
    def __init__(self, sock, number):
        self.sock = sock
        self.number = number
        settings = {h2.settings.SettingCodes.INITIAL_WINDOW_SIZE: 0} if 'nowindow' in faults else {}
        self.conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False))
        self.conn.local_settings = h2.settings.Settings(client=False, initial_values=settings)
        self.pending = {}  # stream id -> bytes still to send
        self.paths = {}  # stream id -> the path it asked for
        self.answered = 0
        self.answered_paths = set()
        self.held = []  # (stream id, header fields) of the requests waiting for their after=
        self.withheld = {}  # path -> (stream id, answer fields, body, until when) held by a fault
        self.ahead = None  # the first request of the second page while /p/12 is withheld
        self.patient = True
        self.over = False

    def flush(self):
        data = self.conn.data_to_send()
        if data:
            self.sock.sendall(data)

    def push(self):
        while True:
            for stream_id in list(self.pending):
                body = self.pending[stream_id]
                while body:
                    room = min(self.conn.local_flow_control_window(stream_id),
                               self.conn.max_outbound_frame_size)
                    if room <= 0:
                        break
                    self.conn.send_data(stream_id, body[:room])
                    body = body[room:]
                if body:
                    self.pending[stream_id] = body
                else:
                    del self.pending[stream_id]
                    self.conn.end_stream(stream_id)
                    self.answered += 1
                    self.answered_paths.add(self.paths.pop(stream_id))
            if not self.release():
                break
        self.flush()
        if self.last_stream() and self.answered >= (self.last_stream() + 1) // 2 and not self.pending:
            self.conn.close_connection(last_stream_id=self.last_stream())
            self.flush()
            self.over = True
            self.linger()

    def linger(self):
        """Closes as a server should after its GOAWAY: no more to send, what the client still sends read."""
        self.sock.settimeout(5)
        try:
            while self.sock.recv(65536):
                pass
        except OSError:
            pass

    def log(self, what):
        note('requests.log', '%d %s' % (self.number, what))

    def arrived(self, headers):
        """Notes a request as it comes, before it is answered or held."""
        fields = dict(headers)
        path = fields[b':path'].decode()
        self.log(path)
        with lock:
            if not first_picture:
                first_picture.append(path)
        picture_asked.set()
        if HELD_PICTURE in self.withheld and path in SECOND_PAGE and self.ahead is None:
            self.ahead = path
            note('ahead.log', 'ahead ' + path)
        if b'cookie' in fields:
            note('cookies.log', path + ' ' + fields[b'cookie'].decode())

    def released(self, path):
        """Whether what the withheld answer of `path` waits for has come."""
        if path == HELD_PICTURE:
            return self.ahead is not None
        return description_asked.is_set()

    def release_withheld(self):
        """Sends on the withheld answers whose wait is over."""
        for path in list(self.withheld):
            stream_id, fields, body, until = self.withheld[path]
            came = self.released(path)
            if not came and time.monotonic() < until:
                continue
            del self.withheld[path]
            if path == HELD_PICTURE and not came:
                note('ahead.log', 'nothing came ahead')
            self.conn.send_headers(stream_id, fields)
            self.pending[stream_id] = body
            self.paths[stream_id] = path

    def release(self):
        """Answers the held requests whose after= has been answered; true when there were any."""
        ready = [(stream_id, headers) for stream_id, headers in self.held if not self.waits(headers)]
        self.held = [entry for entry in self.held if entry not in ready]
        for stream_id, headers in ready:
            self.request(stream_id, headers)
        return bool(ready)

    def waits(self, headers):
        """True when the request names an after= that has not been answered yet."""
        query = urllib.parse.urlsplit(dict(headers).get(b':path', b'').decode()).query
        after = urllib.parse.parse_qs(query).get('after')
        return self.patient and after is not None and after[0] not in self.answered_paths

    def last_stream(self):
        """The last stream this connection answers before its GOAWAY; 0: no GOAWAY."""
        if 'goaway' in faults and self.number == 1:
            return 7
        if 'goawayevery' in faults:
            return 5
        return 0

    def request(self, stream_id, headers):
        fields = dict(headers)
        path = fields.get(b':path', b'').decode()
        # The server's library moves the cookie field behind the others as it joins its pieces.
        names = [name for name, _ in headers if name not in COOKIE_FIELDS]
        cookies = {name for name, _ in headers if name in COOKIE_FIELDS}
        if names != EXPECTED_FIELDS or cookies not in (set(), set(COOKIE_FIELDS)) or \
                fields[b':method'] != b'GET' or fields[b':scheme'] != b'https' or \
                fields[b'accept-encoding'] != b'identity':
            self.conn.send_headers(stream_id, [(':status', '400')], end_stream=True)
            return
        if self.waits(headers):
            self.held.append((stream_id, headers))
            return
        if 'redirect' in faults and path == '/p/6':
            self.conn.send_headers(stream_id, [(':status', '302'), ('location', '/moved/6')], end_stream=True)
            self.answered_paths.add(path)
            return
        if self.last_stream() and stream_id > self.last_stream():
            return  # left out by the GOAWAY to come
        body = picture(path)
        if body is None or ('notfound' in faults and path == '/p/2'):
            self.conn.send_headers(stream_id, [(':status', '404'), ('content-length', '9')])
            self.conn.send_data(stream_id, b'not found', end_stream=True)
            self.answered_paths.add(path)
            return
        if 'reset' in faults and path == '/p/3':
            self.conn.reset_stream(stream_id, h2.errors.ErrorCodes.INTERNAL_ERROR)
            self.answered_paths.add(path)
            return
        fields = [(':status', '200'), ('content-type', 'image/jpeg'), ('content-length', str(len(body)))]
        if 'bigheader' in faults and path == '/p/4':
            fields.append(('x-filler', 'a' * 20000))
        if 'recookie' in faults and path == HELD_PICTURE:
            fields.append(('set-cookie', 'item1=again; Path=/'))
        if 'ahead' in faults and path in (HELD_PICTURE, '/p/11') and self.number == 1:
            self.withheld[path] = (stream_id, fields, body, time.monotonic() + HOLD_SECONDS)
            return
        self.conn.send_headers(stream_id, fields)
        if 'cut' in faults and self.number == 1 and path == '/p/5':
            self.conn.send_data(stream_id, body[:len(body) // 2])
            self.flush()
            self.sock.shutdown(socket.SHUT_RDWR)
            self.over = True
            return
        self.pending[stream_id] = body
        self.paths[stream_id] = path

    def run(self):
        self.conn.initiate_connection()
        self.flush()
        while not self.over:
            # While a fault holds answers back, what they wait for is looked at now and then.
            if self.withheld and not self.sock.pending() and not select.select([self.sock], [], [], 0.02)[0]:
                self.release_withheld()
                self.push()
                continue
            self.sock.settimeout(10 if self.held else None)
            try:
                data = self.sock.recv(65536)
            except TimeoutError:
                self.log('!waited-in-vain')
                self.patient = False
                self.push()
                continue
            if not data:
                return
            for event in self.conn.receive_data(data):
                if isinstance(event, h2.events.RequestReceived):
                    self.arrived(event.headers)
                    self.request(event.stream_id, event.headers)
                    if self.over:
                        return
                elif isinstance(event, h2.events.ConnectionTerminated):
                    return
            self.release_withheld()
            self.push()


def serve_http1(sock):
    """One request over HTTP/1.1: the description, an item page, or a 404."""
    head = b''
    while b'\r\n\r\n' not in head:
        data = sock.recv(65536)
        if not data:
            return
        head += data
    path = head.split(b' ')[1].decode() if head.count(b' ') >= 2 else ''
    note('requests.log', 'http/1.1 ' + path)
    fields = 'Content-Type: text/plain; charset=utf-8\r\n'
    if path == '/desc':
        name = os.path.join(folder, 'desc')
    elif path.startswith('/item/') and path[6:].isdigit():
        number = path[6:]
        name = os.path.join(folder, 'item-' + number)
        fields = 'Content-Type: text/html; charset=utf-8\r\n'
        fields += 'Set-Cookie: item%s=%s; Path=/\r\n' % (number, number)
    else:
        name = ''
    if not os.path.isfile(name):
        sock.sendall(b'HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n')
        return
    if path == '/desc':
        description_asked.set()
    if path == '/desc' and 'holddesc' in faults:
        came = picture_asked.wait(HOLD_SECONDS)
        with lock:
            line = 'after ' + first_picture[0] if came else 'no picture came'
        note('desc.log', line)
    with open(name, 'rb') as source:
        body = source.read()
    sock.sendall(('HTTP/1.1 200 OK\r\n%sContent-Length: %d\r\nConnection: close\r\n\r\n' %
                  (fields, len(body))).encode() + body)


def serve(raw):
    global connections
    try:
        with context.wrap_socket(raw, server_side=True) as sock:
            if sock.selected_alpn_protocol() != 'h2':
                serve_http1(sock)
                return
            with lock:
                connections += 1
                number = connections
                with open(os.path.join(folder, 'connections.log'), 'a') as log:
                    log.write('connection\n')
            Session(sock, number).run()
    except (OSError, ssl.SSLError, h2.exceptions.ProtocolError):
        pass


context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
context.set_alpn_protocols(['h2'])
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(('127.0.0.1', int(port)))
listener.listen(16)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
