#!/usr/bin/env python3
"""End to end: camera sharing over TCP with a client of its own. A copy of the
program, whose settings file names a registry key of the test's own, starts with
the stored presentation there (one scene holding one capture device) and
"camshare" on; the graph builder's grab node makes frames by itself
(CORVIX_STANDIN_GRAB). The client finds the
server from port 2000 up by its 'list' reply, subscribes to the listed device and
reads 'vfrm' frames; a second client's short body, unknown tag and 1 GiB
announcement leave the first one served. Then the server's fairness: a peer
that floods its socket does not keep a new client's 'list' waiting; every
client with unread bytes is read on although another connection shares its
event; a peer that asks for replies and never reads them is ended.
Usage: camshare_e2e.py <wine-exec> <CorvixMavren.exe>"""
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

TAG_LIST, TAG_SUBSCRIBE, TAG_FRAME = 0x6C697374, 0x73627363, 0x7666726D
FRAME_BYTES = 1024
UNKNOWN_TAG = 0x7A7A7A7A
LIST_BODY = struct.pack("<I", TAG_LIST)
# A body of 60,000 bytes with a tag the server ignores.
IGNORED_FRAME = struct.pack("<I", 60000) + struct.pack("<I", UNKNOWN_TAG) + bytes(59996)


def send_body(sock, body):
    sock.sendall(struct.pack("<I", len(body)) + body)


