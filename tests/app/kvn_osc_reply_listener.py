"""Receives KVN's OSC replies on 127.0.0.1 for the tests that run KVN as its
own process.

    python3 kvn_osc_reply_listener.py <port> <folder> <seconds>

Each message KVN sends (alone or in a bundle) becomes one line of
<folder>/replies.txt: its address, then its arguments separated by
spaces (strings as they are, numbers in decimal, booleans as T or F,
arrays in [ ]); a blob is written to <folder>/blob_<n>.bin and stands in
the line as blob:<n>. The listener stops by itself after <seconds>.
"""
import os
import socket
import struct
import sys
import time


def padded_string(data, at):
    end = data.index(b"\0", at)
    text = data[at:end].decode("utf-8", "replace")
    return text, (end + 4) & ~3


class Blobs:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def write(self, payload):
        self.count += 1
        with open(os.path.join(self.folder, "blob_%d.bin" % self.count), "wb") as out:
            out.write(payload)
        return "blob:%d" % self.count


def message_words(data, blobs):
    address, at = padded_string(data, 0)
    words = [address]
    if at >= len(data):
        return words
    tags, at = padded_string(data, at)
    for tag in tags[1:]:
        if tag == "i":
            words.append(str(struct.unpack_from(">i", data, at)[0]))
            at += 4
        elif tag == "h":
            words.append(str(struct.unpack_from(">q", data, at)[0]))
            at += 8
        elif tag == "f":
            words.append(repr(struct.unpack_from(">f", data, at)[0]))
            at += 4
        elif tag == "s":
            text, at = padded_string(data, at)
            words.append(text)
        elif tag == "b":
            size = struct.unpack_from(">i", data, at)[0]
            words.append(blobs.write(data[at + 4:at + 4 + size]))
            at += 4 + ((size + 3) & ~3)
        elif tag in "TF[]":
            words.append(tag)
        else:
            words.append("?" + tag)
            break
    return words


def packet_messages(data, blobs):
    if not data.startswith(b"#bundle\0"):
        return [message_words(data, blobs)]
    messages = []
    at = 16
    while at + 4 <= len(data):
        size = struct.unpack_from(">i", data, at)[0]
        messages += packet_messages(data[at + 4:at + 4 + size], blobs)
        at += 4 + size
    return messages


def main():
    port, folder, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    receiver = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    receiver.bind(("127.0.0.1", port))
    receiver.settimeout(0.5)
    blobs = Blobs(folder)
    end = time.time() + seconds
    with open(os.path.join(folder, "replies.txt"), "a") as out:
        while time.time() < end:
            try:
                data, _ = receiver.recvfrom(65536)
            except socket.timeout:
                continue
            try:
                lines = [" ".join(words) for words in packet_messages(data, blobs)]
            except (ValueError, struct.error) as error:
                lines = ["unreadable %s" % error]
            for line in lines:
                out.write(line + "\n")
            out.flush()


if __name__ == "__main__":
    main()
