"""Sends a seeded flood of well-formed OSC messages to KVN on 127.0.0.1:
addresses of the program's own (with their numbers changed now and then)
carrying arguments picked at random from values a peer may send, numbers
out of range and the show's files among them.

    python3 kvn_osc_flood.py <port> <seed> <count> <file>... [--only WORD]

<file>: paths that string arguments may name (a movie, a show, a folder).
--only WORD: only the addresses containing WORD (to find which ones a
fault comes from). Prints the number of messages sent.
"""
import random
import socket
import struct
import sys

ADDRESSES = [
    "/kvn/keystone_io_animator", "/kvn/editor", "/kvn/trackmanager", "/kvn/layermanager",
    "/kvn/beatbutton", "/kvn/javascript",
    "/kvn/playlist", "/kvn/playlist/gotostart", "/kvn/playlist/gotoprev", "/kvn/playlist/play",
    "/kvn/playlist/pause", "/kvn/playlist/gotonext", "/kvn/playlist/gotocue",
    "/kvn/playlist/gotocueandplay", "/kvn/playlist/container/active/column/0/row/1",
    "/kvn/playlist/container/active/column/1/row/1", "/kvn/playlist/container/active/column/1/row/1/layer",
    "/kvn/playlist/container/active/column/1/row/1/layer/opacity",
    "/kvn/playlist/container/active/column/1/row/1/layer/active/clip/effect/1/param/1",
    "/kvn/set", "/kvn/set/first", "/kvn/set/prev", "/kvn/set/play", "/kvn/set/next",
    "/kvn/set/play_patch_indexed", "/kvn/set/stop_patch_indexed", "/kvn/set/pause_patch_indexed",
    "/kvn/set/active_patch_indexed", "/kvn/set/active_patch_action_indexed",
    "/kvn/render", "/kvn/render/runtime", "/kvn/render/opacity", "/kvn/render/scale", "/kvn/render/scalexy",
    "/kvn/render/translationx", "/kvn/render/translationy", "/kvn/render/rotation", "/kvn/render/reset",
    "/kvn/render/effect", "/kvn/render/effect/1/param/1",
    "/kvn/track/1", "/kvn/track/active", "/kvn/track/active/fader", "/kvn/track/1/fader", "/kvn/track/1/mode",
    "/kvn/track/1/crossfade", "/kvn/track/1/layer/1", "/kvn/track/1/layer/2", "/kvn/track/1/layer/1/clip",
    "/kvn/track/1/layer/1/clip/media", "/kvn/track/1/layer/1/Opacity",
    "/kvn/preload/1/add", "/kvn/preload/1/once", "/kvn/preload/1/trigger", "/kvn/preload/1/flipflop",
    "/kvn/preload/1/folder", "/kvn/preload/1/file", "/kvn/preload/2/add", "/kvn/preload/2/once",
    "/kvn/preload/2/trigger", "/kvn/preload/2/flipflop", "/kvn/preload/2/folder", "/kvn/preload/2/file",
    "/kvn/preload/trigger/1", "/kvn/preload/flipflop/1",
    "/kvn/fixture/1/folder", "/kvn/fixture/1/file", "/kvn/fixture/1/add", "/kvn/fixture/1/once",
    "/kvn/fixture/1/trigger", "/kvn/fixture/1/flipflop", "/kvn/fixture/1/tracknumber",
    "/kvn/fixture/1/layernumber", "/kvn/fixture/1/layer/reset", "/kvn/fixture/1/layer/opacity",
    "/kvn/fixture/1/layer/scale", "/kvn/fixture/1/layer/mode", "/kvn/fixture/1/layer/tiling",
    "/kvn/fixture/1/layer/aspectmode", "/kvn/fixture/1/layer/clip/red", "/kvn/fixture/1/layer/clip/keyin",
    "/kvn/fixture/1/layer/clip/keyout", "/kvn/fixture/1/layer/clip/speed", "/kvn/fixture/1/layer/clip/position",
    "/kvn/fixture/1/layer/clip/mode", "/kvn/fixture/1/layer/clip/play", "/kvn/fixture/1/layer/clip/effectfolder",
    "/kvn/fixture/1/layer/clip/effect", "/kvn/fixture/1/layer/clip/effectbank",
    "/kvn/fixture/1/layer/clip/effect/1/param/1", "/kvn/fixture/1/layer/clip/effect/1/color/1/red",
    "/kvn/track/active/layer/active/clip/effect/1/param/1",
    "/kvn/track/active/layer/active/clip/effect/1/color/1/hue",
    "/kvn/track/active/layer/active/opacity", "/kvn/track/active/layer/active/scale",
    "/kvn/track/active/layer/active/scalexy", "/kvn/track/active/layer/active/translationx",
    "/kvn/track/active/layer/active/rotation", "/kvn/track/active/layer/active/mode",
    "/kvn/track/active/layer/active/aspectmode", "/kvn/track/active/layer/active/reset",
    "/kvn/track/active/layer/active/clip/file", "/kvn/track/active/layer/active/clip/folder",
    "/kvn/track/active/layer/active/clip/keyin", "/kvn/track/active/layer/active/clip/keyout",
    "/kvn/track/active/layer/active/clip/speed", "/kvn/track/active/layer/active/clip/position",
    "/kvn/track/active/layer/active/clip/mode", "/kvn/track/active/layer/active/clip/play",
    "/kvn/track/active/layer/active/clip/effect", "/kvn/track/active/layer/active/clip/effectbank",
    "/kvn/track/active/layer/active/clip/red",
    "/kvn/track/1/layer/1/clip/effect/3/param/2",
    "/kvn/master/load_showfile", "/kvn/master/load_keystonefile",
    "/kvn/io/simulate", "/kvn/log", "/kvn/universe", "/kvn/midi",
]

