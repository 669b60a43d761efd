// The home records: a template's fields from its answer, the fetchers'
// parameters and their one finish; the channel header with odd manager and
// model parts; the three share-list columns (a channel, a collected channel,
// a member's own shares) from fixtures; the flatter discovery record, whose
// refusal completes once too.
#include <string>
#include <vector>

#include "Home/DiscoveryModel.h"
#include "Home/TMPhotoQuiltViewCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "Home/TemplateModel.h"
#include "home_support.h"

namespace kv::test {
namespace {

// Checks how the home records turn an answer's dictionary into fields and how their fetchers ask
// and finish. The parsing tests build the answers by hand and pass them straight to the alloc
// functions. The fetching tests put a scripted answer on the loopback server first, call the
// fetcher, wait for its callback, and only then read the request the server kept. That order
// matters: the callback's arrival is what shows that the last recorded request is the one just
// sent.
class ChannelRecords : public HomeLoopbackTest {};

TEST_F(ChannelRecords, ATemplateReadsItsAnswerAsItComes) {
    struct Case {
        const char* name;
        Value answer;
        // Unset and empty differ here: an answer with an empty picture list must leave the field
        // unset, just as a missing list does.
        std::optional<std::vector<std::string>> pictures;
        bool hasButton;
        // An empty target also stands for an answer without redirect_param, which the last check
        // of the loop relies on.
        std::string target;
    };
    const Case cases[] = {
        {"two pictures in one text", Value::dictionary({{"detailImgUrls", Value::array({"http://a/1.png,http://a/2.png"})},
                                                         {"hasBut", "1"},
                                                         {"redirect_param", Value::dictionary({{"id", 42}})}}),
         std::vector<std::string>{"http://a/1.png", "http://a/2.png"}, true, "42"},
        {"an empty picture list", Value::dictionary({{"detailImgUrls", Value::array()}, {"hasBut", 1}}), std::nullopt, true,
         ""},
        {"nothing at all", Value::dictionary(), std::nullopt, false, ""},
    };
    // In the first case one array element holds two addresses joined by a comma, and the record
    // must split it into two pictures. The flag is read from the text "1" as well as from the
    // number 1, and the numeric id 42 comes out as the text "42".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = TemplateModel::allocWithNetDict(c.answer);
        EXPECT_EQ(model->detailImgUrls, c.pictures);
        EXPECT_EQ(model->hasButton, c.hasButton);
        EXPECT_EQ(model->redirectId(), c.target);
        // Writing the record back must not invent a redirect: with target "42" the key is there,
        // with an empty target it is absent.
        EXPECT_EQ(model->convertToDictionary().contains("redirect_param"), !c.target.empty());
    }
}

TEST_F(ChannelRecords, TheFetchersSendTheirParametersAndFinishOnceEvenOnFailure) {
    std::vector<std::pair<std::optional<Error>, std::size_t>> finishes;
    // One recorder serves all three fetches, so the finishes add up to 1, 2 and 3. It keeps the
    // error and the list's size, which is enough to tell a filled list from a failure.
    auto record = [&](const std::optional<Error>& error, const auto& list) { finishes.emplace_back(error, list.size()); };
    server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(templateList({"ADV", "SHA"})));
    TemplateModel::fetchNetTemplatesWithDic(Value::dictionary({{"sideBar", "1"}, {"sPage", "3"}}), record);
    ASSERT_TRUE(waitFor([&] { return finishes.size() == 1; }));
    auto sent = server->requestsOfType(ApiType::Templates).back();
    EXPECT_EQ(sent.field("sPage"), "3");
    EXPECT_FALSE(sent.field("type")) << "the caller's dictionary as it is";
    EXPECT_EQ(finishes.back().second, 2u);

    // No answer is scripted for this call, so only its single finish and the sent fields are
    // checked, not the size of the list. Unlike the dictionary form above, this form fills in
    // sideBar and pageSize itself.
    TemplateModel::fetchNetTemplatesWithType("HOME", "推荐", record);
    ASSERT_TRUE(waitFor([&] { return finishes.size() == 2; }));
    sent = server->requestsOfType(ApiType::Templates).back();
    EXPECT_EQ(sent.field("sideBar"), "0");
    EXPECT_EQ(sent.field("pageSize"), "10");
    EXPECT_EQ(sent.field("tagName"), "推荐");

    // A refusal is an answer that arrives and parses but carries a failing status, so it takes
    // another path than a lost connection.
    server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    TemplateModel::fetchNetTemplatesWithType("INFO", record);
    ASSERT_TRUE(waitFor([&] { return finishes.size() == 3; }));
    // The wait above ends as soon as the third finish is in. Running on gives a second, late
    // finish of the same fetch time to show up; without this the count below would prove nothing.
    settle();
    EXPECT_EQ(finishes.size(), 3u);
    EXPECT_TRUE(finishes.back().first) << "an error, never an empty list";
}

