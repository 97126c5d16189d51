#!/usr/bin/python3
"""A loopback FTP server for the tests: code page 936 file names, active-mode transfers only.

Usage: ftpserver.py [options] ROOT USER PASSWORD [PERM] [REFUSED_NAME ...]
Listens on a free port of 127.0.0.1 (or --address), prints "PORT <n>" on one line, and serves until its
standard input closes, so it stops by itself with the test that started it. PERM is a pyftpdlib permission
string (default "elradfmw"); a store (STOR or APPE) of any REFUSED_NAME is answered 550.

Options:
  --address ADDRESS     listen there instead (::1 for IPv6)
  --tls CERT KEY        offer explicit TLS (AUTH TLS) with that certificate chain and key
  --tls-required        refuse logins and transfers that are not encrypted
  --log-commands        print "COMMAND <line>" for every command received
  --racer ADDRESS       at every PORT or EPRT, a stranger bound to ADDRESS connects to the client's data port
                        first; the server connects back only once the stranger is in or half a second has
                        passed. The stranger prints "RACER shut out" when it cannot connect within three
                        seconds, else "RACER received <n>" with the bytes it got before the client closed.
"""

import argparse
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

print_lock = threading.Lock()


def say(line):
    with print_lock:
        sys.stdout.buffer.write(line.encode("utf-8", "replace") + b"\n")
        sys.stdout.flush()


def race(source, host, port, connected):
    """Connects from source to the data port, then reads until the client closes."""
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    with socket.socket(family, socket.SOCK_STREAM) as stranger:
        stranger.bind((source, 0))
        stranger.settimeout(3.0)
        try:
            stranger.connect((host, port))
        except OSError:
            say("RACER shut out")
            return
        connected.set()
        received = 0
        try:
            while True:
                chunk = stranger.recv(65536)
                if not chunk:
                    break
                received += len(chunk)
        except OSError:
            pass
        say("RACER received %d" % received)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--tls-required", action="store_true")
    parser.add_argument("--log-commands", action="store_true")
    parser.add_argument("--racer")
    parser.add_argument("root")
    parser.add_argument("user")
    parser.add_argument("password")
    parser.add_argument("perm", nargs="?", default="elradfmw")
    parser.add_argument("refused", nargs="*")
    args = parser.parse_args()
    refused = set(args.refused)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm=args.perm)

    class Handler(TLS_FTPHandler if args.tls else FTPHandler):
        encoding = "gbk"

        # Debian's pyftpdlib decodes commands as UTF-8 whatever the encoding attribute says.
        def decode(self, raw):
            return raw.decode(self.encoding, self.unicode_errors)

        def pre_process_command(self, line, cmd, arg):
            if args.log_commands:
                say("COMMAND " + line)
            return super().pre_process_command(line, cmd, arg)

        # Transfers are active only: a client that asks for passive mode fails here.
        def ftp_PASV(self, line):
            self.respond("502 Passive mode is not offered.")

        def ftp_EPSV(self, line):
            self.respond("502 Passive mode is not offered.")

        def ftp_PORT(self, line):
            if args.racer:
                fields = line.split(",")
                self.let_racer_in(".".join(fields[:4]), int(fields[4]) * 256 + int(fields[5]))
            return super().ftp_PORT(line)

        def ftp_EPRT(self, line):
            if args.racer:
                fields = line[1:].split(line[0])
                self.let_racer_in(fields[1], int(fields[2]))
            return super().ftp_EPRT(line)

        def let_racer_in(self, host, port):
            connected = threading.Event()
            threading.Thread(target=race, args=(args.racer, host, port, connected), daemon=True).start()
            connected.wait(0.5)

        def ftp_STOR(self, file, mode="w"):
            if os.path.basename(file) in refused:
                self.respond("550 Not allowed to store this file.")
                return
            return super().ftp_STOR(file, mode)

    Handler.authorizer = authorizer
    Handler.banner = "kelvaro test server"
    if args.tls:
        Handler.certfile, Handler.keyfile = args.tls
        Handler.tls_control_required = Handler.tls_data_required = args.tls_required

    server = FTPServer((args.address, 0), Handler)
    say("PORT %d" % server.address[1])

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(timeout=0.5, handle_exit=False)


if __name__ == "__main__":
    main()
