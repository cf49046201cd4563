"""Drives a running KVN over OSC for a long run, as a show controller would.

    python3 soak_driver.py <kvn pid> <in port> <reply port> <seconds> <show>...

Twice a second an "info" query to the set and one to another address in
turn (the track manager, track 1, the clip of track 1 layer 1, the layer
manager, the playlist, the active clip, the script widget, the master
output); every 3 s a patch plays; every 5 s the clip seeks; every 7 s the
layer's opacity and the clip's speed change; every 11 s the playlist plays
a cue; every 13 s a preview of track 1 is asked for; 20 s in and then every
60 s the next of the shows loads. Replies are read on 127.0.0.1 at the
reply port. Each minute one line: elapsed time, messages sent, replies
received, seconds since the last reply, resident memory and threads of KVN. Ends with status 1 when KVN
ends before the time is over or no reply came for 30 s.
"""
import random
import socket
import struct
import sys
import time


def osc_string(text):
    data = text.encode() + b"\0"
    return data + b"\0" * (-len(data) % 4)


def osc_message(address, *arguments):
    tags = ","
    payload = b""
    for argument in arguments:
        if isinstance(argument, int):
            tags += "i"
            payload += struct.pack(">i", argument)
        elif isinstance(argument, float):
            tags += "f"
            payload += struct.pack(">f", argument)
        else:
            tags += "s"
            payload += osc_string(argument)
    return osc_string(address) + osc_string(tags) + payload


def process_state(pid):
    resident_kb = threads = 0
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmRSS:"):
                resident_kb = int(line.split()[1])
            elif line.startswith("Threads:"):
                threads = int(line.split()[1])
    return resident_kb // 1024, threads


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def main():
    pid, in_port, reply_port, seconds = (int(value) for value in sys.argv[1:5])
    shows = sys.argv[5:]
    target = ("127.0.0.1", in_port)
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    replies = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    replies.bind(("127.0.0.1", reply_port))
    replies.setblocking(False)
    random.seed(seconds)
    queried = ["/kvn/trackmanager", "/kvn/track/1", "/kvn/track/1/layer/1/clip", "/kvn/layermanager",
               "/kvn/playlist", "/kvn/track/active/layer/active/clip", "/kvn/javascript", "/kvn/render"]
    started = time.monotonic()
    last_reply = started
    sent = received = tick = 0
    next_minute = started + 60

    def send(address, *arguments):
        nonlocal sent
        out.sendto(osc_message(address, *arguments), target)
        sent += 1

    while time.monotonic() - started < seconds:
        tick += 1
        send("/kvn/set", "info")
        send(queried[tick % len(queried)], "info")
        if tick % 6 == 0:
            send("/kvn/set", random.randint(1, 3))
        if tick % 10 == 0:
            send("/kvn/track/1/layer/1/clip/position", random.random())
        if tick % 14 == 0:
            send("/kvn/track/active/layer/active/opacity", random.random())
            send("/kvn/track/active/layer/active/clip/speed", random.random())
        if tick % 22 == 0:
            send("/kvn/playlist/gotocueandplay", float(random.randint(0, 3)))
        if tick % 26 == 0:
            send("/kvn/track/1", "preview")
        if tick % 120 == 40 and shows:
            send("/kvn/master/load_showfile", shows[(tick // 120) % len(shows)])
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            try:
                while replies.recv(65536):
                    received += 1
                    last_reply = time.monotonic()
            except BlockingIOError:
                pass
            time.sleep(0.02)
        now = time.monotonic()
        if not alive(pid):
            print("soak: KVN ended after %.0f s" % (now - started), flush=True)
            return 1
        if now - last_reply > 30:
            print("soak: no reply for %.0f s at %.0f s" % (now - last_reply, now - started), flush=True)
            return 1
        if now >= next_minute:
            next_minute += 60
            resident_mb, threads = process_state(pid)
            print("soak: %4.0f s, %d sent, %d replies, last reply %.1f s ago, %d MB resident, %d threads" %
                  (now - started, sent, received, now - last_reply, resident_mb, threads), flush=True)
    resident_mb, threads = process_state(pid)
    print("soak: done after %.0f s, %d sent, %d replies, %d MB resident, %d threads" %
          (time.monotonic() - started, sent, received, resident_mb, threads), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
