#!/usr/bin/env python3
"""Loads one show into a running KVN over OSC, again and again, and prints
KVN's resident memory after each load.

    kvn_show_loads.py <KVN pid> <command port> <reply port> <show> <loads>

Each load is "/kvn/master/load_showfile" with the show's path, followed by
"/kvn/set s info" (again every 5 s until answered); KVN handles them in
order, so the answer to the question (any datagram on the reply port that
is not a live sign) means the load is over. VmRSS is then read from /proc. Prints one line, the sizes in kB
separated by spaces; exits 1 when KVN ends or does not answer within 120 s.
"""
import socket
import struct
import sys
import time


def osc_string(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def osc_message(address, text):
    return osc_string(address) + osc_string(",s") + osc_string(text)


def resident_kb(pid):
    """VmRSS in kB; None once the process has ended (a zombie has none)."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def drain(replies):
    """Drops the datagrams waiting on the reply port."""
    replies.setblocking(False)
    try:
        while True:
            replies.recvfrom(65536)
    except BlockingIOError:
        pass
    finally:
        replies.settimeout(0.2)


def main():
    pid, command_port, reply_port, show, loads = sys.argv[1:6]
    replies = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    replies.bind(("127.0.0.1", int(reply_port)))
    replies.settimeout(0.2)
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    target = ("127.0.0.1", int(command_port))
    sizes = []
    for load in range(int(loads)):
        drain(replies)
        sender.sendto(osc_message("/kvn/master/load_showfile", show), target)
        deadline = time.time() + 120
        answered = False
        asked = 0.0
        while not answered and time.time() < deadline:
            # Asked again now and then: a reply sent while no one listened
            # on the port (before this program bound it) may take the next
            # one with it.
            if time.time() - asked > 5:
                sender.sendto(osc_message("/kvn/set", "info"), target)
                asked = time.time()
            try:
                data, _ = replies.recvfrom(65536)
            except socket.timeout:
                if resident_kb(pid) is None:
                    print(f"KVN ended during load {load + 1}")
                    return 1
                continue
            answered = b"livesign" not in data
        if not answered:
            print(f"no answer within 120 s of load {load + 1}")
            return 1
        size = resident_kb(pid)
        if size is None:
            print(f"KVN ended after load {load + 1}")
            return 1
        sizes.append(size)
    print(" ".join(str(size) for size in sizes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
