#!/usr/bin/env python3
"""Splits whole runs of test binaries into runs side by side and runs alone.

Reads CTest's test listing (ctest --show-only=json-v1) on standard input; the
arguments are the binaries, each optionally with a GoogleTest filter after a
colon (kvn_net_tests, kvn_foundation_tests:Xml*.*). Prints one line per run,
tab-separated: when ("together" or "alone"), its name, the binary, the
filter. A binary's tests that CTest runs alone (RUN_SERIAL: they move the
display's pointer or take the keyboard focus) or under a resource lock (a
fixed port that tests of other binaries bind too) leave its run side by side
and make a run of their own, called <binary>.alone, run after the others one
at a time.
"""
import fnmatch
import json
import sys


def filter_matches(gtest_filter, name):
    positive, _, negative = gtest_filter.partition("-")
    def any_match(patterns):
        return any(fnmatch.fnmatchcase(name, p) for p in patterns.split(":") if p)
    return any_match(positive or "*") and not any_match(negative)


def serial_tests_by_binary(listing):
    by_binary = {}
    for test in listing["tests"]:
        serial = any(p["name"] in ("RUN_SERIAL", "RESOURCE_LOCK") and p["value"] for p in test.get("properties", []))
        command = test.get("command") or []
        filters = [a[len("--gtest_filter="):] for a in command if a.startswith("--gtest_filter=")]
        if serial and command and filters:
            by_binary.setdefault(command[0].rsplit("/", 1)[-1], []).append(filters[0])
    return by_binary


def main():
    serial = serial_tests_by_binary(json.load(sys.stdin))
    alone = []
    for entry in sys.argv[1:]:
        binary, _, gtest_filter = entry.partition(":")
        gtest_filter = gtest_filter or "*"
        names = [n for n in serial.get(binary, []) if filter_matches(gtest_filter, n)]
        if names:
            joiner = ":" if "-" in gtest_filter else "-"
            print(f"together\t{binary}\t{binary}\t{gtest_filter}{joiner}{':'.join(names)}")
            alone.append(f"alone\t{binary}.alone\t{binary}\t{':'.join(names)}")
        else:
            print(f"together\t{binary}\t{binary}\t{gtest_filter}")
    print("\n".join(alone)) if alone else None


if __name__ == "__main__":
    main()
