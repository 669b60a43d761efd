#!/usr/bin/env python3
"""Writes the request table Resources/URLConfig.plist and the API type
constants Classes/Foundation/ApiTypes.h from the one table below.

Each row: API type, constant name, path below the API base address, and an
optional response mapping ("rootPath", "mapping"). Types the client never
sends keep an empty entry so that every index stays in place.

Run from anywhere: python3 scripts/gen_urlconfig.py
"""

import plistlib
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

UNUSED = "-"

# (type, name, path, response)
TABLE = [
    (0, "Login", "user/login", None),
    (1, "Register", "user/register", None),
    (2, "MyShares", "user/shares", None),
    (3, "MemberRequests", "item/requests", None),
    (4, "PublishShare", "share/publish", None),
    (5, "UploadImages", "image/upload", None),
    (6, "ReverseGeocode", "address/geocode", None),
    (7, "RegionUpdates", "address/regions", None),
    (8, "DonationDetail", "share/donationDetail", None),
    (9, "MemberActivityCount", "user/activityCount", None),
    (10, "NearbyStores", "address/stores", None),
    (11, "MyApplications", "apply/list",
     {"rootPath": "res", "mapping": {"@modelClassName": "ApplyingModel"}}),
    (12, "PublicMessageList", "message/public", None),
    (13, "MessagePage", "message/page", None),
    (14, "MessageReply", "message/reply", None),
    (15, "GiveShareToRequest", "request/give", None),
    (16, "Unused16", UNUSED, None),
    (17, "PublishRequest", "request/publish", None),
    (18, "RequestOffers", "request/offers",
     {"rootPath": "res",
      "mapping": {"@modelClassName": "DonationModel", "id": "itemLocalID", "createTm": "createTime",
                  "fisrtImgUrl": "firstImageUrl"}}),
    (19, "MessageMarkRead", "message/read", None),
    (20, "RegisterCode", "user/registerCode", None),
    (21, "ApplyForShare", "share/apply", None),
    (22, "SendLetter", "message/letter", None),
    (23, "ApproveApplication", "share/approve", None),
    (24, "PublishShareForRequest", "share/publishForRequest", None),
    (25, "CancelItem", "item/cancel", None),
    (26, "UpdateProfile", "user/profile", None),
    (27, "RequestDetail", "request/detail", None),
    (28, "Unused28", UNUSED, None),
    (29, "PasswordCode", "user/passwordCode", None),
    (30, "ChangePassword", "user/password", None),
    (31, "SystemCheck", "system/check", None),
    (32, "ConfirmOffer", "request/confirm", None),
    (33, "ConfirmApplication", "share/confirm", None),
    (34, "SearchMembers", "search/members", None),
    (35, "Unused35", UNUSED, None),
    (36, "Praise", "praise/add", None),
    (37, "WithdrawPraise", "praise/remove", None),
    (38, "FriendList", "friend/list", None),
    (39, "Feedback", "feedback/post", None),
    (40, "CommentList", "comment/list", None),
    (41, "PostComment", "comment/post", None),
    (42, "DeleteComment", "comment/delete", None),
    (43, "FriendNewsFeed", "friend/feed", None),
    (44, "Logout", "user/logout", None),
    (45, "FriendRequests", "friend/requests", None),
    (46, "IsFriend", "friend/isFriend", None),
    (47, "FriendInfo", "friend/info", None),
    (48, "Unused48", UNUSED, None),
    (49, "DeleteLetter", "message/deleteLetter", None),
    (50, "DeleteThread", "message/deleteThread", None),
    (51, "AcceptFriendRequest", "friend/accept", None),
    (52, "SuccessfulShareList", "share/successful", None),
    (53, "Unused53", UNUSED, None),
    (54, "FocusItem", "item/focus", None),
    (55, "UnfocusItem", "item/unfocus", None),
    (56, "Unused56", UNUSED, None),
    (57, "RecentSuccessCount", "share/recentSuccessCount", None),
    (58, "CalendarActivityDetail", "activity/calendarDetail", None),
    (59, "ThemeActivityList", "activity/themes", None),
    (60, "ApplyCalendarActivity", "activity/calendarApply", None),
    (61, "ThemeApplications", "activity/themeApplications", None),
    (62, "ReportUpload", "report/upload", None),
    (63, "BlockMember", "blacklist/add", None),
    (64, "BlackList", "blacklist/list", None),
    (65, "ReportList", "report/list", None),
    (66, "Unused66", UNUSED, None),
    (67, "GiveFlower", "flower/give", None),
    (68, "FlowerData", "flower/data", None),
    (69, "Unused69", UNUSED, None),
    (70, "Unused70", UNUSED, None),
    (71, "Unblock", "blacklist/remove", None),
    (72, "PublishBask", "bask/publish", None),
    (73, "BaskPickableShares", "bask/shares", None),
    (74, "BaskExhibition", "bask/list", None),
    (75, "TagShareList", "share/tagList", None),
    (76, "Templates", "template/list", None),
    (77, "CategoryList", "category/list", None),
    (78, "SearchSharesByKeyword", "search/keyword", None),
    (79, "DIYActivityShares", "activity/diyShares", None),
    (80, "MemberShares", "share/member", None),
    (81, "Unused81", UNUSED, None),
    (82, "AddFriend", "friend/add", None),
    (83, "DeleteFriend", "friend/delete", None),
    (84, "SignInPoints", "user/signInPoints", None),
    (85, "DeleteMyShare", "share/delete", None),
    (86, "ReReleaseShare", "share/rerelease", None),
    (87, "TeamMessages", "message/team", None),
    (88, "CampaignDetail", "campaign/detail", None),
    (89, "CampaignDonors", "campaign/donors", None),
    (90, "DonateToCampaign", "campaign/donate", None),
    (91, "MoveToTop", "item/top", None),
    (92, "TagShareListPage", "share/tagPage", None),
    (93, "GoodsList", "exchange/goods", None),
    (94, "Exchange", "exchange/order", None),
    (95, "ExchangedGoods", "exchange/mine", None),
    (96, "LotteryDraw", "lottery/draw", None),
    (97, "WonPrizes", "lottery/prizes", None),
    (98, "LotteryDetail", "lottery/detail", None),
    (99, "ShareReward", "exchange/shareReward", None),
    (100, "LotteryList", "lottery/list", None),
    (101, "DeletePrize", "lottery/deletePrize", None),
    (102, "PrizeAddress", "lottery/prizeAddress", None),
    (103, "CouponList", "coupon/list", None),
    (104, "BestCoupon", "coupon/best", None),
    (105, "DeleteCoupon", "coupon/delete", None),
    (106, "SocialLogin", "user/socialLogin", None),
    (107, "Appeal", "appeal/submit", None),
    (108, "CreditReport", "user/credit", None),
    (109, "Organisations", "organisation/list", None),
    (110, "CarbonRecords", "carbon/records", None),
    (111, "CarbonBoard", "board/carbon", None),
    (112, "PointsBoard", "board/points", None),
    (113, "CommunityPosts", "community/posts", None),
    (114, "Unused114", UNUSED, None),
    (115, "DeletePost", "community/delete", None),
    (116, "FlowerBoard", "board/flowers", None),
    (117, "MyBoardPlace", "board/mine", None),
    (118, "ShareTags", "share/tags", None),
    (119, "BeanWays", "beans/ways", None),
    (120, "AddAddress", "address/add", None),
    (121, "DeleteAddress", "address/delete", None),
    (122, "EditAddress", "address/edit", None),
    (123, "AddressList", "address/list", None),
    (124, "SystemArguments", "system/arguments", None),
    (125, "SetDefaultAddress", "address/default", None),
    (126, "AppealList", "appeal/list", None),
    (127, "CityServiceTime", "courier/serviceTime", None),
    (128, "AppealDetail", "appeal/detail", None),
    (129, "BaskGivers", "bask/givers", None),
    (130, "BaskNotices", "message/bask", None),
    (131, "CirclePostDetail", "friend/circlePost", None),
    (132, "WishList", "wish/list", None),
    (133, "DiscoveryList", "discovery/list", None),
    (134, "DiscoveryDetail", "discovery/detail", None),
    (135, "PublishWish", "wish/publish", None),
    (136, "WishDetail", "wish/detail", None),
    (137, "HelpWish", "wish/help", None),
    (138, "SearchWishes", "search/wishes", None),
    (139, "MemberWishes", "wish/member", None),
    (140, "LetterThreads", "message/threads", None),
    (141, "CollectedChannelShares", "channel/collectedShares", None),
    (142, "Unused142", UNUSED, None),
    (143, "Applicants", "share/applicants", None),
    (144, "HelpedWishes", "wish/helped", None),
    (145, "ChannelList", "channel/list", None),
    (146, "ChannelHeader", "channel/header", None),
    (147, "ChannelShares", "channel/shares", None),
    (148, "ShareDetail", "share/detail", None),
    (149, "ChannelSignIn", "channel/signIn", None),
    (150, "ChannelCategories", "channel/categories", None),
    (151, "ChannelTemplates", "channel/templates", None),
    (152, "PublishShareWithStory", "share/publishWithStory", None),
    (153, "Unused153", UNUSED, None),
    (154, "ChannelMasters", "channel/masters", None),
    (155, "FeedbackDetail", "feedback/detail", None),
    (156, "FeedbackList", "feedback/list", None),
    (157, "GuidePages", "template/guide", None),
    (158, "HandOverList", "handover/list", None),
    (159, "ConfirmHandOver", "handover/confirm", None),
    (160, "ClearNotices", "notice/clear", None),
    (161, "MemberChannelShares", "channel/memberShares", None),
    (162, "NoticeList", "notice/list", None),
    (163, "ChannelIntroduction", "channel/introduction", None),
    (164, "ShareComments", "share/comments", None),
    (165, "UploadToken", "image/token", None),
    (166, "SearchChannelShares", "search/shares", None),
    (167, "AuctionBids", "auction/bids", None),
    (168, "FansList", "member/fans", None),
    (169, "FollowMember", "member/follow", None),
    (170, "UnfollowMember", "member/unfollow", None),
    (171, "FollowingList", "member/following", None),
    (172, "BidForShare", "auction/bid", None),
    (173, "FriendNotices", "friend/notices", None),
    (174, "MemberPage", "user/page", None),
    (175, "AwaitingEvaluation", "evaluation/waiting", None),
    (176, "SubmitEvaluation", "evaluation/submit", None),
    (177, "MemberEvaluations", "evaluation/list", None),
    (178, "Unused178", UNUSED, None),
    (179, "MyApplicationRows", "personal/applications", None),
    (180, "DealDetail", "personal/deal", None),
    (181, "RemindToShip", "personal/remind", None),
    (182, "DeliveryData", "courier/delivery", None),
    (183, "MyShareRows", "personal/shares", None),
    (184, "EvaluationFacts", "evaluation/detail", None),
    (185, "ConfirmPickedApplicant", "share/confirmApplicant", None),
]

