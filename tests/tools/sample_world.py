#!/usr/bin/env python3
"""Writes the sandbox's members from its roster into every answer file.

    tests/tools/sample_world.py [DATA]   (DATA: tests/support/sandbox-data)

The roster (DATA/roster.json) names every member of the sample world once:
id, name, account, avatar, city and credit. A member in an answer is known by
the name the answer shows (an alias of the roster, such as a nickname, is
written as the roster's name); this script gives him the roster's id, avatar,
account, city, credit, level, declaration and star figure wherever the answer
has those fields (a member
with a home in the roster receives there, under his real name, and his shares
are sent from it; a friend mark follows the friend list), and writes the
member page (api/user/page@otherUserId=ID.json) of each member who has none,
and the detail (api/share/detail@id=ID.json, api/wish/detail@id=ID.json) of
each share and wish of the roster that has none, from the first list showing it.
Run it after changing the roster or adding answers, and commit what it
changed; the sample world's test (tests/support/sample_world_test.cpp) fails
on an answer it would change.
"""

import copy
import json
import os
import sys

# Where a member sits in an answer: his id field, the fields of his name and
# those of his avatar. The first pair whose id field an object has holds.
MEMBER_FIELDS = [
    ("senderUserId", ["senderNickName"], ["send_usr_img"]),
    ("receiverUserId", ["receiverNickName"], ["receiver_usr_img"]),
    ("friendUserId", ["friendNickName"], ["friendPortraitImg"]),
    ("b_userId", ["b_nickName"], []),
    ("userid", ["true_name", "nickName", "nick_name", "nick"], ["usr_img", "img"]),
    ("userId", ["true_name", "nickName", "nick_name"], ["usr_img", "img"]),
]

# A member's city and credit beside him, in the object of his extra fields.
EXTRA_FIELDS = [("donatorInfo", "extDonatorInfo"), ("userInfo", "extWisherInfo"), ("userInfo", "extDonatorInfo"),
                ("applicationUserInfo", "extAppUserInfo"), ("displayShaUser", "extDisUserInfo")]

# The former names of some members, written as the roster's.
ALIASES = {"大伟": "张伟", "Alice": "陈静", "Tom": "唐明", "Luna": "林露"}


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def save(path, value):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=2)
        f.write("\n")


def avatar_url(member):
    return "${SANDBOX}" + member["avatar"]


def is_account(text):
    return isinstance(text, str) and text.isdigit() and len(text) == 11


def mend_member(obj, member, name_keys, avatar_keys):
    for key in name_keys:
        if key in obj:
            obj[key] = member["name"]
    # A record with a title is a share or wish: its "img" is the thing's picture.
    for key in avatar_keys:
        if key in obj and not (key == "img" and "title" in obj):
            obj[key] = avatar_url(member)
    for key in ("username", "phone"):
        if key in obj and is_account(obj[key]) and is_account(member["account"]):
            obj[key] = member["account"]
    if "fromCity" in obj and member["city"]:
        obj["fromCity"] = member["city"]
    # An applicant's row carries his city in its own extra fields.
    extra = obj.get("extAppUserInfo")
    if isinstance(extra, dict) and "fromCity" in extra and member["city"]:
        extra["fromCity"] = member["city"]
    if isinstance(extra, dict):
        mend_traits(extra, member)
    if "reputation" in obj and not isinstance(obj["reputation"], (dict, list)):
        obj["reputation"] = member["credit"]
    mend_level(obj, member)
    mend_traits(obj, member)


def mend_traits(obj, member):
    """A member's declaration and star figure, as the roster has them, wherever shown.
    A number in "stars" is an evaluation's rating of a deal, not the member's figure."""
    if "declaration" in obj and isinstance(obj["declaration"], str):
        obj["declaration"] = member.get("declaration", "")
    if isinstance(obj.get("stars"), str):
        obj["stars"] = member.get("stars", "%.1f" % (int(member["credit"]) / 20))


def mend_registered(res, member):
    """The member's registration date, as the roster has it, where an answer tells it;
    a member's page always tells it."""
    if member.get("registered") and member["id"] != "10001":
        res.setdefault("relateToUser", {})["registerTm"] = member["registered"]
    for holder in (res, res.get("relateToUser"), res.get("userInfo")):
        if isinstance(holder, dict) and "registerTm" in holder and member.get("registered"):
            holder["registerTm"] = member["registered"]


def mend_level(obj, member):
    """A member's level, where the roster names one, in the object that shows it."""
    shown = obj.get("userLevelDetail")
    if "level" in member and isinstance(shown, dict) and "level" in shown:
        shown["level"] = member["level"]
        if str(shown.get("levelName", "")).startswith("Lv"):
            shown["levelName"] = "Lv" + member["level"]


def short_region(name):
    """"浙江省" as an answer that writes "浙江" does: without its 省 or 市."""
    return name[:-1] if name[-1:] in ("省", "市") and len(name) > 2 else name


