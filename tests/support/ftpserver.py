#!/usr/bin/python3
"""A loopback FTP server for the tests: code page 936 file names, active-mode transfers only.

Usage: ftpserver.py ROOT USER PASSWORD [PERM] [REFUSED_NAME ...]
Listens on a free port of 127.0.0.1, prints "PORT <n>" on one line, and serves until its standard input
closes, so it stops by itself with the test that started it. PERM is a pyftpdlib permission string
(default "elradfmw"); a store (STOR or APPE) of any REFUSED_NAME is answered 550.
"""

import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    perm = sys.argv[4] if len(sys.argv) > 4 else "elradfmw"
    refused = set(sys.argv[5:])

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm=perm)

    class Handler(FTPHandler):
        encoding = "gbk"

        # Debian's pyftpdlib decodes commands as UTF-8 whatever the encoding attribute says.
        def decode(self, raw):
            return raw.decode(self.encoding, self.unicode_errors)

        # Transfers are active only: a client that asks for passive mode fails here.
        def ftp_PASV(self, line):
            self.respond("502 Passive mode is not offered.")

        def ftp_EPSV(self, line):
            self.respond("502 Passive mode is not offered.")

        def ftp_STOR(self, file, mode="w"):
            if os.path.basename(file) in refused:
                self.respond("550 Not allowed to store this file.")
                return
            return super().ftp_STOR(file, mode)

    Handler.authorizer = authorizer
    Handler.banner = "kelvaro test server"

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)

    def watch_stdin():
        sys.stdin.buffer.read()
        os._exit(0)

    threading.Thread(target=watch_stdin, daemon=True).start()
    server.serve_forever(timeout=0.5, handle_exit=False)


if __name__ == "__main__":
    main()
