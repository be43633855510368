#!/usr/bin/env python3
"""Writes COUNT watch phrases to PATH, one a line: a few that occur in logs made by
make_log.py (some often, some rarely) and the rest random tokens that do not.

usage: make_phrases.py PATH COUNT
"""
import random
import sys

OCCURRING = ["ERROR", "timeout retry", "id=000123", "id=004000", "[worker-07]",
             "ジョブ", "flushed bytes", "07:59:59", "WARN  [worker-31]", "miss miss miss"]


def main():
    path, count = sys.argv[1], int(sys.argv[2])
    rng = random.Random(42)
    alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=:"
    phrases = OCCURRING[:count]
    while len(phrases) < count:
        phrases.append("".join(rng.choice(alphabet) for _ in range(rng.randrange(6, 15))))
    with open(path, "wb") as out:
        out.write("\n".join(phrases).encode("utf-8") + b"\n")


if __name__ == "__main__":
    main()