def home_address(member, like):
    """The member's home in the style of the address it replaces: the same fields,
    short or full region names and ids of the same length."""
    home = member["home"]
    short = isinstance(like.get("provinceName"), str) and like["provinceName"] == short_region(like["provinceName"]) \
        and like["provinceName"] != home["provinceName"]
    address = dict(like)
    for key in ("provinceName", "cityName", "districtName", "positionCityName"):
        source = home["cityName"] if key == "positionCityName" else home[key]
        if key in like or key != "positionCityName":
            address[key] = short_region(source) if short and key != "positionCityName" else source
    for key in ("provinceId", "cityId", "districtId", "positionCityCode"):
        source = home["cityId"] if key == "positionCityCode" else home[key]
        if key in like and isinstance(like[key], str) and like[key]:
            address[key] = source[:len(like[key])] if key != "districtId" else source
    address["address"] = home["address"]
    return address


def receiver_named(name, by_name, by_real_name):
    if not isinstance(name, str) or not name:
        return None
    return by_name.get(ALIASES.get(name, name)) or by_real_name.get(name)


def mend_receiver(value, by_name, by_id, by_real_name):
    """A hand-over goes to the receiver's home: his real name, his account as
    the phone and his own address, wherever an answer shows where it goes."""
    def shown(key):
        holder = value.get(key)
        if not isinstance(holder, dict):
            return None
        ident = holder.get("userid") or holder.get("userId")
        if ident is None:
            return receiver_named(holder.get("true_name"), by_name, by_real_name)
        return by_id.get(str(ident))

    def at_home(member):
        return member if member and "home" in member else None

    # A hand-over record: the receiver it names, else the member beside it.
    detail = value.get("detailInfo")
    if isinstance(detail, dict) and shown("userInfo"):
        member = at_home(receiver_named(detail.get("realName"), by_name, by_real_name) or shown("userInfo"))
        if member and isinstance(detail.get("detailAddress"), dict):
            detail["realName"] = member["realName"]
            detail["phone"] = member["account"]
            detail["detailAddress"] = home_address(member, detail["detailAddress"])
    # An applicant's delivery as the deal page shows it.
    express = value.get("expressInfo")
    member = at_home(by_id.get(str(value.get("userId") or value.get("userid") or "")))
    if isinstance(express, dict) and member:
        express["name"] = member["realName"]
        express["tel"] = member["account"]
        fields = ("provinceId", "provinceName", "cityId", "cityName", "districtId", "districtName",
                  "positionCityCode", "positionCityName", "address")
        flat = home_address(member, {k: express[k] for k in fields if k in express})
        for key in fields:
            if key in express:
                express[key] = flat[key]
    # An application of a finished share, or a collection of a campaign.
    member = at_home(shown("applicationUserInfo") or shown("requestUserInfo"))
    if member and isinstance(value.get("detailAddress"), dict) and not value.get("storeName"):
        if "name" in value:
            value["name"] = member["realName"]
        if "tel" in value:
            value["tel"] = member["account"]
        value["detailAddress"] = home_address(member, value["detailAddress"])
    # A bid: the bidder's delivery.
    apply = value.get("applyInfo")
    member = at_home(shown("userInfo"))
    if isinstance(apply, dict) and member and not apply.get("storeName"):
        if "realName" in apply:
            apply["realName"] = member["realName"]
        if "phone" in apply:
            apply["phone"] = member["account"]
        if isinstance(apply.get("detailAddress"), dict):
            apply["detailAddress"] = home_address(member, apply["detailAddress"])
        elif isinstance(apply.get("detailAddress"), str):
            apply["detailAddress"] = member["home"]["cityName"]


# A share beside its giver: the record of the thing and that of its owner.
SHARE_OWNERS = [("shareInfo", "donatorInfo"), ("donationInfo", "donatorInfo"), ("donationInfo", "userInfo")]


def mend_origin(value, by_id):
    """A share is sent from its giver's city."""
    for thing_key, owner_key in SHARE_OWNERS:
        thing, owner = value.get(thing_key), value.get(owner_key)
        if not isinstance(thing, dict) or not isinstance(owner, dict) or "title" not in thing:
            continue
        member = by_id.get(str(owner.get("userid") or owner.get("userId") or ""))
        if not member or not member["city"]:
            continue
        city = thing.get("cityName")
        if isinstance(city, str) and city and short_region(city) != member["city"]:
            thing["cityName"] = member["city"] + ("市" if city.endswith("市") else "")
        sent_from = thing.get("detailAddress")
        if isinstance(sent_from, dict) and "home" in member and \
                short_region(sent_from.get("cityName") or "") != member["city"]:
            thing["detailAddress"] = home_address(member, sent_from)


def mend_friend_mark(value, friend_ids):
    """A member marked a friend (or not) is marked as the friend list has him."""
    mark = value.get("isFriend")
    ident = next((value[key] for key, _, _ in MEMBER_FIELDS if key in value), None)
    if mark not in ("0", "1", "true", "false") or ident is None:
        return
    friend = str(ident) in friend_ids
    value["isFriend"] = ("1" if friend else "0") if mark in ("0", "1") else ("true" if friend else "false")