# Every path lives under this folder of the API base address.
PREFIX = "api/"


def check():
    types = [row[0] for row in TABLE]
    assert types == list(range(len(TABLE))), "types must run 0, 1, 2, ... without gaps"
    names = [row[1] for row in TABLE]
    assert len(set(names)) == len(names), "constant names must be unique"
    paths = [row[2] for row in TABLE if row[2] != UNUSED]
    assert len(set(paths)) == len(paths), "paths must be unique"
    for path in paths:
        # No path may be a folder of another, so that a path parameter can never be mistaken for another type.
        assert not any(other.startswith(path + "/") for other in paths), path


def write_plist(target):
    entries = []
    for _, _, path, response in TABLE:
        if path == UNUSED:
            entries.append({})
            continue
        entry = {"url": PREFIX + path}
        if response:
            entry["response"] = response
        entries.append(entry)
    with open(target, "wb") as out:
        plistlib.dump(entries, out, fmt=plistlib.FMT_XML, sort_keys=False)


def write_header(target):
    lines = [
        "// The service's API types: each names one operation of the service and is",
        "// the index of its entry in the request table Resources/URLConfig.plist.",
        "// Written by scripts/gen_urlconfig.py from its table: change the table and",
        "// run it again instead of editing this file.",
        "#pragma once",
        "",
        "namespace kv::ApiType {",
        "",
    ]
    for type_, name, path, _ in TABLE:
        comment = "never sent" if path == UNUSED else PREFIX + path
        lines.append(f"inline constexpr int {name} = {type_};  // {comment}")
    lines += [
        "",
        "// Entries in the table (indexes 0 to kCount - 1).",
        f"inline constexpr int kCount = {len(TABLE)};",
        "",
        "}  // namespace kv::ApiType",
        "",
    ]
    Path(target).write_text("\n".join(lines), encoding="utf-8")
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", str(target)], cwd=ROOT, check=False)


def main():
    check()
    write_plist(ROOT / "Resources" / "URLConfig.plist")
    write_header(ROOT / "Classes" / "Foundation" / "ApiTypes.h")
    print(f"{len(TABLE)} entries, {sum(1 for r in TABLE if r[2] != UNUSED)} in use")
    return 0


if __name__ == "__main__":
    sys.exit(main())
