#!/usr/bin/env python3
"""A scripted game server on loopback for the chat test, speaking the public protocol's extended mode.

Usage: chat_server.py PORT_FILE RECEIVED_FILE

It listens on 127.0.0.1 at a free port, writes the port number to PORT_FILE and then answers, one
connection after another:
  "LOGIN <name> <password> x1"  -> "LOGIN:<name> OK" and "##[LOGIN] +OK x1"
  "LOGIN <name> <password>"     -> "LOGIN:<name> OK"
  "%%CHAT <text>"               -> "##[CHAT] <name>: <text>"
  "%%WHO"                       -> a few "##[WHO] ..." lines, then "##[WHO] +OK"
  "LOGOUT"                      -> "LOGOUT:completed", and the connection is closed
Every line it gets (the raw bytes without the line end) is appended to RECEIVED_FILE at once, so that
the test can wait for it. The server ends by itself after a few minutes, in case the test cannot end it.
"""
import os
import socket
import sys

LIFETIME_SECONDS = 300

# The other players the "%%WHO" answer lists besides the one logged in.
OTHER_PLAYERS = [b"hanako x1 game_waiting testgame-600-10 +", b"taro x1 connected"]


def answer(line, state):
    """The lines to send back for one received line; state["name"] holds the logged-in user."""
    words = line.split(b" ")
    if words[0] == b"LOGIN" and len(words) >= 3:
        state["name"] = words[1]
        replies = [b"LOGIN:" + words[1] + b" OK"]
        if len(words) >= 4 and words[3] == b"x1":
            replies.append(b"##[LOGIN] +OK x1")
        return replies
    if line.startswith(b"%%CHAT "):
        return [b"##[CHAT] " + state["name"] + b": " + line[len(b"%%CHAT "):]]
    if line == b"%%WHO":
        players = [state["name"] + b" x1 connected"] + OTHER_PLAYERS
        return [b"##[WHO] " + p for p in players] + [b"##[WHO] +OK"]
    if line == b"LOGOUT":
        return [b"LOGOUT:completed"]
    return []


def serve(connection, received_path):
    state = {"name": b""}
    pending = b""
    with connection:
        while True:
            data = connection.recv(4096)
            if not data:
                return
            pending += data
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                line = line.rstrip(b"\r")
                with open(received_path, "ab") as received:
                    received.write(line + b"\n")
                replies = answer(line, state)
                if replies:
                    connection.sendall(b"".join(r + b"\n" for r in replies))
                if line == b"LOGOUT":
                    return


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: chat_server.py PORT_FILE RECEIVED_FILE")
    port_path, received_path = sys.argv[1], sys.argv[2]
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as listener:
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        listener.settimeout(LIFETIME_SECONDS)
        with open(port_path + ".tmp", "w") as port_file:
            port_file.write(str(listener.getsockname()[1]))
        # Renamed only when complete, so that a reader never sees a half-written number.
        os.replace(port_path + ".tmp", port_path)
        while True:
            try:
                connection, _ = listener.accept()
            except socket.timeout:
                return
            connection.settimeout(LIFETIME_SECONDS)
            try:
                serve(connection, received_path)
            except (socket.timeout, ConnectionError):
                pass


if __name__ == "__main__":
    main()