def mend(value, by_name, by_id, by_real_name=None, friend_ids=frozenset()):
    if by_real_name is None:
        by_real_name = {m["realName"]: m for m in by_id.values() if m.get("realName")}
    if isinstance(value, list):
        for item in value:
            mend(item, by_name, by_id, by_real_name, friend_ids)
        return
    if not isinstance(value, dict):
        return
    mend_receiver(value, by_name, by_id, by_real_name)
    mend_origin(value, by_id)
    mend_friend_mark(value, friend_ids)
    for id_key, name_keys, avatar_keys in MEMBER_FIELDS:
        if id_key not in value or isinstance(value[id_key], (dict, list)):
            continue
        if id_key == "userId" and "userid" in value:
            continue
        name = next((value[k] for k in name_keys if value.get(k)), "")
        name = ALIASES.get(name, name)
        member = by_name.get(name) if name else by_id.get(str(value[id_key]))
        if member:
            value[id_key] = member["id"] if isinstance(value[id_key], str) else int(member["id"])
            mend_member(value, member, name_keys, avatar_keys)
    for key, extra in EXTRA_FIELDS:
        shown, more = value.get(key), value.get(extra)
        if isinstance(shown, dict) and isinstance(more, dict):
            member = by_id.get(str(shown.get("userid") or shown.get("userId") or ""))
            if member:
                if "fromCity" in more and member["city"]:
                    more["fromCity"] = member["city"]
                if "reputation" in more:
                    more["reputation"] = member["credit"]
                mend_level(more, member)
                mend_traits(more, member)
    # The receiver's phone on a hand-over ("detailInfo") is his account: the
    # receiver is the one it names, else the member beside it.
    shown, detail = value.get("userInfo"), value.get("detailInfo")
    if isinstance(shown, dict) and isinstance(detail, dict) and is_account(detail.get("phone")):
        named = detail.get("realName")
        member = by_name.get(ALIASES.get(named, named)) if isinstance(named, str) and named else None
        if member is None:
            member = by_id.get(str(shown.get("userid") or shown.get("userId") or ""))
        if member and is_account(member["account"]):
            detail["phone"] = member["account"]
    # A receiver's name and phone on an address: a member's phone is his account.
    if isinstance(value.get("name"), str) and is_account(value.get("tel")):
        member = by_name.get(value["name"])
        if member and is_account(member["account"]):
            value["tel"] = member["account"]
    # A member shown without his id (an application's "requestUserInfo").
    if not any(fields[0] in value for fields in MEMBER_FIELDS) and "title" not in value:
        name = value.get("true_name") or value.get("nickName")
        member = by_name.get(ALIASES.get(name, name)) if isinstance(name, str) else None
        if member:
            mend_member(value, member, ["true_name", "nickName"], ["usr_img", "img"])
    for key, item in value.items():
        mend(item, by_name, by_id, by_real_name, friend_ids)


def own_shares(roster, member):
    """The first three of a member's shares with pictures, as his page shows them."""
    shares = [item for item in roster["items"]
              if item["owner"] == member["id"] and item["kind"] == "share" and item["pictures"]]
    return [{"icon": "${SANDBOX}pictures/" + item["pictures"][0], "donationId": item["id"], "donationType": "1"}
            for item in shares[:3]]


def mend_page(page, member, friend_ids, roster, api):
    res = page["res"]
    if "simpleSHAInfo" in res:
        res["simpleSHAInfo"] = own_shares(roster, member)
        # "分享数" counts the list it opens, his open shares, where he has one.
        listed = os.path.join(api, "channel", "memberShares@state=1@userId=%s.json" % member["id"])
        if os.path.exists(listed):
            res["donationNum"] = str(len(load(listed)["res"].get("channelShares", [])))
        else:
            res["donationNum"] = str(sum(1 for item in roster["items"]
                                         if item["owner"] == member["id"] and item["kind"] == "share"))
    info = res.setdefault("userInfo", {})
    info["declaration"] = member.get("declaration", "")
    mend_traits(info, member)
    if "true_name" in info:
        info["true_name"] = member["name"]
    info["nickName"] = member["name"]
    key = "usr_img" if "usr_img" in info else "img"
    info[key] = avatar_url(member)
    if "extUserInfo" in res and member["city"]:
        res["extUserInfo"]["fromCity"] = member["city"]
    if "reputation" in res:
        res["reputation"] = member["credit"]
    # "申请数" counts the applications his list shows, and "TA的申请" pictures the
    # latest three of them: none without a list of his own.
    if "appNum" in res and member["id"] != "10001":
        path = os.path.join(api, "apply", "list@otherUserId=%s@state=1.json" % member["id"])
        applications = load(path)["res"] if os.path.exists(path) else []
        res["appNum"] = str(len(applications))
        res["simpleAPPInfo"] = [{"icon": row["firstImgUrl"]} for row in applications[:3] if row.get("firstImgUrl")]
    # What his own centre reads when he signs in: how often he shared, his
    # beans, his star figure, his sign-in kind and his invite code.
    res.setdefault("participateNum", res.get("donationNum", "0"))
    res.setdefault("bean", str(int(member["credit"]) + 8 * int(res.get("donationNum", "0"))))
    res.setdefault("inviteCode", "KV%s" % member["id"])  # his own, as his whole number is
    told = res.setdefault("relateToUser", {})
    told.setdefault("bean", res["bean"])
    told.setdefault("inviteCode", res["inviteCode"])
    info.setdefault("stars", member.get("stars") or "%.1f" % (int(member["credit"]) / 20))
    if is_account(member.get("account")):
        info.setdefault("userType", "手机号")
        res.setdefault("loginType", "手机号")
    mend_level(res, member)
    mend_registered(res, member)
    if "isFriend" in res:
        res["isFriend"] = "true" if member["id"] in friend_ids else "false"