TEST_F(ChannelRecords, TheHeaderKeepsWhatItCanOfOddManagerAndModelParts) {
    struct Case {
        const char* name;
        Value managers;
        Value modelInfo;
        std::optional<std::string> nickName;
        std::optional<std::string> channelId;
    };
    // The nickname lies one level down, under simpleUserInfo, so a list element that is no such
    // dictionary has no name to give.
    const Value manager = Value::dictionary({{"simpleUserInfo", Value::dictionary({{"nickName", "阿梅"}})}});
    const Value second = Value::dictionary({{"simpleUserInfo", Value::dictionary({{"nickName", "小周"}})}});
    const Case cases[] = {
        {"two managers", Value::array({manager, second}), Value::dictionary({{"id", "11"}}), "阿梅", "11"},
        {"an empty list", Value::array(), Value::dictionary({{"id", "11"}}), std::nullopt, "11"},
        {"managers as a text", Value("阿梅"), Value::array(), std::nullopt, std::nullopt},
        {"nothing", Value(), Value(), std::nullopt, std::nullopt},
    };
    // With two managers the first one names the header, so "阿梅" is expected and "小周" is passed
    // over. An empty list or a wrong type, such as a text for the managers or an array for the
    // model, leaves only the matching field unset.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value res = Value::dictionary({{"hasSigned", "true"}, {"starNum", "4"}});
        // A nil part is left out of the answer altogether, so the last case tests missing keys and
        // the one before it tests keys of the wrong type.
        if (!c.managers.isNil()) res.set("boardManagerInfo", c.managers);
        if (!c.modelInfo.isNil()) res.set("modelInfo", c.modelInfo);
        auto header = PlateChannelModel::allocWithRes(res);
        EXPECT_EQ(header->nickName, c.nickName);
        EXPECT_EQ(header->channelId, c.channelId);
        EXPECT_EQ(header->starNum, "4") << "the rest is filled all the same";
        EXPECT_TRUE(header->isSigned());
    }
    // An empty answer writes back to an empty dictionary: fields that were never filled must not
    // appear as empty entries.
    EXPECT_TRUE(PlateChannelModel::allocWithRes(Value::dictionary())->convertToDictionary().empty());
}

TEST_F(ChannelRecords, TheThreeShareListsReadTheirOwnColumns) {
    const Value share = Value::dictionary({{"id", "2001"},
                                           {"title", "儿童自行车"},
                                           {"updateTm", "t1"},
                                           {"donationType", "9"},
                                           {"state", "2"},
                                           {"approvaReason", "图片不清晰"}});
    const Value giver = Value::dictionary({{"nickName", "阿梅"}, {"declaration", "爱分享"}});
    // One element feeds all three readers below. It carries a value for every column, so an empty
    // field afterwards means that the reader skipped the column, not that the answer lacked it.
    const Value element = Value::dictionary({{"shareInfo", share},
                                             {"donatorInfo", giver},
                                             {"commetNum", "3"},
                                             {"praiseNum", "5"},
                                             {"category", Value::array({"童车"})}});
    // The hotCondition value stands beside the list, not inside an element, so a reader has to
    // carry it from the whole answer onto the row.
    const Value res = Value::dictionary({{"hotCondition", "10"}, {"channelShares", Value::array({element})}});

    const auto channel = ChannelPlateListModel::rowsOfRes(res).at(0);
    EXPECT_EQ(channel->praiseNum, "5");
    EXPECT_EQ(channel->hotCondition, "10");
    EXPECT_EQ(channel->declaration, "爱分享");

    // The collected form wraps the element in one more dictionary, under donation. The element
    // holds praiseNum "5" and donationType "9", yet both stay empty here because this column set
    // does not take them.
    const auto collected = ChannelPlateListModel::allocWithCollectedDict(Value::dictionary({{"donation", element}}));
    EXPECT_EQ(collected->title, "儿童自行车") << "read under the element's donation";
    EXPECT_EQ(collected->commetNum, "3");
    EXPECT_EQ(collected->praiseNum, "");
    EXPECT_EQ(collected->donationType, "");
    EXPECT_EQ(collected->declaration, "");
    EXPECT_FALSE(collected->hotCondition);
    EXPECT_TRUE(collected->category.empty());

    // This reader gets the whole answer as its second argument because the element alone has no
    // hotCondition.
    const auto own = ChannelPlateListModel::allocWithMemberShareDict(element, res);
    EXPECT_EQ(own->state, "2");
    EXPECT_EQ(own->approvaReason, "图片不清晰");
    EXPECT_EQ(own->hotCondition, "10");
    EXPECT_EQ(own->praiseNum, "");
    // The state is read into the row but not written back, so a row rebuilt from its own
    // dictionary would lose it.
    EXPECT_FALSE(own->convertToDictionary().contains("state"));

    // The member's own shares: the given member, else the current one; the failure handed on.
    logIn("10001", "T1");
    // The slots follow the order of the calls: 0 is the answered request, 1 the dropped one. Each
    // call is waited for before the next starts, which keeps that order fixed.
    std::vector<std::optional<Error>> errors;
    server->answerOnce(ApiType::MemberChannelShares, ScriptedAnswer::envelope(res));
    // With no member given, the id sent is that of the logged-in member, "10001"; page 2 goes out
    // as the text "2".
    ChannelPlateListModel::requesMyAllShareListInfoSPage(2, std::nullopt, 1,
                                                         [&](const auto& rows, const std::optional<Error>& error) {
                                                             errors.push_back(error);
                                                             EXPECT_EQ(rows.size(), error ? 0u : 1u);
                                                         });
    ASSERT_TRUE(waitFor([&] { return errors.size() == 1; }));
    auto sent = server->requestsOfType(ApiType::MemberChannelShares).back();
    EXPECT_EQ(sent.field("userId"), "10001");
    EXPECT_EQ(sent.field("sPage"), "2");
    EXPECT_EQ(sent.field("pageSize"), "10");
    server->answerOnce(ApiType::MemberChannelShares, ScriptedAnswer::drop());
    // A given member wins over the logged-in one: "10002" is sent although "10001" is still logged
    // in.
    ChannelPlateListModel::requesMyAllShareListInfoSPage(1, std::string("10002"), 0,
                                                         [&](const auto&, const std::optional<Error>& error) {
                                                             errors.push_back(error);
                                                         });
    ASSERT_TRUE(waitFor([&] { return errors.size() == 2; }));
    EXPECT_EQ(server->requestsOfType(ApiType::MemberChannelShares).back().field("userId"), "10002");
    EXPECT_FALSE(errors[0]);
    EXPECT_TRUE(errors[1]);
}

