"""An HTTP/2 server over TLS on 127.0.0.1 that serves pictures and breaks in one way a test chooses.

usage: Http2FaultServer.py PORT CERTIFICATE KEY FOLDER FAULT

GET /p/N answers with the bytes of FOLDER/N. FAULT is one of:
  none       every picture whole
  reset      /p/3 is reset (RST_STREAM, INTERNAL_ERROR)
  notfound   /p/2 is a 404
  bigheader  /p/4 has a header block of some 20 KB
  goaway     the first connection answers its first four requests, then sends GOAWAY and closes
  goawayevery  every connection answers its first three requests, then sends GOAWAY and closes
  cut        the first connection sends half of /p/5 and closes in the middle of it
  nowindow   the server's own window is 0 and never opens: it reads no request body
  redirect   /p/6 is a 302 to /moved/6, which answers with picture 6
A request whose header fields are not those the gallery mode sends, in their order, is a 400.
Whatever the fault, GET /p/N?after=PATH is answered only once PATH has been answered on the same
connection, so that a test knows which answer came first; when nothing has come for 10 s it is
answered all the same, and "!waited-in-vain" logged as if it were a request.
Each connection that gets as far as HTTP/2 adds a line to FOLDER/connections.log, and each request
a line "CONNECTION PATH" to FOLDER/requests.log as it arrives.
"""
import os
import socket
import ssl
import sys
import threading
import urllib.parse

import h2.config
import h2.connection
import h2.events
import h2.errors
import h2.exceptions
import h2.settings

port, certificate, key, folder, fault = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]
lock = threading.Lock()
connections = 0


# The request's fields as the gallery mode sends them over HTTP/2: its HTTP/1.1 header lower-cased,
# after the pseudo-headers, without Host.
EXPECTED_FIELDS = [b':method', b':scheme', b':authority', b':path', b'content-type', b'accept',
                   b'accept-encoding', b'user-agent']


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
        settings = {h2.settings.SettingCodes.INITIAL_WINDOW_SIZE: 0} if fault == 'nowindow' else {}
        self.conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False))
        self.conn.local_settings = h2.settings.Settings(client=False, initial_values=settings)
        self.pending = {}  # stream id -> bytes still to send
        self.paths = {}  # stream id -> the path it asked for
        self.answered = 0
        self.answered_paths = set()
        self.held = []  # (stream id, header fields) of the requests waiting for their after=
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
        with lock:
            with open(os.path.join(folder, 'requests.log'), 'a') as log:
                log.write('%d %s\n' % (self.number, what))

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
        if fault == 'goaway' and self.number == 1:
            return 7
        if fault == 'goawayevery':
            return 5
        return 0

    def request(self, stream_id, headers):
        fields = dict(headers)
        path = fields.get(b':path', b'').decode()
        if [name for name, _ in headers] != EXPECTED_FIELDS or fields[b':method'] != b'GET' or \
                fields[b':scheme'] != b'https' or fields[b'accept-encoding'] != b'identity':
            self.conn.send_headers(stream_id, [(':status', '400')], end_stream=True)
            return
        if self.waits(headers):
            self.held.append((stream_id, headers))
            return
        if fault == 'redirect' and path == '/p/6':
            self.conn.send_headers(stream_id, [(':status', '302'), ('location', '/moved/6')], end_stream=True)
            self.answered_paths.add(path)
            return
        if self.last_stream() and stream_id > self.last_stream():
            return  # left out by the GOAWAY to come
        body = picture(path)
        if body is None or (fault == 'notfound' and path == '/p/2'):
            self.conn.send_headers(stream_id, [(':status', '404'), ('content-length', '9')])
            self.conn.send_data(stream_id, b'not found', end_stream=True)
            self.answered_paths.add(path)
            return
        if fault == 'reset' and path == '/p/3':
            self.conn.reset_stream(stream_id, h2.errors.ErrorCodes.INTERNAL_ERROR)
            self.answered_paths.add(path)
            return
        fields = [(':status', '200'), ('content-type', 'image/jpeg'), ('content-length', str(len(body)))]
        if fault == 'bigheader' and path == '/p/4':
            fields.append(('x-filler', 'a' * 20000))
        self.conn.send_headers(stream_id, fields)
        if fault == 'cut' and self.number == 1 and path == '/p/5':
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
                    self.log(dict(event.headers)[b':path'].decode())
                    self.request(event.stream_id, event.headers)
                    if self.over:
                        return
                elif isinstance(event, h2.events.ConnectionTerminated):
                    return
            self.push()


def serve(raw):
    global connections
    try:
        with context.wrap_socket(raw, server_side=True) as sock:
            if sock.selected_alpn_protocol() != 'h2':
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
