#!/usr/bin/env python3
"""Writes a synthetic log of about SIZE bytes to PATH: lines of about 100 bytes with LF ends,
one in a hundred in UTF-8 Japanese and one in a hundred in CP932.

usage: make_log.py PATH SIZE   (SIZE in bytes, suffixes K, M, G allowed)
"""
import random
import sys


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    if text[-1].upper() in units:
        return int(text[:-1]) * units[text[-1].upper()]
    return int(text)


def make_pool(rng):
    levels = ["INFO", "DEBUG", "WARN", "ERROR", "TRACE"]
    words = ["request", "served", "cache", "miss", "user", "session", "timeout", "retry",
             "connection", "opened", "closed", "queue", "worker", "flushed", "bytes"]
    pool = []
    for i in range(4096):
        if i % 100 == 7:
            text = "ジョブ %d が完了しました 処理時間 %d ミリ秒 状態 正常" % (i, rng.randrange(1000))
            line = text.encode("utf-8")
        elif i % 100 == 53:
            text = "警告: ディスク使用率が %d%% に達しました ボリューム %d" % (rng.randrange(100), i)
            line = text.encode("cp932")
        else:
            body = " ".join(rng.choice(words) for _ in range(8))
            line = ("2026-12-14 07:%02d:%02d.%03d %-5s [worker-%02d] %s id=%06d" % (
                rng.randrange(60), rng.randrange(60), rng.randrange(1000),
                rng.choice(levels), rng.randrange(32), body, i)).encode("ascii")
        pool.append(line[:110].ljust(96, b".") + b"\n")
    return pool


def main():
    path, size = sys.argv[1], parse_size(sys.argv[2])
    rng = random.Random(20261214)
    pool = make_pool(rng)
    written = 0
    with open(path, "wb") as out:
        while written < size:
            block = b"".join(rng.choice(pool) for _ in range(8192))
            block = block[: size - written]
            cut = block.rfind(b"\n")
            block = block[: cut + 1] if cut >= 0 and written + len(block) >= size else block
            out.write(block)
            written += len(block)
            if cut < 0 and written >= size:
                break


if __name__ == "__main__":
    main()
