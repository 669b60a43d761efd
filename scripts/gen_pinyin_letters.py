#!/usr/bin/env python3
"""Writes Resources/PinyinFirstLetters.txt: one lower-case letter for each
character from U+4E00 to U+9FA5 (20,902 letters on one line, in code-point
order), the first letter of the character's Mandarin reading.

Sources, all from Debian packages (apt-get install unicode-data rime-data-luna-pinyin):
  1. the Unihan database's kMandarin reading (package unicode-data);
  2. for the few characters Unihan gives no reading, the most frequent reading
     of the Luna Pinyin dictionary (package rime-data-luna-pinyin);
  3. for the handful neither gives a reading, the reading of the character's
     radical (Unihan kRSUnicode with CJKRadicals.txt, package unicode-data).

The generated file is committed; the build does not run this script.
"""
import bz2
import os
import sys
import unicodedata

FIRST, LAST = 0x4E00, 0x9FA5
UNIHAN_READINGS = "/usr/share/unicode/Unihan_Readings.txt.bz2"
UNIHAN_SOURCES = "/usr/share/unicode/Unihan_IRGSources.txt.bz2"
CJK_RADICALS = "/usr/share/unicode/CJKRadicals.txt"
LUNA = "/usr/share/rime-data/luna_pinyin.dict.yaml"


def letter(reading):
    """The first letter of a reading with its tone marks removed, or None."""
    base = unicodedata.normalize("NFD", reading.strip())[:1].lower()
    return base if "a" <= base <= "z" else None


def unihan_field(path, field):
    values = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, key, value = line.rstrip("\n").split("\t", 2)
            if key == field:
                values[int(code[2:], 16)] = value
    return values


def luna_readings():
    best = {}
    with open(LUNA, encoding="utf-8") as f:
        body = False
        for line in f:
            if line.strip() == "...":
                body = True
                continue
            parts = line.rstrip("\n").split("\t")
            if not body or len(parts) < 2 or len(parts[0]) != 1:
                continue
            weight = 100.0
            if len(parts) > 2 and parts[2].endswith("%"):
                weight = float(parts[2][:-1])
            code = ord(parts[0])
            if code not in best or weight > best[code][0]:
                best[code] = (weight, parts[1])
    return {code: reading for code, (_, reading) in best.items()}


def radical_characters():
    radicals = {}
    with open(CJK_RADICALS, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            number, _, ideograph = [p.strip() for p in line.split(";")]
            if not number.endswith("'"):
                radicals[int(number)] = int(ideograph, 16)
    return radicals


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "Resources", "PinyinFirstLetters.txt")
    mandarin = unihan_field(UNIHAN_READINGS, "kMandarin")
    luna = luna_readings()
    radical_of = unihan_field(UNIHAN_SOURCES, "kRSUnicode")
    radicals = radical_characters()

    letters = []
    fallbacks = []
    for code in range(FIRST, LAST + 1):
        found = None
        if code in mandarin:
            found = letter(mandarin[code].split()[0])
        if found is None and code in luna:
            found = letter(luna[code])
            fallbacks.append((code, "luna", found))
        if found is None and code in radical_of:
            number = int(radical_of[code].split()[0].split(".")[0].rstrip("'"))
            radical = radicals.get(number)
            if radical in mandarin:
                found = letter(mandarin[radical].split()[0])
                fallbacks.append((code, "radical", found))
        if found is None:
            sys.exit("no reading for U+%04X" % code)
        letters.append(found)

    with open(out, "w", encoding="ascii", newline="") as f:
        f.write("".join(letters))
    for code, source, found in fallbacks:
        print("U+%04X %s -> %s (%s)" % (code, chr(code), found, source))
    print("wrote %d letters to %s" % (len(letters), out))


if __name__ == "__main__":
    main()