def page_of(member, friend_ids, roster):
    business = member["name"].endswith("书店") or member["id"] in ("20001", "70002", "70003")
    # Figures that fit what the member has given: a few points and kilograms a share.
    shares = sum(1 for item in roster["items"] if item["owner"] == member["id"] and item["kind"] == "share")
    credit = int(member["credit"])
    return {
        "flg": 1,
        "msg": "",
        "res": {
            "donationNum": str(shares),
            "appNum": str(credit % 5),
            "reputation": member["credit"],
            "point": str(shares * 60 + credit * 5),
            "carbon": "%.1f" % (shares * 2.5),
            "props": {"popularity": str(shares * 6 + credit % 10), "contribution": str(shares * 9),
                      "active": str(credit // 3), "influence": str(shares * 2)},
            "userInfo": {"true_name": member["name"], "usr_img": avatar_url(member), "declaration": "",
                         "nickName": member["name"]},
            "isFriend": "true" if member["id"] in friend_ids else "false",
            "isAvoidAudit": "false",
            "userLevelDetail": {"level": member.get("level", str(min(5, 1 + shares // 3)))},
            "extUserInfo": {"fromCity": member["city"]},
            "userType": "BUSINESS" if business else "PERSON",
            "simpleSHAInfo": [],
            "simpleAPPInfo": [],
        },
    }


# The fields of a share or wish a detail copies from the first list that shows it.
THING_FIELDS = ["story", "sectionName", "shareType", "donationType", "state", "degree", "cityName",
                "maxAppCount", "donationCount", "whoPays", "isOrder", "createTm", "updateTm", "rewardBean",
                "_type", "auctionEndTime"]


def first_records(api):
    """Each share's or wish's first record in the answers (the first with a story), by id and title."""
    found = {}

    def walk(value):
        if isinstance(value, list):
            for item in value:
                walk(item)
        elif isinstance(value, dict):
            title = value.get("title")
            ident = value.get("id") or value.get("donationId") or value.get("requestId")
            if isinstance(title, str) and isinstance(ident, str):
                known = found.get((ident, title))
                if known is None or ("story" in value and "story" not in known):
                    found[(ident, title)] = value
            for item in value.values():
                walk(item)

    for folder, _, files in sorted(os.walk(api)):
        for name in sorted(files):
            if name.endswith(".json"):
                walk(load(os.path.join(folder, name)))
    return found


def pictures_of(item):
    return ["${SANDBOX}pictures/" + p for p in item["pictures"]]


def share_detail(item, owner, record):
    info = {"id": item["id"], "title": item["title"]}
    # An application's row tells where its applicant lives, not where the share is.
    applied = "applicantId" in record
    for key in THING_FIELDS:
        if key in record and key not in ("rewardBean", "_type") and not (applied and key in ("cityName", "createTm", "updateTm")):
            info[key] = record[key]
    info.setdefault("story", item["title"] + "，送给用得上的人。")
    info.setdefault("shareType", "GOODS")
    info.setdefault("sectionName", "闲置分享")
    info.setdefault("cityName", owner.get("home", {}).get("cityName") or owner["city"] + "市")
    # A live share tells its state and how many may apply, as the service
    # always does: without them its apply entry reads "超过人数上限" to all.
    if info.get("shareType") == "GOODS":
        info.setdefault("state", "1")
        info.setdefault("maxAppCount", "1" if info.get("donationType") == "9" else "5")
        info.setdefault("donationCount", "1")
    pictures = pictures_of(item)
    info["firstImg"] = pictures[0] if pictures else ""
    info["imgs"] = pictures
    return {"flg": 1, "msg": "", "res": {
        "applyState": "0", "appSuccessNum": "0", "applyNum": "0", "isRelation": "0", "isPraise": "0",
        "praiseNum": "0", "commetNum": "0", "participateNum": "0", "rejectShipmentsCount": "0",
        "shareInfo": info,
        "donatorInfo": {"nickName": owner["name"], "reputation": owner["credit"], "userId": owner["id"],
                        "img": avatar_url(owner), "declaration": "", "userLevelDetail": {"level": "2"},
                        "stars": "4"}}}


def wish_detail(item, owner, record):
    info = {"requestId": item["id"], "title": item["title"]}
    for key in ("story", "state", "rewardBean", "_type", "updateTm"):
        if key in record:
            info[key] = record[key]
    pictures = pictures_of(item)
    info["icon"] = pictures[0] if pictures else ""
    info["imgs"] = pictures
    return {"flg": 1, "msg": "", "res": {
        "wishSimpleInfo": info,
        "userInfo": {"userid": owner["id"], "username": owner["account"], "true_name": owner["name"],
                     "usr_img": avatar_url(owner)},
        "extWisherInfo": {"fromCity": owner["city"], "isAvoidAudit": "0", "points": "0",
                          "reputation": owner["credit"], "declaration": "", "flowers": "0",
                          "userLevelDetail": {"level": "2", "levelName": "Lv2"}, "userType": "0"},
        "relateToWish": {"commentNum": "0", "newRequestNum": "0", "praiseNum": "0", "isPraise": "false"},
        "helperInfo": ""}}


# The lists whose rows open a share's detail (API 148), and the object of a row that holds the share.
SHARE_LISTS = [("channel/shares", "shareInfo"), ("search/shares", "shareInfo"),
               ("share/tagList", "donationInfo"), ("share/tagPage", "donationInfo")]


def listed_shares(api):
    ids = set()

    def walk(value, key):
        if isinstance(value, list):
            for item in value:
                walk(item, key)
        elif isinstance(value, dict):
            if isinstance(value.get(key), dict) and value[key].get("id"):
                ids.add(str(value[key]["id"]))
            for item in value.values():
                walk(item, key)

    for prefix, key in SHARE_LISTS:
        folder, start = os.path.split(os.path.join(api, prefix))
        for name in sorted(os.listdir(folder)):
            if name.startswith(start) and name.endswith(".json"):
                walk(load(os.path.join(folder, name)), key)
    return ids


def each_record(api, details=True):
    """Every object of every answer's "res" (without the detail answers when not `details`)."""
    def walk(value):
        if isinstance(value, list):
            for item in value:
                yield from walk(item)
        elif isinstance(value, dict):
            yield value
            for item in value.values():
                yield from walk(item)

    for folder, _, files in sorted(os.walk(api)):
        for name in sorted(files):
            if name.endswith(".json") and (details or not name.startswith("detail")):
                yield from walk(load(os.path.join(folder, name)).get("res"))


def named_shares(api):
    """Every share an answer names by its id: a record's "donationId" or "shareId",
    or the id of its share part. Each opens the share's own detail."""
    ids = set()
    for value in each_record(api):
        for key in ("donationId", "shareId"):
            if isinstance(value.get(key), str) and value[key]:
                ids.add(value[key])
        for part in ("shareInfo", "donationInfo"):
            if isinstance(value.get(part), dict) and value[part].get("id"):
                ids.add(str(value[part]["id"]))
    return ids


def titled_shares(api, roster):
    """Every share a record shows by its own "id" and the roster's title for it
    (a row of a member's shares)."""
    titles = {item["id"]: item["title"] for item in roster["items"] if item["kind"] == "share"}
    return {value["id"] for value in each_record(api)
            if isinstance(value.get("id"), str) and titles.get(value["id"]) == value.get("title")}


def posted_things(api):
    """The shares and wishes the feed's posts open (by their "_key"), as records
    with the post's title, its text as the story and its time."""
    found = {}
    folder = os.path.join(api, "community")
    for name in sorted(os.listdir(folder)):
        if not (name.startswith("posts") and name.endswith(".json")):
            continue
        for post in load(os.path.join(folder, name))["res"].get("snapshots", []):
            info = post.get("snapshotInfo", {})
            if info.get("_type") in OPENING_POSTS and info.get("_key") and post.get("title"):
                found.setdefault((info["_key"], post["title"]),
                                 {"story": info.get("content", ""), "createTm": info.get("createTm", "")})
    return found


# The kinds of post whose box opens the thing it names.
OPENING_POSTS = ("SHA", "AUCTION", "WISH")


def praise_told(api, ident):
    """The praise the records naming a share tell of it, the first found."""
    for value in each_record(api, details=False):
        for part in ("shareInfo", "donationInfo"):
            if isinstance(value.get(part), dict) and str(value[part].get("id")) == ident:
                for holder in (value, value[part], value.get("relateToSHA") or {}):
                    if "praiseNum" in holder:
                        return str(holder["praiseNum"])
    return "0"


def share_dates(api, ident):
    """The posting and update times a list of shares gives a share."""
    for value in each_record(api, details=False):
        for part in ("shareInfo", "donationInfo"):
            info = value.get(part)
            if isinstance(info, dict) and str(info.get("id")) == ident and info.get("createTm"):
                return {k: info[k] for k in ("createTm", "updateTm") if k in info}
    return {}


def counted_share(res, ident, api):
    """A new share detail counts what its lists hold: its applicants, its
    comments, its praise as the records naming it tell it, and 关注 where the
    member's favourites hold it."""
    share = os.path.join(api, "share")
    applicants = sum(len(load(os.path.join(share, n))["res"].get("requestList", []))
                     for n in sorted(os.listdir(share)) if n == "applicants@id=%s.json" % ident
                     or n.startswith("applicants@id=%s@" % ident))
    comments = [n for n in sorted(os.listdir(share)) if n == "comments@key=%s.json" % ident]
    res["applyNum"] = str(applicants)
    if comments:
        res["commetNum"] = str(len(load(os.path.join(share, comments[0]))["res"].get("comments", [])))
    res["praiseNum"] = praise_told(api, ident)
    favourites = load(os.path.join(api, "channel", "collectedShares.json"))["res"]
    if any(str(row.get("donation", {}).get("donationInfo", {}).get("id")) == ident for row in favourites):
        res["isRelation"] = "1"


def write_details(roster, api, by_id):
    """The detail of every wish, and of every share a list or a post opens, that has none, from its first record."""
    records = first_records(api)
    posted = posted_things(api)
    for key, record in posted.items():
        records.setdefault(key, record)
    shares = listed_shares(api) | named_shares(api) | titled_shares(api, roster) | {ident for ident, _ in posted}
    written = 0
    for item in roster["items"]:
        kind = {"share": ("share", share_detail), "wish": ("wish", wish_detail)}.get(item["kind"])
        if not kind or (item["kind"] == "share" and item["id"] not in shares):
            continue
        path = os.path.join(api, kind[0], "detail@id=%s.json" % item["id"])
        record = records.get((item["id"], item["title"]))
        # A finished share is told by its own detail (share/donationDetail).
        finished = os.path.join(api, kind[0], "donationDetail@id=%s.json" % item["id"])
        if os.path.exists(path) or os.path.exists(finished) or record is None:
            continue
        detail = kind[1](item, by_id[item["owner"]], record)
        if item["kind"] == "share":
            counted_share(detail["res"], item["id"], api)
            # An application's row dates the application: the share's own date is its lists'.
            if "createTm" not in detail["res"]["shareInfo"]:
                for key, value in share_dates(api, item["id"]).items():
                    detail["res"]["shareInfo"][key] = value
        save(path, detail)
        written += 1
    return written


def classic_detail(sized, owner):
    """The classic detail (share/donationDetail) of a share told by its sized
    detail: the same share, counts and giver, in the fields the classic,
    finished and sale details read."""
    res = sized["res"]
    share = res["shareInfo"]
    home = owner.get("home") or {}
    info = {key: share[key] for key in ("id", "title", "story", "state", "maxAppCount", "donationType",
                                         "createTm", "updateTm", "imgs", "cityName") if key in share}
    info.setdefault("imgs", [share["firstImg"]] if share.get("firstImg") else [])
    if home:
        info["cityId"] = home["cityId"]
        info["cityName"] = home["cityName"]
        info["detailAddress"] = {
            "provinceId": home["provinceId"], "provinceName": home["provinceName"], "cityId": home["cityId"],
            "cityName": home["cityName"], "districtId": home["districtId"], "districtName": home["districtName"],
            "address": home["address"], "positionCityCode": home["cityId"], "positionCityName": home["cityName"]}
    else:
        info["detailAddress"] = {"cityName": share.get("cityName") or owner["city"] + "市"}
    donator = res.get("donatorInfo", {})
    return {"flg": 1, "msg": "", "res": {
        "donationInfo": info,
        "donationAction": {
            "req_num": res.get("applyNum", "0"), "isPraise": res.get("isPraise", "0"),
            "praiseNum": res.get("praiseNum", "0"), "reqPutUrl": "", "userAppCountOneDay": "0",
            "reputation": owner["credit"], "isAvoidAudit": "false", "reqRedirectStatus": "0",
            "appState": res.get("applyState", "0"), "isRelation": res.get("isRelation", "0"),
            "canSendFlower": "0", "donationCount": share.get("donationCount", "1"),
            "appSuccessNum": res.get("appSuccessNum", "0"), "viewDonator": "0", "alreadySendFlower": "0",
            "templateId": ""},
        "userInfo": {"userid": owner["id"], "username": owner["account"], "true_name": owner["name"],
                     "usr_img": avatar_url(owner), "rank": "", "phone": owner["account"],
                     "declaration": owner.get("declaration", ""), "email": ""},
        "extDonatorInfo": {"userLevelDetail": {"level": (donator.get("userLevelDetail") or {}).get("level", "2")}},
        "applicantInfo": {"usr_img": ""},
        "applicationInfos": []}}


def sized_detail(classic, owner):
    """The sized detail (share/detail) of a share told only by its classic one."""
    res = classic["res"]
    info = res["donationInfo"]
    action = res.get("donationAction", {})
    share = {key: info[key] for key in ("id", "title", "story", "state", "maxAppCount", "donationType", "whoPays",
                                        "isOrder", "cityName", "createTm", "updateTm", "imgs") if key in info}
    share["shareType"] = "GOODS"
    share["donationCount"] = action.get("donationCount", "1")
    share["firstImg"] = info["imgs"][0] if info.get("imgs") else ""
    return {"flg": 1, "msg": "", "res": {
        "applyState": action.get("appState", "0"), "appSuccessNum": action.get("appSuccessNum", "0"),
        "applyNum": action.get("req_num", "0"), "isRelation": action.get("isRelation", "0"),
        "isPraise": action.get("isPraise", "0"), "praiseNum": action.get("praiseNum", "0"), "commetNum": "0",
        "participateNum": "0", "rejectShipmentsCount": "0", "shareInfo": share,
        "donatorInfo": {"nickName": owner["name"], "reputation": owner["credit"], "userId": owner["id"],
                        "img": avatar_url(owner), "declaration": owner.get("declaration", ""),
                        "userLevelDetail": {"level": (res.get("extDonatorInfo", {}).get("userLevelDetail") or {}).get("level", "2")},
                        "stars": owner.get("stars", "4")}}}


def write_classic_details(roster, api, by_id):
    """The classic detail of every share a record names that has a sized detail
    and no classic one, and the sized one of a share told only by its classic
    detail: most lists' rows open the classic detail, the channels' the sized
    one, and a share stands in both."""
    shares = listed_shares(api) | named_shares(api) | titled_shares(api, roster)
    written = 0
    for item in roster["items"]:
        if item["kind"] != "share" or item["id"] not in shares:
            continue
        sized = os.path.join(api, "share", "detail@id=%s.json" % item["id"])
        classic = os.path.join(api, "share", "donationDetail@id=%s.json" % item["id"])
        if os.path.exists(classic) == os.path.exists(sized):
            continue
        if os.path.exists(sized):
            save(classic, classic_detail(load(sized), by_id[item["owner"]]))
        else:
            told = load(classic)
            detail = sized_detail(told, by_id[item["owner"]])
            counted_share(detail["res"], item["id"], api)
            # Its praise as the classic detail tells it.
            detail["res"]["praiseNum"] = told["res"].get("donationAction", {}).get("praiseNum", "0")
            save(sized, detail)
        written += 1
    return written


def shares_shown(page):
    """How many times a member took part in sharing, as his page says it."""
    res = page["res"]
    return str(res.get("participateNum") or res.get("donationNum") or "0")


def mend_share_counts(api):
    """A share's detail counts its giver's sharing as his own page does."""
    changed = 0
    folder = os.path.join(api, "share")
    for name in sorted(os.listdir(folder)):
        if not (name == "detail.json" or name.startswith("detail@id=")):
            continue
        path = os.path.join(folder, name)
        detail = load(path)
        res = detail.get("res")
        owner = res.get("donatorInfo") if isinstance(res, dict) else None
        if not isinstance(owner, dict) or "participateNum" not in res:
            continue
        page = os.path.join(api, "user", "page@otherUserId=%s.json" % owner.get("userId"))
        if not os.path.exists(page):
            continue
        count = shares_shown(load(page))
        if res["participateNum"] != count:
            res["participateNum"] = count
            save(path, detail)
            changed += 1
    return changed


# The two requests that open a member's circle: from a post's or a praiser's
# avatar, and from his page.
CIRCLE_FILES = ["posts@isFilter=false@minTm=@otherUserId=%s@pageSize=5.json", "posts@minTm=@otherUserId=%s.json"]


def circle_members(api):
    """Every member a feed, circle, fans or follows answer shows, whose avatar opens his circle."""
    ids = set()

    def walk(value):
        if isinstance(value, list):
            for item in value:
                walk(item)
        elif isinstance(value, dict):
            for key in ("userid", "userId"):
                if isinstance(value.get(key), (str, int)) and str(value[key]):
                    ids.add(str(value[key]))
            for item in value.values():
                walk(item)

    folder = os.path.join(api, "community")
    for name in sorted(os.listdir(folder)):
        if name.startswith("posts") and name.endswith(".json"):
            walk(load(os.path.join(folder, name)))
    # A fan's or a followed member's avatar opens his circle too.
    folder = os.path.join(api, "member")
    for name in sorted(os.listdir(folder)):
        if name.startswith(("fans", "following")) and name.endswith(".json"):
            walk(load(os.path.join(folder, name)))
    return ids


def followed_members(api):
    """Whom the sample member follows: every row of his follows list, and the fans he follows back."""
    ids = set()
    folder = os.path.join(api, "member")
    for name in sorted(os.listdir(folder)):
        if not name.startswith(("fans", "following")) or not name.endswith(".json"):
            continue
        for row in load(os.path.join(folder, name))["res"].get("fans", []):
            if name.startswith("following") or row.get("isFollowed") == "true":
                ids.add(str(row["userInfo"]["userId"]))
    return ids


def mend_followed(api):
    """A circle offers "+" only to a member the sample member does not follow yet."""
    followed = followed_members(api)
    written = 0
    folder = os.path.join(api, "community")
    for name in sorted(os.listdir(folder)):
        if not name.startswith("posts") or "otherUserId=" not in name:
            continue
        path = os.path.join(folder, name)
        circle = load(path)
        res = circle.get("res")
        ident = name.split("otherUserId=")[1].split("@")[0].split(".")[0]
        if not isinstance(res, dict) or "isFollowed" not in res:
            continue
        mark = "true" if ident in followed else "false"
        if res["isFollowed"] != mark:
            res["isFollowed"] = mark
            save(path, circle)
            written += 1
    return written


def mend_evaluation_headers(api, by_id):
    """The header of a member's evaluations: his registration date from the roster."""
    written = 0
    folder = os.path.join(api, "evaluation")
    for name in sorted(os.listdir(folder)):
        if not name.startswith("list") or not name.endswith(".json"):
            continue
        path = os.path.join(folder, name)
        answer = load(path)
        res = answer.get("res")
        ident = name.split("userId=")[1][:-5] if "userId=" in name else "10001"
        member = by_id.get(ident)
        if not isinstance(res, dict) or member is None or not member.get("registered"):
            continue
        if res.get("registerTm") != member["registered"]:
            res["registerTm"] = member["registered"]
            save(path, answer)
            written += 1
    return written


def write_circles(roster, api, by_id):
    """The circle of every member a feed shows who has none: his name and avatar,
    no posts, so his avatar never opens the sample member's own feed."""
    written = 0
    for ident in sorted(circle_members(api)):
        member = by_id.get(ident)
        if member is None or ident in ("0", "10001"):
            continue
        for pattern in CIRCLE_FILES:
            path = os.path.join(api, "community", pattern % ident)
            if os.path.exists(path):
                continue
            save(path, {"flg": 1, "msg": "", "res": {
                "userInfo": {"img": avatar_url(member), "nickName": member["name"], "userId": ident,
                             "stars": "%.1f" % (int(member["credit"]) / 20), "userType": "PERSON"},
                "hasSnapshot": "false", "isFollowed": "false", "shopUrl": "", "snapshots": []}})
            written += 1
    return written


def member_share_row(item, owner, api):
    """A row of a member's share list (API 161), told as the share's detail tells it."""
    detail_path = os.path.join(api, "share", "detail@id=%s.json" % item["id"])
    detail = load(detail_path)["res"] if os.path.exists(detail_path) else {}
    told = detail.get("shareInfo", {})
    pictures = pictures_of(item)
    info = {"id": item["id"], "title": item["title"], "firstImg": pictures[0] if pictures else "", "imgs": pictures,
            "updateTm": told.get("updateTm", told.get("createTm", "${DATE:NOW-86400}")),
            "createTm": told.get("createTm", "${DATE:NOW-86400}"), "shareType": told.get("shareType", "GOODS"),
            "donationType": told.get("donationType", "1"), "sectionName": told.get("sectionName", "闲置"),
            "state": "1", "approvaReason": ""}
    return {"shareInfo": info,
            "donatorInfo": {"nickName": owner["name"], "userId": owner["id"], "img": avatar_url(owner),
                            "declaration": owner.get("declaration", ""),
                            "userLevelDetail": {"level": owner.get("level", "2")}},
            "commetNum": str(detail.get("commetNum", "0")), "praiseNum": str(detail.get("praiseNum", "0")),
            "relationNum": str(detail.get("applyNum", "0")), "category": [info["sectionName"]],
            "auctionEndTime": told.get("auctionEndTime", "")}


def write_member_shares(roster, api, by_id):
    """The share list (API 161) of every member with shares in the roster who has none:
    his own shares, so that a friend's "分享数" lists the friend's."""
    written = 0
    for member in roster["members"]:
        if member["id"] in ("0", "10001"):
            continue
        path = os.path.join(api, "channel", "memberShares@state=1@userId=%s.json" % member["id"])
        shares = [item for item in roster["items"] if item["owner"] == member["id"] and item["kind"] == "share"]
        if os.path.exists(path) or not shares:
            continue
        save(path, {"flg": 1, "msg": "", "res": {"hotCondition": "10", "channelShares": [
            member_share_row(item, member, api) for item in shares]}})
        written += 1
    return written


def mend_answers(api, by_name, by_id, friend_ids):
    """Gives every member in every answer file his roster's fields; the number of files changed."""
    changed = 0
    for folder, _, files in os.walk(api):
        for name in sorted(files):
            if not name.endswith(".json"):
                continue
            path = os.path.join(folder, name)
            value = load(path)
            before = copy.deepcopy(value)
            mend(value, by_name, by_id, friend_ids=friend_ids)
            if value != before:
                save(path, value)
                changed += 1
    return changed


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../support/sandbox-data")
    roster = load(os.path.join(data, "roster.json"))
    by_id = {m["id"]: m for m in roster["members"]}
    by_name = {m["name"]: m for m in roster["members"]}
    api = os.path.join(data, "api")
    friends = load(os.path.join(api, "friend/list.json"))["res"]["friends"]
    friend_ids = {str(f["userid"]) for f in friends if f.get("symbol") != "1"}
    changed = mend_answers(api, by_name, by_id, friend_ids)
    for member in roster["members"]:
        if member["id"] in ("0",):
            continue
        path = os.path.join(api, "user", "page@otherUserId=%s.json" % member["id"])
        if os.path.exists(path):
            page = load(path)
            before = copy.deepcopy(page)
            mend_page(page, member, friend_ids, roster, api)
            if page == before:
                continue
        else:
            page = page_of(member, friend_ids, roster)
            mend_page(page, member, friend_ids, roster, api)
        save(path, page)
        changed += 1
    changed += write_details(roster, api, by_id)
    changed += write_classic_details(roster, api, by_id)
    changed += write_circles(roster, api, by_id)
    changed += write_member_shares(roster, api, by_id)
    changed += mend_share_counts(api)
    changed += mend_followed(api)
    changed += mend_evaluation_headers(api, by_id)
    # The answers written above hold members too: one run leaves nothing for the next.
    if changed:
        changed += mend_answers(api, by_name, by_id, friend_ids)
    print("%d answers written" % changed)


if __name__ == "__main__":
    main()
