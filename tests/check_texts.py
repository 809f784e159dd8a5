#!/usr/bin/env python3
"""Checks the program's tables of texts: every pair of wide literals
{L"中文", L"English"} in the given sources has both languages, neither empty,
the same placeholders in each, and English without Chinese in it.

    check_texts.py SOURCE...          prints each fault; exit 1 when any
    check_texts.py --self-test        the check finds faulty pairs
"""
import re
import sys

LITERAL = r'L"(?:[^"\\]|\\.)*"'
PAIR = re.compile(r'\{\s*((?:%s\s*)+),\s*((?:%s\s*)+)\}' % (LITERAL, LITERAL))
PIECE = re.compile(LITERAL)


def joined(group):
    return "".join(p[2:-1] for p in PIECE.findall(group))


def placeholders(text):
    return (text.count("{}"), len(re.findall(r"%[-+ #0-9.]*[a-zA-Z]", text)))


def chinese(text):
    return any(ord(c) >= 0x2E80 for c in text)


def faults_in(source, name):
    faults = []
    count = 0
    for match in PAIR.finditer(source):
        zh, en = joined(match.group(1)), joined(match.group(2))
        count += 1
        line = source.count("\n", 0, match.start()) + 1
        where = "%s:%d" % (name, line)
        if not zh or not en:
            faults.append("%s: a language is empty" % where)
        if placeholders(zh) != placeholders(en):
            faults.append("%s: placeholders differ: %r / %r" % (where, zh, en))
        if chinese(en):
            faults.append("%s: English holds Chinese: %r" % (where, en))
        if zh.strip() and zh == en and not zh.isascii():
            faults.append("%s: English is the Chinese: %r" % (where, en))
    return count, faults


def self_test():
    bad = '''
        constexpr Text a{L"释放 {} MB", L"Released MB"};
        constexpr Text b{L"", L"Empty"};
        constexpr Text c{L"提示", L"提示"};
        constexpr Text d{L"每隔"
                         L" {} 秒", L"Every "
                         L"{} seconds"};
    '''
    count, faults = faults_in(bad, "fixture")
    expected = ["fixture:2: placeholders differ", "fixture:3: a language is empty",
                "fixture:4: English holds Chinese"]
    ok = count == 4 and len(faults) == 4 and all(
        any(f.startswith(e) for f in faults) for e in expected)
    print("\n".join(faults))
    print("self-test", "passed" if ok else "FAILED")
    return 0 if ok else 1


def main(paths):
    if paths == ["--self-test"]:
        return self_test()
    total, faults = 0, []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            count, found = faults_in(f.read(), path)
        total += count
        faults += found
    for fault in faults:
        print(fault)
    print("%d pairs of texts, %d faults" % (total, len(faults)))
    # No pairs at all means the pattern no longer finds the tables.
    return 1 if faults or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