WORDS = ["info", "preview", "load", "CLEAR", "clear", "select", "clipinfo", "play", "stop", "pause",
         "add", "remove", "delete", "settext", "next", "prev", "reset", "set", "get", "MSGID7",
         "dmx", "midi", "1/5 0.5", "wiperight", "", "x", "127.0.0.1"]
INTEGERS = [0, 1, 2, 3, 5, 10, 99, 255, 1000, 65535, -1, -2, 2**31 - 1, -2**31]
FLOATS = [0.0, 0.25, 0.5, 1.0, 2.0, -1.0, 1e9, -1e9, 1e38, float("inf"), float("nan")]


def padded(data):
    return data + b"\0" * (4 - len(data) % 4)


def message(address, arguments):
    tags = ","
    payload = b""
    for kind, value in arguments:
        tags += kind
        if kind == "i":
            payload += struct.pack(">i", value)
        elif kind == "f":
            payload += struct.pack(">f", value)
        elif kind == "s":
            payload += padded(value.encode())
        elif kind == "b":
            payload += struct.pack(">i", len(value)) + value + b"\0" * (-len(value) % 4)
    return padded(address.encode()) + padded(tags.encode()) + payload


def changed_address(rng, address):
    parts = address.split("/")
    for i, part in enumerate(parts):
        if part.isdigit() and rng.random() < 0.3:
            parts[i] = str(rng.choice([0, 1, 2, 3, 4, 8, 50, 200, 4096]))
        elif part == "active" and rng.random() < 0.1:
            parts[i] = str(rng.randint(1, 4))
    return "/".join(parts)


def argument(rng, files):
    pick = rng.random()
    if pick < 0.3:
        return ("i", rng.choice(INTEGERS) if rng.random() < 0.7 else rng.randint(-1000, 1000))
    if pick < 0.55:
        return ("f", rng.choice(FLOATS) if rng.random() < 0.7 else rng.uniform(-2, 2))
    if pick < 0.8:
        return ("s", rng.choice(WORDS))
    if pick < 0.95:
        return ("s", rng.choice(files))
    return ("b", bytes(rng.getrandbits(8) for _ in range(rng.randint(0, 64))))


def mutated(rng, datagram):
    """A byte-level change of a well-formed datagram: a byte flipped, a type
    tag changed, a piece cut off or repeated."""
    data = bytearray(datagram)
    pick = rng.random()
    if pick < 0.4:
        at = rng.randrange(len(data))
        data[at] ^= 1 << rng.randrange(8)
    elif pick < 0.6:
        tags = data.find(b",")
        if tags >= 0 and tags + 1 < len(data) and data[tags + 1]:
            data[tags + 1] = ord(rng.choice("ifsbhdtTFNI"))
    elif pick < 0.8:
        data = data[:rng.randrange(len(data)) & ~3]
    else:
        at = rng.randrange(len(data)) & ~3
        data = data[:at] + data[at:at + 4] * rng.randint(1, 64) + data[at:]
    return bytes(data)


def datagrams(rng, addresses, files):
    """Endless seeded datagrams: well-formed messages, one in five changed
    at the byte level."""
    while True:
        address = changed_address(rng, rng.choice(addresses))
        arguments = []
        if rng.random() < 0.6:
            arguments.append(("s", rng.choice(WORDS + files)))
        arguments += [argument(rng, files) for _ in range(rng.randint(0, 3))]
        datagram = message(address, arguments)
        yield mutated(rng, datagram) if rng.random() < 0.2 else datagram


def main():
    port, seed, count = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    rest = sys.argv[4:]
    only = None
    if "--only" in rest:
        only = rest[rest.index("--only") + 1]
        rest = rest[:rest.index("--only")]
    files = rest or ["/nonexistent"]
    addresses = [a for a in ADDRESSES if only is None or only in a]
    source = datagrams(random.Random(seed), addresses, files)
    sent = 0
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        for _ in range(count):
            s.sendto(next(source), ("127.0.0.1", port))
            sent += 1
    print(sent)


if __name__ == "__main__":
    main()
