#!/usr/bin/env python3
"""End to end: runs the game-tracker automation client under Wine, then checks
what it got with Python's own json and hashlib: the four hashes recomputed from
the fingerprint document, and the start time against the system's.
Usage: gametracker_e2e.py <wine-exec> <client> <program> <plug-in> <root.pem> <helper>"""
import hashlib
import json
import os
import subprocess
import sys
import tempfile


def quoted(value):
    return "null" if not value else '"' + value + '"'


def hash_inputs(doc):
    f, g, p, s = doc["file"], doc["game"], doc["process"], doc["signature"]
    icon = g["Icon64"] or ""
    return [
        "[" + quoted(f["Filename"]) + ',"' + f["OriginalFilename"] + '"]',
        "[" + quoted(g["GapiType"]) + "," + ('"1"' if p["Is64Bit"] else '"0"') + "," + quoted(f["FileDescription"]) + "]",
        "[" + ",".join(quoted(v) for v in (f["LegalCopyright"], f["CompanyName"], s["Subject"], s["Issuer"])) + "]",
        "[null]" if not icon else '["' + icon.replace("/", "\\/") + '"]',
    ]


def main():
    wine, client, program, plugin, root, helper = sys.argv[1:7]
    failures = []

    def expect(condition, what):
        print(("ok: " if condition else "FAILED: ") + what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "gametracker.txt")
        run = subprocess.run([wine, client, program, plugin, root, helper, output], timeout=600)
        expect(run.returncode == 0, "the client ran")
        lines = []
        if os.path.exists(output):
            with open(output, encoding="utf-8") as text:
                lines = [line.rstrip("\n").split("\t", 1) for line in text if "\t" in line]
    values = {}
    arguments = []
    for key, value in lines:
        print(key, value[:200])
        if key == "argument":
            arguments.append(value)
        else:
            values[key] = value
    expect(values.get("game-ready") == "1", "the game's window waits for input")
    expect(values.get("trusted") == "1" and values.get("registered") == "1", "the program is registered, its root trusted")
    expect(values.get("fingerprint-call", "").endswith(" id:0"), "the first request got id 0")
    expect(values.get("callback") == "GameFingerprint" and len(arguments) == 3, "GameFingerprint came back")
    if len(arguments) == 3:
        expect(arguments[0] == "0", "with the request id")
        doc = json.loads(arguments[1])
        hashes = json.loads(arguments[2])
        expect(list(doc) == ["file", "fileex", "signature", "process", "game", "gameex", "parent", "children",
                             "siblings", "modules"], "the document's members in order")
        for number, text in enumerate(hash_inputs(doc), 1):
            expect(hashes["Hash%d" % number] == hashlib.md5(text.encode("utf-8")).hexdigest(), "Hash%d" % number)
        expect(hashes["SteamId"] == "0", "no store id")
        expect(doc["process"]["CommandLine"] == "a b c", "the game's arguments")
        expect(doc["signature"]["Subject"] == "Tessaly Limited", "the game's signer")
        expect(doc["game"]["Title"] == "Helper" and doc["game"]["Icon64"], "title and icon")
    expect(values.get("startup") is not None and values.get("startup") == values.get("times"),
           "ProcessStartupTime equals the system's creation time")
    print("FAIL" if failures else "PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