TEST_F(ChannelRecords, TheFlatterDiscoveryRecordCompletesOnceOnARefusal) {
    const Value activity = Value::dictionary({{"_type", "2"},
                                              {"id", "501"},
                                              {"extraInfoInACT", Value::dictionary({{"activityHost", "上海站"}})},
                                              {"relateToInfo", Value::dictionary({{"relationNum", "7"}})}});
    // The article carries the same extraInfoInACT part as the activity, so an empty host proves
    // that the type decides what is read, not the presence of the key.
    const Value article = Value::dictionary({{"_type", "1"}, {"id", "88"},
                                             {"extraInfoInACT", Value::dictionary({{"activityHost", "不读"}})}});
    auto entry = DiscoverModel::allocWithNetDict(activity);
    EXPECT_EQ(entry->discoverActivityHost, "上海站");
    EXPECT_EQ(entry->discoverRelateToInfo, "7");
    EXPECT_EQ(DiscoverModel::allocWithNetDict(article)->discoverActivityHost, "") << "an article reads no activity facts";

    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop()}) {
        server->answerOnce(ApiType::DiscoveryList, failure);
        // Each completion adds one entry, so comparing with a single false checks two things at
        // once: the callback ran once, and it did not report success with an empty list.
        std::vector<bool> calls;
        DiscoverModel::requestDiscover(Value::dictionary({{"pageSize", "20"}}),
                                       [&](const auto& list, bool ok) { calls.push_back(ok && list.empty()); });
        ASSERT_TRUE(waitFor([&] { return !calls.empty(); }));
        // The wait ends at the first completion; this leaves room for an unwanted second one
        // before the comparison.
        settle();
        EXPECT_EQ(calls, std::vector<bool>{false});
    }
}

TEST_F(ChannelRecords, AWaterfallCellOf225PointsLaysOutEveryViewEvenUntouched) {
    auto cell = TMPhotoQuiltViewCell::initWithReuseIdentifier("PhotoCell");
    // The expected frames follow from this size. The photo is a square as wide as the cell, 145,
    // the info text starts 5 below it at 150, and the icon spans 185 to 215, which leaves 10 above
    // the bottom edge.
    cell->setFrame(Rect{0, 0, 145, 225});
    // Called directly, so the layout is checked without a window and before any view of the cell
    // has been filled or asked for.
    cell->layoutSubviews();
    EXPECT_EQ(cell->photoView()->frame(), (Rect{0, 0, 145, 145}));
    EXPECT_EQ(cell->infoLabel()->frame().origin.y, 150);
    EXPECT_EQ(cell->iconImage()->frame(), (Rect{5, 185, 30, 30}));
    EXPECT_EQ(cell->titleLabel()->frame().origin.y, 185);
    EXPECT_EQ(cell->commentImage()->frame().origin.y, 205);
    EXPECT_EQ(cell->praiseLabel()->frame().origin.y, 202);
    for (const View* view : {static_cast<View*>(cell->photoView().get()), static_cast<View*>(cell->commentLabel().get())}) {
        EXPECT_TRUE(view->superview()) << "the layout reaches every view";
    }
}

}  // namespace
}  // namespace kv::test
