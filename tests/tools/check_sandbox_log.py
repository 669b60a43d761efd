#!/usr/bin/env python3
"""Reads a tour's sandbox.log and fails when an answer tells of another than asked.

    check_sandbox_log.py DATA_DIR SANDBOX_LOG

Each line of the log is one request, its fields, the asker's "userId" header
and what answered (see tests/tools/kovanto_sandbox.cpp). A request that names
a member other than the asker, or a thing, and is answered by a file not keyed
to that field, must get an answer with nothing in it about someone or
something else: no row naming another member or thing, and where the answer
tells of one member or thing by that field, not another's header. A request
naming a thing, or a member other than the asker, that no file answers (the
sandbox's default) fails, and so does a picture that is not there. A later page
answered by a file not keyed to its page must hold no rows, never the first
page's again. Prints one line a fault; the exit code is 1 when there are any.
"""
import json
import os
import re
import sys
import urllib.parse

MEMBER_FIELDS = ["otherUserId", "userId", "uid", "memberId", "friendId"]
THING_FIELDS = ["id", "key", "shareId", "donationId", "wishId", "requestId", "goodsId", "activityId",
                "subjectId", "itemId"]
PAGE_FIELDS = {"sPage": 1, "pageNo": 1, "page": 1, "cur_page": 0}
MEMBER_KEYS = {"userId", "userid", "uid", "otherUserId", "ownerId", "memberId", "applicantId"}
THING_KEYS = {"id", "key", "shareId", "donationId", "wishId", "requestId", "goodsId"}

LINE = re.compile(r"^(\S+) (\S+) \(API type (-?\d+)\)(.*) as (\S+) -> (.*)$")
FILLED = re.compile(r"\$\{[^}]*\}")


def conditions_of(name):
    """'list@sPage=2@type=1.json' -> ('list', {'sPage': '2', 'type': '1'})."""
    stem = name[:-5] if name.endswith(".json") else name
    parts = stem.split("@")
    conditions = {}
    for part in parts[1:]:
        field, _, value = part.partition("=")
        conditions[urllib.parse.unquote(field)] = urllib.parse.unquote(value)
    return parts[0], conditions


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            # Times and addresses filled in by the sandbox do not matter here.
            return json.loads(FILLED.sub("0", f.read()))
    except (OSError, ValueError):
        return None


def emptied(value):
    if isinstance(value, list):
        return []
    if isinstance(value, dict):
        return {k: emptied(v) for k, v in value.items()}
    return value


def text(value):
    return "" if value is None else str(value)


def strangers(value, keys, asked, outside_rows, in_rows=True, in_row=False):
    """Values of `keys` other than `asked` in the rows of lists within `value`
    (unless not `in_rows`), and with `outside_rows` in its dictionaries outside
    lists too."""
    found = []
    if isinstance(value, list):
        for row in value:
            if in_rows:
                found += strangers(row, keys, asked, outside_rows, in_rows, True)
    elif isinstance(value, dict):
        for k, v in value.items():
            if ((in_row or outside_rows) and k in keys and not isinstance(v, (dict, list))
                    and text(v) not in ("", asked)):
                found.append(f"{k}={text(v)}")
            found += strangers(v, keys, asked, outside_rows, in_rows, in_row)
    return found


def has_rows(value):
    if isinstance(value, list):
        return bool(value)
    if isinstance(value, dict):
        return any(has_rows(v) for v in value.values())
    return False


def unanswered(method, path, api_type, field_text, asker, answer):
    """Why a request no file answered is a fault: a picture the app asks for
    that is not there, or a request naming a thing or another member that the
    sandbox answered with its default (no record of that thing at all)."""
    if api_type < 0:
        return "no such picture" if answer == "not found" and path.startswith("/pictures/") else None
    if answer != "default":
        return None
    for item in field_text.split():
        name, _, value = item.partition("=")
        if not value:
            continue
        if name in THING_FIELDS or (name in MEMBER_FIELDS and value != asker):
            return f"names {name}={value} and is answered by the sandbox's default, a record of nothing"
    return None


