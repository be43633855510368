#!/usr/bin/env python3
"""Writes the watch rules' benchmark data to FOLDER, read alike by follower_bench and rg:

  rules-log100m       about 100 MB of log lines (timestamp, level, module, message, numbers);
                      about 1% of them match a rule
  rules-regex10, rules-regex100, rules-regex1000
                      regular expressions, one a line, each naming its own module (the first
                      10, 100 or 1,000 of the same list)
  rules-phrases1000   1,000 plain phrases, one a line
  rules-line50m       one line of about 50 MB: messages joined by blanks, that matches only
                      near its end

Each pattern is a module's name followed by a message with literals and classes; a line that
does not match holds near misses (a three-digit time, status 200, "disk ok", a granted user).

usage: make_rules.py FOLDER
       make_rules.py --log PATH SIZE   only a log like rules-log100m, of about SIZE bytes (suffixes
                                       K, M, G allowed)
"""
import os
import random
import sys

KINDS = ["auth", "billing", "cache", "checkout", "db", "dns", "gateway", "index", "inventory",
         "ledger", "mail", "metrics", "orders", "payments", "proxy", "queue", "render", "search",
         "session", "storage", "upload", "video", "webhook", "export", "scheduler"]
PARTS = ["api", "worker", "sync", "store", "pool", "client", "router", "cron", "loader",
         "writer", "reader", "cleaner", "notifier", "indexer", "poller", "broker", "planner",
         "signer", "mapper", "resolver", "tracker", "limiter", "shipper", "archiver", "auditor",
         "builder", "checker", "fetcher", "importer", "merger", "migrator", "packer", "pusher",
         "replayer", "sampler", "scanner", "sender", "splitter", "streamer", "watcher"]
# All modules, in the order their rules are listed: the rules of the first 10 match most
# often, so that every rule count finds about 1% of the lines.
MODULES = [kind + "-" + part for part in PARTS for kind in KINDS]
LEVELS = ["INFO ", "INFO ", "INFO ", "DEBUG", "DEBUG", "WARN ", "ERROR", "TRACE"]
USERS = ["alice", "bob", "carol", "dave", "erin", "frank", "grace", "heidi", "ivan", "judy"]
ACTIONS = ["read", "write", "delete", "export", "admin"]

# A rule's message: its pattern, a message that matches it, a near miss, and its plain phrase
# (a message that matches the pattern too; half the matching lines hold it).
TEMPLATES = [
    ("took [0-9]{4,} ms", lambda r: "took %d ms" % r.randrange(1000, 90000),
     lambda r: "took %d ms" % r.randrange(1, 1000), "took 10000 ms"),
    ("status 5[0-9][0-9]", lambda r: "status %d from upstream" % r.choice([500, 502, 504]),
     lambda r: "status %d from upstream" % r.choice([200, 201, 204, 304, 404]), "status 503"),
    ("disk (full|quota exceeded)", lambda r: "disk full on /var/%d" % r.randrange(9),
     lambda r: "disk ok at %d%%" % r.randrange(90), "disk quota exceeded"),
    ("user=[a-z]+ denied", lambda r: "user=%s denied %s" % (r.choice(USERS), r.choice(ACTIONS)),
     lambda r: "user=%s granted %s" % (r.choice(USERS), r.choice(ACTIONS)), "user=root denied"),
    ("connection (reset|refused) by [0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+",
     lambda r: "connection %s by 10.%d.%d.%d" % (r.choice(["reset", "refused"]), r.randrange(256),
                                                r.randrange(256), r.randrange(256)),
     lambda r: "connection opened to 10.%d.%d.%d" % (r.randrange(256), r.randrange(256),
                                                     r.randrange(256)),
     "connection reset by 10.0.0.1"),
    ("retry [0-9]+/[0-9]+ failed", lambda r: "retry %d/5 failed" % r.randrange(1, 5),
     lambda r: "retry %d/5 succeeded" % r.randrange(1, 6), "retry 5/5 failed"),
    ("queue depth [0-9]{5,}", lambda r: "queue depth %d" % r.randrange(10000, 999999),
     lambda r: "queue depth %d" % r.randrange(0, 10000), "queue depth 1000000"),
    ("(panic|assertion failed) in", lambda r: "panic in handler %d" % r.randrange(100),
     lambda r: "handler %d returned" % r.randrange(100), "assertion failed in"),
    ("checksum mismatch at 0x[0-9a-f]{8}",
     lambda r: "checksum mismatch at 0x%08x" % r.randrange(1 << 32),
     lambda r: "checksum ok at 0x%08x" % r.randrange(1 << 32), "checksum mismatch at 0xdeadbeef"),
    ("lease lost after [0-9]+s", lambda r: "lease lost after %ds" % r.randrange(1, 600),
     lambda r: "lease renewed after %ds" % r.randrange(1, 600), "lease lost after 0s"),
]


def template(rule):
    return TEMPLATES[rule % len(TEMPLATES)]


def pattern(rule):
    return MODULES[rule] + ": " + template(rule)[0]


def phrase(rule):
    return MODULES[rule] + ": " + template(rule)[3]


def line(r, module, message):
    return "2026-12-14 %02d:%02d:%02d.%03d %s [t%02d] %s: %s id=%07d\n" % (
        r.randrange(24), r.randrange(60), r.randrange(60), r.randrange(1000), r.choice(LEVELS),
        r.randrange(32), module, message, r.randrange(10 ** 7))


def matching_line(r, rule):
    message = template(rule)[3] if r.random() < 0.5 else template(rule)[1](r)
    return line(r, MODULES[rule], message)


def some_matching_line(r):
    # Nine in ten of the matching lines are the first 10 rules', the rest spread over all.
    return matching_line(r, r.randrange(10) if r.random() < 0.9 else r.randrange(len(MODULES)))


def ordinary_line(r):
    rule = r.randrange(len(MODULES))
    return line(r, MODULES[rule], template(rule)[2](r))


def write_log(path, size, r):
    written = 0
    with open(path, "w", encoding="ascii") as out:
        while written < size:
            block = "".join(some_matching_line(r) if r.random() < 0.01 else ordinary_line(r)
                            for _ in range(10000))
            out.write(block)
            written += len(block)


def write_line(path, size, r):
    with open(path, "w", encoding="ascii") as out:
        written = 0
        while written < size:
            block = " ".join(ordinary_line(r).rstrip("\n") for _ in range(10000)) + " "
            out.write(block)
            written += len(block)
        out.write(matching_line(r, 42))


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    if text[-1].upper() in units:
        return int(text[:-1]) * units[text[-1].upper()]
    return int(text)


def main():
    r = random.Random(20261215)
    if sys.argv[1] == "--log":
        write_log(sys.argv[2], parse_size(sys.argv[3]), r)
        return
    folder = sys.argv[1]
    for count in (10, 100, 1000):
        with open(os.path.join(folder, "rules-regex%d" % count), "w", encoding="ascii") as out:
            out.write("".join(pattern(rule) + "\n" for rule in range(count)))
    with open(os.path.join(folder, "rules-phrases1000"), "w", encoding="ascii") as out:
        out.write("".join(phrase(rule) + "\n" for rule in range(1000)))
    write_log(os.path.join(folder, "rules-log100m"), 100 << 20, r)
    write_line(os.path.join(folder, "rules-line50m"), 50 << 20, r)


if __name__ == "__main__":
    main()