def receive_exact(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return data


def receive_body(sock):
    (length,) = struct.unpack("<I", receive_exact(sock, 4))
    return receive_exact(sock, length)


def texts(body):
    """The UTF-16 texts after the tag, each ended by its NUL."""
    return body[4:].decode("utf-16-le").split("\0")[:-1]


def framed(body):
    return struct.pack("<I", len(body)) + body


def connect_listed(port):
    """A new connection that has had one 'list' answered, so the server holds it."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    send_body(sock, LIST_BODY)
    receive_body(sock)
    return sock


def receive_list_reply(sock, deadline):
    """Reads bodies until a 'list' reply; False when the deadline passes first."""
    while time.time() < deadline:
        sock.settimeout(max(0.1, deadline - time.time()))
        try:
            reply = receive_body(sock)
        except socket.timeout:
            return False
        if struct.unpack("<I", reply[:4])[0] == TAG_LIST:
            return True
    return False


def flood_beside_list(port, expect):
    """A peer keeps its socket full of ignored bodies; a client that connects
    after it (so on a later event slot) still has its 'list' answered while the
    flood goes on."""
    flooder = socket.create_connection(("127.0.0.1", port), timeout=30)
    stop, flooding = threading.Event(), threading.Event()
    sent = [0]

    def flood():
        try:
            while not stop.is_set():
                flooder.sendall(IGNORED_FRAME * 4)
                sent[0] += 4 * len(IGNORED_FRAME)
                if sent[0] > 4 << 20:
                    flooding.set()
        except OSError:
            pass
        flooding.set()

    thread = threading.Thread(target=flood)
    thread.start()
    try:
        expect(flooding.wait(60) and not stop.is_set() and thread.is_alive(), "a peer floods the server")
        started = time.time()
        client = socket.create_connection(("127.0.0.1", port), timeout=30)
        send_body(client, LIST_BODY)
        answered = receive_list_reply(client, started + 60)
        during = answered and thread.is_alive()
        print("list answered after %.2f s beside the flood" % (time.time() - started))
        expect(during, "a new client's 'list' is answered while the flood goes on")
        client.close()
    finally:
        stop.set()
        thread.join(60)
        flooder.close()


def reads_on_beside_idle_neighbours(port, expect):
    """Thirty senders, then thirty idle connections, so that the slots' events are
    shared and each sender has a quiet neighbour. Every sender sends 1.2 MB of
    ignored bodies, more than one read budget, then a 'list': each is answered."""
    senders = [connect_listed(port) for _ in range(30)]
    idle = [connect_listed(port) for _ in range(30)]
    payload = IGNORED_FRAME * 20 + framed(LIST_BODY)
    threads = [threading.Thread(target=lambda s=s: s.sendall(payload)) for s in senders]
    for thread in threads:
        thread.start()
    deadline = time.time() + 90
    answered = sum(1 for sender in senders if receive_list_reply(sender, deadline))
    expect(answered == len(senders), "every sender's 'list' after 1.2 MB is answered (%d of %d)"
           % (answered, len(senders)))
    for thread in threads:
        thread.join(30)
    for sock in senders + idle:
        sock.close()


def reply_bound_ends_a_peer_that_never_reads(port, expect):
    """A peer asks for 300 echoes of 58 KiB (17 MB) with a small receive window
    and reads nothing: once its replies wait beyond the bound, the server ends it."""
    peer = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    peer.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
    peer.settimeout(30)
    peer.connect(("127.0.0.1", port))
    request = framed(struct.pack("<I", TAG_SUBSCRIBE) + ("x" * (29 * 1024)).encode("utf-16-le"))
    asked = 300
    try:
        for _ in range(asked):
            peer.sendall(request)
    except OSError:
        pass  # the server ended the connection while it was being asked
    echoes, ended = 0, False
    try:
        while True:
            receive_body(peer)
            echoes += 1
    except (ConnectionError, OSError):
        ended = echoes < asked
    expect(ended, "a peer that never reads its replies is ended (%d of %d echoes came)" % (echoes, asked))
    peer.close()


def find_server(device, deadline):
    """The connection whose 'list' names the device, and the list."""
    while time.time() < deadline:
        for port in range(2000, 2100):
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=0.5)
            except OSError:
                continue
            try:
                sock.settimeout(5)
                send_body(sock, struct.pack("<I", TAG_LIST))
                reply = receive_body(sock)
                names = texts(reply)
                if struct.unpack("<I", reply[:4])[0] == TAG_LIST and any(n.lower() == device.lower() for n in names):
                    return sock, names
            except (OSError, ConnectionError, UnicodeDecodeError):
                pass
            sock.close()
        time.sleep(1)
    return None, []


def main():
    wine, program = sys.argv[1:3]
    failures = []

    def expect(condition, what):
        print(("ok: " if condition else "FAILED: ") + what)
        if not condition:
            failures.append(what)

    device = "@device:pnp:\\\\?\\usb#vid_e2e_pid_%d#cam" % os.getpid()
    scenes = ("<configuration cur='0'><placement name='Cam' id='{5CE4E000-0000-0000-0000-0000000000C1}'>"
              "<item id='{17E40000-0000-0000-0000-0000000000C1}' type='2' item='%s'/></placement></configuration>" % device)
    key = "HKCU\\Software\\CorvixMavrenTests\\e2e-camshare-%d" % os.getpid()
    folder = tempfile.mkdtemp(prefix="corvix-camshare-")
    image = "CorvixShare%d.exe" % os.getpid()  # a name of this run's own, to close it by
    copy = os.path.join(folder, image)
    shutil.copyfile(program, copy)
    with open(copy + ".config", "w") as settings:
        settings.write('<?xml version="1.0"?>\n<configuration><appSettings>'
                       '<param key="registry" value="%s" /></appSettings></configuration>\n' % key[5:])
    subprocess.run([wine, "reg", "add", key, "/v", "Placements", "/t", "REG_SZ", "/d", scenes, "/f"],
                   stdout=subprocess.DEVNULL, check=False)
    environment = dict(os.environ, CORVIX_STANDIN_GRAB="%d,25" % FRAME_BYTES)
    studio = subprocess.Popen([wine, copy, "no-htmlindex", "p:camshare=1"], env=environment)
    try:
        client, names = find_server(device, time.time() + 120)
        expect(client is not None, "a server lists the device")
        if client is None:
            return 1
        expect(len(names) == 2 and names[1].lower() == device.lower(), "one camera: friendly name, device name")
        listed = names[1]
        client.settimeout(30)  # frames can come late on a loaded machine
        body = struct.pack("<I", TAG_SUBSCRIBE) + listed.encode("utf-16-le") + b"\0\0"
        send_body(client, body)
        counters, sizes = [], set()
        echoed = False
        while len(counters) < 5:
            reply = receive_body(client)
            tag = struct.unpack("<I", reply[:4])[0]
            if tag == TAG_SUBSCRIBE:
                echoed = reply == body
            elif tag == TAG_FRAME:
                sizes.add(len(reply))
                counters.append(struct.unpack("<I", reply[4:8])[0])
        expect(sizes == {12 + FRAME_BYTES}, "frames of 12 + their size")
        expect(echoed, "the subscription was echoed before the frames")
        expect(counters == sorted(counters) and len(set(counters)) == len(counters), "rising counters")

        # A second client misbehaves; the first keeps receiving.
        other = socket.create_connection(("127.0.0.1", client.getpeername()[1]), timeout=5)
        send_body(other, b"abc")
        send_body(other, b"zzzz")
        other.sendall(struct.pack("<I", 1 << 30))
        try:
            dropped = other.recv(1) == b""
        except OSError:
            dropped = True
        expect(dropped, "the 1 GiB announcement ends that connection")
        other.close()
        later = []
        while len(later) < 3:
            reply = receive_body(client)
            if struct.unpack("<I", reply[:4])[0] == TAG_FRAME:
                later.append(struct.unpack("<I", reply[4:8])[0])
        expect(later[0] > counters[-1], "the first client still receives frames")

        port = client.getpeername()[1]
        flood_beside_list(port, expect)
        reads_on_beside_idle_neighbours(port, expect)
        reply_bound_ends_a_peer_that_never_reads(port, expect)
        later = []
        client.settimeout(30)
        while len(later) < 3:
            reply = receive_body(client)
            if struct.unpack("<I", reply[:4])[0] == TAG_FRAME:
                later.append(struct.unpack("<I", reply[4:8])[0])
        expect(len(later) == 3, "the first client is still served")
        client.close()
    except (OSError, ConnectionError) as error:
        expect(False, "the exchange: %s" % error)
    finally:
        # Closed as a user closes it (WM_CLOSE), so that it withdraws what it offers.
        subprocess.run([wine, "taskkill", "/im", image], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=False)
        try:
            expect(studio.wait(60) == 0, "WM_CLOSE ends the program with 0")
        except subprocess.TimeoutExpired:
            studio.kill()
            expect(False, "WM_CLOSE ends the program")
        subprocess.run([wine, "reg", "delete", key, "/f"], stdout=subprocess.DEVNULL, check=False)
        shutil.rmtree(folder, ignore_errors=True)
    print("FAIL" if failures else "PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