def faults_of(data_dir, log_lines):
    faults = []
    keyed_cache = {}

    def listed(conditions, field):
        return {k: v for k, v in conditions.items() if k != field and k != "minTm" and k not in PAGE_FIELDS}

    def keyed_fields(folder, base, conditions):
        """The fields some file of the same list as one with `conditions` is keyed to."""
        if (folder, base) not in keyed_cache:
            keyed_cache[(folder, base)] = [conditions_of(name)[1] for name in sorted(os.listdir(folder))
                                           if name.startswith(base + "@") and name.endswith(".json")]
        return {field for other in keyed_cache[(folder, base)] for field in other
                if listed(other, field) == listed(conditions, field)}

    api_dir = os.path.join(os.path.realpath(data_dir), "api") + os.sep
    for number, line in enumerate(log_lines, 1):
        m = LINE.match(line.rstrip("\n"))
        if not m:
            continue
        asker = m.group(5)
        answer = m.group(6)
        if answer == "default" or answer == "not found":
            fault = unanswered(m.group(1), m.group(2), int(m.group(3)), m.group(4), asker, answer)
            if fault:
                faults.append(f"line {number}: {m.group(2)}{m.group(4)}: {fault}")
            continue
        file, _, why = answer.partition(" emptied for ")
        # A recorded log may name its files relative to the data folder.
        if not os.path.isabs(file):
            file = os.path.join(data_dir, file)
        if int(m.group(3)) < 0 or not os.path.realpath(file).startswith(api_dir):
            continue
        fields = {}
        for item in m.group(4).split():
            name, _, value = item.partition("=")
            fields[name] = value.replace("%20", " ")
        folder, name = os.path.split(file)
        base, conditions = conditions_of(name)
        served = load(file)
        if served is None:
            continue
        if why:
            served = emptied(served)
        res = served.get("res") if isinstance(served, dict) else None
        where = f"line {number}: {m.group(2)} {' '.join(f'{k}={v}' for k, v in fields.items())}"
        shown = os.path.relpath(file, api_dir)

        later = [f for f, first in PAGE_FIELDS.items()
                 if f in fields and fields[f].isdigit() and int(fields[f]) > first and f not in conditions]
        if fields.get("minTm") and "minTm" not in conditions:
            later.append("minTm")
        if later and has_rows(res):
            faults.append(f"{where}: a later page ({later[0]}) answered with the rows of {shown}")

        for field in MEMBER_FIELDS + THING_FIELDS:
            asked = fields.get(field)
            if not asked:
                continue
            if field in conditions:
                if conditions[field] not in (asked, "*"):
                    faults.append(f"{where}: asked for {field}={asked}, answered by {shown}, keyed to another")
                    break
                continue
            member = field in MEMBER_FIELDS
            if member and (asker == "-" and field == "userId" or asked == asker):
                continue
            keyed = field in keyed_fields(folder, base, conditions)
            if member and why:
                # The sandbox's none for him: no rows, and whoever it shows is
                # he, from the roster.
                continue
            if member:
                # No row tells of another member; where the answer is told by
                # this field (some file is keyed to it), no header either.
                told = strangers(res, MEMBER_KEYS, asked, keyed)
            elif keyed:
                # Told thing by thing: the rows of another thing, or its detail.
                told = strangers(res, THING_KEYS, asked, True, False)
                if has_rows(res):
                    told.append("its rows")
            else:
                # The one answer for every thing (a single campaign's donors).
                continue
            if told:
                faults.append(f"{where}: asked for {field}={asked}, answered by {shown} "
                              f"telling of {', '.join(sorted(set(told))[:4])}")
                break
    return faults


def main(argv):
    if len(argv) != 3:
        print("usage: check_sandbox_log.py DATA_DIR SANDBOX_LOG", file=sys.stderr)
        return 2
    with open(argv[2], encoding="utf-8", errors="replace") as f:
        faults = faults_of(argv[1], f.readlines())
    for fault in faults:
        print(f"sandbox answer: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
