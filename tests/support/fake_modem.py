#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A voice modem with caller ID for the tests, on a pseudo-terminal pair made by socat.

The program under test opens --port as its modem's serial port. The modem speaks the AT dialogue
(echo until ATE0, OK/ERROR answers, AT+FCLASS=8 only with voice, AT+VSM=? with three codings,
AT+VRX sends a fixed sound in mu-law with DLE doubled until DLE ! ends it) and does on command what
a telephone line does. Commands come one a line on the unix socket --control; each is answered
with one line, "ok" and what was asked for:

  send HEX   writes the bytes to the port as they are (RING, caller ID in any form, in pieces)
  log        the commands the modem received so far, joined by '|'
  mute       stops answering commands (a hung modem); unmute answers again
  unplug     the port goes away, as when the USB cable is pulled; plug brings it back
  quit       ends the modem

"ready" on standard output tells that the port exists and the control socket listens.
"""
import argparse
import os
import select
import signal
import socket
import subprocess
import sys
import threading

DLE, ETX = 0x10, 0x03
CODINGS = (b'128,"8-BIT LINEAR",(7200,8000,11025),(0),(0)\r\n'
           b'130,"8-BIT ALAW",(8000),(0),(0)\r\n'
           b'131,"8-BIT ULAW",(8000),(0),(0)\r\n')
# The sound a recording receives: every byte value, 0x10 among them.
SOUND = bytes((i * 7) % 256 for i in range(800))


def shielded(data):
    return data.replace(bytes([DLE]), bytes([DLE, DLE]))


class PtyModem:
    """The serial line of a fake modem: a socat pseudo-terminal pair that can be unplugged.

    Subclasses handle what arrives (received) and the control lines (control); serve() runs them.
    """

    def __init__(self, port):
        self.port = port
        self.inner = port + ".modem"
        self.socat = None
        self.fd = None
        self.keep = None

    def plug(self):
        self.socat = subprocess.Popen(
            ["socat", "-d", "-d", "PTY,link=%s,raw,echo=0" % self.port,
             "PTY,link=%s,raw,echo=0" % self.inner],
            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
        # Both links exist once socat starts moving data.
        while True:
            line = self.socat.stderr.readline()
            if not line:
                sys.exit("socat ended: no pseudo-terminals")
            if b"starting data transfer loop" in line:
                break
        # What socat says later is not needed, but must not fill its pipe.
        threading.Thread(target=lambda pipe: pipe.read(), args=(self.socat.stderr,), daemon=True).start()
        self.fd = os.open(self.inner, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        # Holding the program's side open too keeps socat running while the program closes and
        # opens its port again.
        self.keep = os.open(self.port, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)

    def unplug(self):
        for fd in (self.fd, self.keep):
            if fd is not None:
                os.close(fd)
        self.fd = self.keep = None
        if self.socat:
            self.socat.terminate()
            self.socat.wait()
            self.socat = None

    def write(self, data):
        if self.fd is not None:
            os.write(self.fd, data)

    def command_byte(self, byte):
        """Collects a command line in self.pending; a line end hands it to self.command."""
        if byte in (0x0D, 0x0A):
            command, self.pending = self.pending.strip(), b""
            if command:
                self.command(command)
        else:
            self.pending += bytes([byte])

    def common_control(self, words):
        """The control lines every fake modem knows (self.log and self.muted are the subclass's)."""
        if words[0] == "log":
            return "ok " + "|".join(self.log)
        if words[0] in ("mute", "unmute"):
            self.muted = words[0] == "mute"
        elif words[0] == "unplug":
            self.unplug()
        elif words[0] == "plug":
            self.plug()
        elif words[0] == "quit":
            raise SystemExit(0)
        else:
            return "error"
        return "ok"


def arguments():
    """The command line every fake modem takes: its port and its control socket."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", required=True)
    parser.add_argument("--control", required=True)
    return parser


def serve(modem, control):
    """Plugs the modem in, says "ready" and answers the port and the control socket until quit."""
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(control)
    server.listen(1)
    clients = {}
    try:
        modem.plug()
        print("ready", flush=True)
        while True:
            watched = [server] + list(clients) + ([modem.fd] if modem.fd is not None else [])
            readable, _, _ = select.select(watched, [], [])
            for source in readable:
                if source is server:
                    client, _ = server.accept()
                    clients[client] = b""
                elif source == modem.fd:
                    try:
                        modem.received(os.read(modem.fd, 4096))
                    except (BlockingIOError, OSError):
                        pass
                else:
                    data = source.recv(4096)
                    if not data:
                        del clients[source]
                        source.close()
                        continue
                    clients[source] += data
                    while b"\n" in clients[source]:
                        line, clients[source] = clients[source].split(b"\n", 1)
                        source.sendall(modem.control(line.decode()).encode() + b"\n")
    finally:
        modem.unplug()
        server.close()
        os.unlink(control)


class Modem(PtyModem):
    def __init__(self, args):
        super().__init__(args.port)
        self.voice = not args.no_voice
        self.echo = True
        self.muted = False
        self.sound = False
        self.pending = b""
        self.log = []

    def plug(self):
        super().plug()
        self.echo, self.sound, self.pending = True, False, b""

    def answer(self, text):
        self.write(b"\r\n" + text + b"\r\n")

    def received(self, data):
        for byte in data:
            if self.sound:
                self.sound_byte(byte)
                continue
            self.command_byte(byte)

    def sound_byte(self, byte):
        if self.pending == bytes([DLE]):
            self.pending = b""
            if byte == ord("!"):
                self.sound = False
                self.log.append("DLE!")
                self.write(bytes([DLE, ETX]) + b"\r\nOK\r\n")
        elif byte == DLE:
            self.pending = bytes([DLE])

    def command(self, command):
        self.log.append(command.decode("latin-1"))
        if self.muted:
            return
        if self.echo:
            self.write(command + b"\r")
        upper = command.upper()
        if upper.startswith(b"ATE0"):
            self.echo = False
            self.answer(b"OK")
        elif upper in (b"AT", b"ATZ", b"ATH", b"ATH0", b"ATH1", b"AT+VCID=1", b"AT#CID=1",
                       b"AT+FCLASS=0") or upper.startswith(b"ATDT"):
            self.answer(b"OK")
        elif not self.voice and (upper.startswith(b"AT+FCLASS=8") or upper.startswith(b"AT+V")):
            self.answer(b"ERROR")
        elif upper in (b"AT+FCLASS=8", b"AT+VLS=1", b"AT+VLS=0") or upper.startswith(b"AT+VSM=13"):
            self.answer(b"OK")
        elif upper == b"AT+VSM=?":
            self.write(b"\r\n" + CODINGS + b"\r\nOK\r\n")
        elif upper == b"AT+VRX":
            self.sound = True
            self.pending = b""
            self.write(b"\r\nCONNECT\r\n" + shielded(SOUND))
        else:
            self.answer(b"ERROR")

    def control(self, line):
        words = line.split()
        if not words:
            return "error"
        if words[0] == "send" and len(words) == 2:
            self.write(bytes.fromhex(words[1]))
        else:
            return self.common_control(words)
        return "ok"


def main():
    parser = arguments()
    parser.add_argument("--no-voice", action="store_true")
    args = parser.parse_args()
    serve(Modem(args), args.control)


if __name__ == "__main__":
    main()
