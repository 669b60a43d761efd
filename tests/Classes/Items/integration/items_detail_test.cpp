// The share detail, its comment pages and posts, praise, follow and the
// other sending operations against the loopback API server and image store:
// picture sizes joined in path order, the detail cache, the comment
// conversion, and one completion for every call, refusals included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Comments/CommentModel.h"
#include "Foundation/ApiTypes.h"
#include "Items/HomePageTemplateModel.h"
#include "Items/ItemImageModel.h"
#include "Items/RequestModel.h"
#include "foundation/Text.h"
#include "items_support.h"

namespace kv::test {
namespace {

// The helpers split a detail test into its parts: the scripted answer, a record that knows just
// its id, and a load that also checks the completion count. Since the record starts with nothing
// but the id, the title, counts and owner fields a test finds later must have come from the load
// or the cache.
class ItemsDetail : public ItemsLoopbackTest {
  protected:
    Value detailAnswer(const std::vector<std::string>& paths) {
        Value imgs = Value::array();
        for (const auto& path : paths) imgs.append(path);
        // Counts and flags come partly as texts and partly as numbers, and one field is null, so
        // the conversion has to cope with each form. The imgs list follows the caller's paths, but
        // firstImg stays the same whatever is passed.
        return Value::dictionary(
            {{"applyState", "0"},
             {"channelName", "童趣"},
             {"applyNum", 4},
             {"isRelation", "1"},
             {"isPraise", 0},
             {"praiseNum", "6"},
             {"commetNum", "3"},
             {"bean", "120"},
             {"auctionEndTime", Value::null()},
             {"shareInfo", Value::dictionary({{"id", "2001"},
                                              {"title", "九成新儿童自行车"},
                                              {"state", "1"},
                                              {"donationType", "9"},
                                              {"firstImg", store.urlOf("/p/a.jpg")},
                                              {"imgs", imgs}})},
             {"donatorInfo", Value::dictionary({{"userId", "10002"},
                                                {"nickName", "阿梅"},
                                                {"stars", "4"},
                                                {"userLevelDetail", Value::dictionary({{"level", "7"}})}})}});
    }
    // Returns the record handed to the completion, or null when the load failed. The error, if
    // asked for, is overwritten on success too, so it ends up empty then.
    std::shared_ptr<DonationModel> loadDetail(const std::shared_ptr<DonationModel>& share,
                                              std::optional<Error>* error = nullptr) {
        int calls = 0;
        std::shared_ptr<ItemModel> got;
        share->getShareItemDetailFromNetFinish([&](const std::shared_ptr<ItemModel>& record, const std::optional<Error>& e) {
            ++calls;
            got = record;
            if (error) *error = e;
        });
        EXPECT_TRUE(waitFor([&] { return calls > 0; }));
        // Waiting stops at the first completion. Settling afterwards gives a wrong second one time
        // to arrive, without which the count of 1 would prove little.
        settle();
        EXPECT_EQ(calls, 1);
        // The cast is unchecked and relies on the share having been made as a DonationModel. A
        // null record stays null through it.
        return std::static_pointer_cast<DonationModel>(got);
    }
    static std::shared_ptr<DonationModel> shareWithId(const std::string& id) {
        auto share = DonationModel::init();
        share->itemLocalID = id;
        return share;
    }
};

TEST_F(ItemsDetail, DetailPicturesAreSizedInPathOrderBeforeTheFinish) {
    // The store is keyed by the "w_" name: the detail lists "/p/a.jpg", but its size is asked for
    // under "/p/w_a.jpg". Scripting the plain name would leave the picture without a size.
    store.putImageInfo("/p/w_a.jpg", Value::dictionary({{"width", 800}, {"height", 600}}));
    store.putImageInfo("/p/w_b.jpg", Value::dictionary({{"width", 300}, {"height", 900}}));
    // No size for c: its query fails. The first answers last.
    store.hold("/p/w_a.jpg");
    api.answer(ApiType::ShareDetail, ScriptedAnswer::envelope(detailAnswer(
                                         {store.urlOf("/p/a.jpg"), store.urlOf("/p/b.jpg"), "nopath.jpg",
                                          store.urlOf("/p/c.jpg")})));
    auto share = shareWithId("2001");
    int calls = 0;
    share->getShareItemDetailFromNetFinish([&](const std::shared_ptr<ItemModel>&, const std::optional<Error>&) { ++calls; });
    // Both conditions matter: a's query is held at the store while b's has already gone out. This
    // shows that the sizes are asked for side by side and that b can finish ahead of a, which is
    // what puts the path order to the test.
    ASSERT_TRUE(waitFor([&] { return store.waitingCount("/p/w_a.jpg") == 1 && store.requestCount("/p/w_b.jpg", "imageInfo") == 1; }));
    // Every other answer lands; a's size is still on its way.
    EXPECT_TRUE(test::waitForAnswersExcept([&] { return store.waitingCount("/p/w_a.jpg"); }));
    EXPECT_EQ(calls, 0);  // not before every size is in
    store.release("/p/w_a.jpg");
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);

    ASSERT_EQ(share->itemImagesModelArray.size(), 3u);  // the path without "/" gives none
    // The order is that of the paths, although a answered last. The picture without a size still
    // gets a place, with 544x400 as its fallback, so one failed query costs neither the picture
    // nor the whole load.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {store.urlOf("/p/w_a.jpg"), "800", "600"},
        {store.urlOf("/p/w_b.jpg"), "300", "900"},
        {store.urlOf("/p/w_c.jpg"), "544", "400"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The array's element type is more general than SizeImageModel, so the cast is checked
        // before the size fields are read. Both URLs below are the "w_" one, not the path the
        // server listed.
        auto picture = std::dynamic_pointer_cast<SizeImageModel>(share->itemImagesModelArray[i]);
        ASSERT_TRUE(picture) << i;
        EXPECT_EQ(picture->imageUrl, std::get<0>(expected[i])) << i;
        EXPECT_EQ(picture->OriginImageUrl, std::get<0>(expected[i])) << i;
        EXPECT_EQ(picture->imageWidth, std::get<1>(expected[i])) << i;
        EXPECT_EQ(picture->imageHeight, std::get<2>(expected[i])) << i;
        EXPECT_TRUE(picture->isFromNet);
    }
    EXPECT_EQ(share->title, "九成新儿童自行车");
    // These values come from different levels of the answer: the counts from its top, the title
    // from shareInfo, the level from a dictionary nested in donatorInfo. Texts such as "3" and "6"
    // become numbers, "1" becomes true, and the null end time becomes an empty text.
    EXPECT_EQ(share->detailCommentNum, 3);
    EXPECT_EQ(share->praiseNum, 6);
    EXPECT_TRUE(share->isFocused);
    EXPECT_EQ(share->auctionEndTime, "");
    EXPECT_EQ(share->itemOwner->ownerBean, "120");
    EXPECT_EQ(share->itemOwner->userLevel, "7");
    // A failed size drops the cache entry: the next load asks the server again.
    EXPECT_TRUE(CUserInfoDTO::instance()->getCacheArray(Value("2001")).isNil());
    // A new record with the same id is used, so nothing left in the first one can satisfy the
    // load. The second request proves that the incomplete result was not kept.
    loadDetail(shareWithId("2001"));
    EXPECT_EQ(api.requestsOfType(ApiType::ShareDetail).size(), 2u);
}

TEST_F(ItemsDetail, ASuccessfulDetailIsAnsweredFromTheCacheNextTime) {
    store.putImageInfo("/p/w_a.jpg", Value::dictionary({{"width", 10}, {"height", 20}}));
    api.answer(ApiType::ShareDetail, ScriptedAnswer::envelope(detailAnswer({store.urlOf("/p/a.jpg")})));
    loadDetail(shareWithId("2002"));
    // The second record is a different object with the same id, so its title and picture can reach
    // it only through the cache. The request count staying at 1 rules out a quiet second query.
    auto again = loadDetail(shareWithId("2002"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->title, "九成新儿童自行车");
    EXPECT_EQ(again->itemImagesModelArray.size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::ShareDetail).size(), 1u);

    // A failed load drops the entry.
    CUserInfoDTO::instance()->deleteAllArray();
    // The 0 marks the answer as refused although it arrives as well-formed JSON, and its message
    // becomes the error's description. The once-only answer goes ahead of the lasting one scripted
    // above.
    api.answerOnce(ApiType::ShareDetail, ScriptedAnswer::envelope(Value::dictionary(), 0, "分享不存在"));
    std::optional<Error> error;
    EXPECT_FALSE(loadDetail(shareWithId("2003"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription, "分享不存在");
    EXPECT_TRUE(CUserInfoDTO::instance()->getCacheArray(Value("2003")).isNil());
}

TEST_F(ItemsDetail, CommentsConvertWithTheirPicturesAndReplies) {
    store.putImageInfo("/c/w_one.jpg", Value::dictionary({{"width", 640}, {"height", 480}}));
    // The three elements cover a comment with one sized picture and a reply, a comment with two
    // pictures and no reply, and an element without any commentInfo.
    const Value res = Value::dictionary(
        {{"commentCount", "12"},
         {"comments",
          Value::array(
              {Value::dictionary(
                   {{"commentInfo",
                     Value::dictionary({{"content", "还在吗？"},
                                        {"userid", "10003"},
                                        {"id", "c1"},
                                        {"_type", "SHA"},
                                        {"userLevelDetail", Value::dictionary({{"level", "3"}})},
                                        {"imgs", Value::array({store.urlOf("/c/one.jpg")})}})},
                    {"originComment",
                     Value::array({Value::dictionary({{"content", "在的"},
                                                      {"id", "c0"},
                                                      {"imgs", Value::array({"noslash.jpg"})}})})}}),
               Value::dictionary({{"commentInfo",
                                   Value::dictionary({{"content", "两张图"},
                                                      {"imgs", Value::array({"http://s/c/x.jpg", "y.jpg"})}})}}),
               Value::dictionary({{"other", 1}})})}});
    api.answer(ApiType::ShareComments, ScriptedAnswer::envelope(res));
    auto share = shareWithId("2001");
    int calls = 0;
    std::optional<ItemModel::CommentList> got;
    // The "1" is the cache switch, not a page number. The page reached is read from
    // currentCommentPage below, which is 1 after a refresh.
    share->refreshComments("1", [&](const std::optional<ItemModel::CommentList>& list, const std::optional<Error>&) {
        ++calls;
        got = list;
    });
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 3u);  // the empty element still counts
    EXPECT_EQ(share->commentCounts, 12);
    EXPECT_EQ(share->currentCommentPage(), 1);

    // recordAs has to yield a CompleteCommentModel, which pairs the member's comment with the one
    // it replies to. Both halves are asserted before use because either pointer can be null, as
    // the third element shows.
    auto first = (*got)[0].recordAs<CompleteCommentModel>();
    ASSERT_TRUE(first && first->userCommentModel && first->replyCommentModel);
    EXPECT_EQ(first->userCommentModel->user_content, "还在吗？");
    EXPECT_EQ(first->userCommentModel->user_level, "3");
    ASSERT_EQ(first->userCommentModel->imgInfo.size(), 1u);
    EXPECT_EQ(first->userCommentModel->imgInfo[0]->imageWidth, "640");
    EXPECT_EQ(first->userCommentModel->imgInfo[0]->imageUrl, store.urlOf("/c/w_one.jpg"));
    EXPECT_EQ(first->replyCommentModel->commentID, std::nullopt);  // replies carry no id
    EXPECT_TRUE(first->replyCommentModel->imgInfo.empty());        // no "/": no picture

    auto second = (*got)[1].recordAs<CompleteCommentModel>();
    ASSERT_TRUE(second && second->userCommentModel);
    // Two pictures follow another rule than one. The reply's lone path without "/" gave an empty
    // list, but here "y.jpg" keeps its place with an empty URL, so the list stays as long as the
    // server's. The first picture takes the "w_" name and the fallback width 544.
    ASSERT_EQ(second->userCommentModel->imgInfo.size(), 2u);
    EXPECT_EQ(second->userCommentModel->imgInfo[0]->imageWidth, "544");
    EXPECT_EQ(second->userCommentModel->imgInfo[0]->OriginImageUrl, "http://s/c/w_x.jpg");
    EXPECT_EQ(second->userCommentModel->imgInfo[1]->OriginImageUrl, "");
    auto third = (*got)[2].recordAs<CompleteCommentModel>();
    ASSERT_TRUE(third);
    EXPECT_FALSE(third->userCommentModel);
    EXPECT_EQ(store.requestCount("/c/w_one.jpg", "imageInfo"), 1u);

    // Asked with the cache switch, the page is answered from the cache next time.
    calls = 0;
    // The completion still has to come when no request is sent, so calls is reset and waited on
    // again before the request count is read.
    share->refreshComments("1", [&](const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    EXPECT_EQ(api.requestsOfType(ApiType::ShareComments).size(), 1u);
    const auto sent = api.requestsOfType(ApiType::ShareComments).at(0);
    EXPECT_EQ(sent.field("pageSize"), "5");
    EXPECT_EQ(sent.field("type"), "SHA");
}

TEST_F(ItemsDetail, LoadMoreKeepsRowsOnFailureAndSendsOnePageAtATime) {
    // Each answer carries a single comment, so the list's length tells how many pages were taken
    // in: 1 after the refresh, 2 after one successful load-more.
    const Value page = Value::dictionary(
        {{"commentCount", 2}, {"comments", Value::array({Value::dictionary({{"commentInfo", Value::dictionary({{"content", "a"}})}})})}});
    api.answer(ApiType::ShareComments, ScriptedAnswer::envelope(page));
    auto share = shareWithId("2001");
    int calls = 0;
    share->refreshComments("0", [&](const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));

    // Two load-mores at once: the second sends nothing and gets no page.
    auto held = std::make_shared<kv::test::AnswerGate>();
    api.answerOnce(ApiType::ShareComments, ScriptedAnswer::envelope(page).heldBy(held));
    std::vector<bool> gotPage;
    share->queryShareDetailMoreComments([&](const auto& list, const auto&) { gotPage.push_back(list.has_value()); });
    share->queryShareDetailMoreComments([&](const auto& list, const auto&) { gotPage.push_back(list.has_value()); });
    held->open();
    ASSERT_TRUE(waitFor([&] { return gotPage.size() == 2; }));
    // The refused call completes first, without a page, and the held one follows with its page
    // once the gate opens. The two requests counted below are the refresh and that one load-more.
    EXPECT_EQ(gotPage, (std::vector<bool>{false, true}));
    EXPECT_EQ(api.requestsOfType(ApiType::ShareComments).size(), 2u);
    EXPECT_EQ(share->currentCommentPage(), 2);
    ASSERT_TRUE(share->comments);
    EXPECT_EQ(share->comments->size(), 2u);

    // A failed page keeps what the member reads.
    api.answerOnce(ApiType::ShareComments, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    int failures = 0;
    // A completion counts only if it has no list and does carry an error. The page number must
    // stay at 2 along with the rows, or a retry could skip the page that failed.
    share->queryShareDetailMoreComments([&](const auto& list, const auto& error) { failures += !list && error; });
    ASSERT_TRUE(waitFor([&] { return failures == 1; }));
    EXPECT_EQ(share->comments->size(), 2u);
    EXPECT_EQ(share->currentCommentPage(), 2);
}

TEST_F(ItemsDetail, PostingACommentCutsWholeCharactersAndNamesTheReply) {
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    auto share = shareWithId("2001");
    // The owner's id is the addressee when the reply names nobody, as the first case expects.
    share->itemOwner->setUserId(std::string("10002"));
    struct Case {
        std::string text;
        Value reply;
        std::string content;
        std::optional<std::string> toUserId;
        std::optional<std::string> commentId;
        std::string isApplied;
    };
    // The limit is 900 UTF-16 units, and the dots come on top of it. Exactly 900 letters go
    // unchanged, while 901 become 900 plus "...". With 899 letters and an emoji of two units, a
    // cut at 900 would fall inside the emoji, so the text is cut back to 899 before the dots.
    const std::string nineHundred(900, 'a');
    const std::string emojiAtTheCut = std::string(899, 'a') + "😀" + "b";  // the emoji spans units 900 and 901
    // An empty reply gives isApplied "0", and one that names a member gives "1". A commentId is
    // sent only where the reply has one: nullopt stands for a field that is absent, which differs
    // from an empty one.
    const std::vector<Case> cases = {
        {nineHundred, Value::dictionary(), nineHundred, "10002", std::nullopt, "0"},
        {nineHundred + "b", Value::dictionary({{"toUserId", "10003"}}), nineHundred + "...", "10003", std::nullopt, "1"},
        {emojiAtTheCut, Value::dictionary({{"toUserId", "10003"}, {"commentId", "c1"}}),
         std::string(899, 'a') + "...", "10003", "c1", "1"},
    };
    for (const Case& c : cases) {
        // Clearing the records makes the request at index 0 this case's own. The scripted answer
        // stays in place for the next round.
        api.clearRecords();
        int calls = 0;
        share->postComment(c.text, std::nullopt, c.reply, [&](const Value&, const std::optional<Error>&) { ++calls; });
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
        const auto sent = api.requestsOfType(ApiType::PostComment).at(0);
        EXPECT_EQ(sent.field("content"), c.content);
        EXPECT_EQ(sent.field("toUserId"), c.toUserId);
        EXPECT_EQ(sent.field("commentId"), c.commentId);
        EXPECT_EQ(sent.field("isApplied"), c.isApplied);
        EXPECT_TRUE(isValidUtf8(*sent.field("content")));
    }
}

// Every sending operation, each way it can fail: one completion with failure,
// refusals send nothing, and the record stays as it was.
TEST_F(ItemsDetail, FailuresCompleteOnceAndLeaveTheRecord) {
    // The operations report their outcome in different shapes: a flag, a record or an error. Each
    // run function reduces its own to one bool, true for success, so that a single loop can check
    // them all. The apiType tells which request gets the failing answer.
    struct Op {
        const char* name;
        int apiType;
        std::function<void(const std::shared_ptr<DonationModel>&, std::function<void(bool)>)> run;
    };
    const std::vector<Op> ops = {
        {"praise", ApiType::Praise,
         [](auto s, auto done) { s->praiseAction([done](bool ok, const auto&) { done(ok); }); }},
        {"follow", ApiType::FocusItem,
         [](auto s, auto done) { s->focuseAction([done](bool ok, const auto&) { done(ok); }); }},
        {"detail 8", ApiType::DonationDetail,
         [](auto s, auto done) { s->getItemDetailFromNetFinish([done](const auto& r, const auto&) { done(r != nullptr); }); }},
        {"detail 148", ApiType::ShareDetail,
         [](auto s, auto done) {
             s->getShareItemDetailFromNetFinish([done](const auto& r, const auto&) { done(r != nullptr); });
         }},
        {"comment", ApiType::PostComment,
         [](auto s, auto done) { s->postComment("好东西", [done](const auto&, const auto& e) { done(!e); }); }},
        {"cancel", ApiType::CancelItem, [](auto s, auto done) { s->cancelMySharesWithFinishBlock(done); }},
        {"answer a request", ApiType::GiveShareToRequest,
         [](auto s, auto done) {
             s->shareMyDonationWithId(std::string("2001"), std::string("3001"),
                                     [done](const auto&, const auto& e) { done(!e); });
         }},
        {"top", ApiType::MoveToTop,
         [](auto s, auto done) { ItemModel::sortshareData(s->itemLocalID, [done](const auto&, const auto& e) { done(!e); }); }},
        {"delete comment", ApiType::DeleteComment,
         [](auto s, auto done) { s->deleteComment(std::string("c1"), [done](bool ok, const auto&) { done(ok); }); }},
    };
    // The failures come from three depths: a well-formed refusal by the server, an answer that
    // cannot be parsed, and a connection that ends without one. With nine operations this makes 27
    // runs.
    const std::vector<std::pair<const char*, ScriptedAnswer>> failures = {
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "不行")},
        {"unparsable", ScriptedAnswer::truncatedJson()},
        {"dropped", ScriptedAnswer::drop()},
    };
    for (const Op& op : ops) {
        for (const auto& [how, answer] : failures) {
            api.clearRecords();
            // A cached detail would answer the load without a request, and the scripted failure
            // would never be met.
            CUserInfoDTO::instance()->deleteAllArray();
            api.answerOnce(op.apiType, answer);
            auto share = shareWithId("2001");
            // Answering a request by courier is refused before sending if the address is
            // incomplete. The full address lets that operation get as far as the failing answer.
            share->addressModel = courierAddress();
            share->title = "原标题";
            share->praiseNum = 0;
            int calls = 0;
            // Starting from true means that only the completion itself can turn it false, so a
            // call that never reports cannot pass as a failure.
            bool success = true;
            op.run(share, [&](bool ok) {
                ++calls;
                success = ok;
            });
            ASSERT_TRUE(waitFor([&] { return calls > 0; })) << op.name << " / " << how;
            settle();
            EXPECT_EQ(calls, 1) << op.name << " / " << how;
            EXPECT_FALSE(success) << op.name << " / " << how;
            EXPECT_EQ(share->title, "原标题") << op.name;
            EXPECT_EQ(share->praiseNum, 0) << op.name;
            EXPECT_FALSE(share->praise) << op.name;
            EXPECT_FALSE(share->isFocused) << op.name;
        }
        // Refused before sending: nobody logged in.
        logOut();
        api.clearRecords();
        int calls = 0;
        bool success = true;
        // Praise and follow are left out of the check without a member; the other seven operations
        // must refuse by themselves.
        if (op.apiType != ApiType::Praise && op.apiType != ApiType::FocusItem) {
            op.run(shareWithId("2001"), [&](bool ok) {
                ++calls;
                success = ok;
            });
            // The result of the wait is not needed: if no completion comes, the count below
            // reports it together with the operation's name.
            waitFor([&] { return calls > 0; });
            EXPECT_EQ(calls, 1) << op.name << " without a member";
            EXPECT_FALSE(success) << op.name;
            EXPECT_EQ(api.requestCount(), 0u) << op.name;
        }
        // The next operation's failing answers need a member again, since without one its request
        // would never go out.
        logIn();
    }
}

// A campaign's praise goes as a campaign's ("COLL"), and taking it back never
// counts below none either.
TEST_F(ItemsDetail, ACampaignsPraiseWithdrawalStopsAtNone) {
    api.answer(ApiType::Praise, ScriptedAnswer::envelope());
    api.answer(ApiType::WithdrawPraise, ScriptedAnswer::envelope());
    auto campaign = HomePageTemplateModel::init();
    campaign->redirect_param = "88";
    int calls = 0;
    campaign->praiseAction([&](bool, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_TRUE(campaign->praise);
    EXPECT_EQ(campaign->praiseNum, 1);
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).at(0).field("type"), "COLL");
    for (int i = 0; i < 2; ++i) {
        // praiseAction praises or withdraws depending on this flag, and a withdrawal clears it.
        // Setting it again forces a second withdrawal with the count already at 0: the first round
        // takes 1 to 0, the second must leave 0.
        campaign->praise = true;
        campaign->praiseAction([&](bool, const auto&) { ++calls; });
        ASSERT_TRUE(waitFor([&] { return calls == 2 + i; }));
        EXPECT_FALSE(campaign->praise);
    }
    EXPECT_EQ(campaign->praiseNum, 0) << "a second withdrawal leaves none, not less";
    ASSERT_EQ(api.requestsOfType(ApiType::WithdrawPraise).size(), 2u);
    EXPECT_EQ(api.requestsOfType(ApiType::WithdrawPraise).at(0).field("type"), "COLL");
}

TEST_F(ItemsDetail, PraiseCountsAndNeverGoesBelowNone) {
    api.answer(ApiType::Praise,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"actionProps", Value::array({Value::dictionary({{"code", 1}, {"num", "2"}, {"prop", "ACTIVE"}}),
                                                  Value::dictionary({{"code", 1}, {"num", "1"}, {"prop", "POPULARITY"}})})}})));
    api.answer(ApiType::WithdrawPraise, ScriptedAnswer::envelope());
    auto share = shareWithId("2001");
    int calls = 0;
    share->praiseAction([&](bool, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_TRUE(share->praise);
    EXPECT_EQ(share->praiseNum, 1);
    EXPECT_EQ(share->displayPariseMessage, "活跃度:+2人气:+1");
    for (int i = 0; i < 2; ++i) {
        share->praise = true;
        share->praiseAction([&](bool, const auto&) { ++calls; });
        ASSERT_TRUE(waitFor([&] { return calls == 2 + i; }));
    }
    EXPECT_EQ(share->praiseNum, 0);
    EXPECT_FALSE(share->praise);
    const auto sent = api.requestsOfType(ApiType::Praise).at(0);
    EXPECT_EQ(sent.field("type"), "SHA");
    EXPECT_EQ(sent.field("key"), "2001");
    // The withdrawals left praise false, so this call praises again. The flag changes only the
    // type sent, from "SHA" to "COLL". It is the fourth completion, after one praise and two
    // withdrawals, and the second Praise request, hence index 1.
    share->isRequestPraised = true;
    share->praiseAction([&](bool, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 4; }));
    EXPECT_EQ(api.requestsOfType(ApiType::Praise).at(1).field("type"), "COLL");
}

TEST_F(ItemsDetail, AnsweringARequestSendsOrderAsANumberAndThePlaceholderPhone) {
    api.answer(ApiType::GiveShareToRequest, ScriptedAnswer::envelope());
    auto share = shareWithId("2001");
    share->addressModel = courierAddress();
    // The two empty fields are treated differently: a missing phone is replaced by a fixed number,
    // while a missing payer leaves "whoPay" out of the request altogether.
    share->contactPhone.reset();
    share->whoPays.reset();
    int calls = 0;
    share->shareMyDonationWithId(std::string("2001"), std::string("3001"), [&](const Value&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    auto sent = api.requestsOfType(ApiType::GiveShareToRequest).at(0);
    EXPECT_EQ(sent.field("order"), "0");
    EXPECT_EQ(sent.field("tel"), "0079736189");
    EXPECT_FALSE(sent.field("whoPay"));
    EXPECT_EQ(sent.field("cityName"), "杭州市");

    // Courier with an incomplete address: refused, nothing sent, one completion.
    api.clearRecords();
    // One blank part is enough to make the address incomplete. The refusal still has to reach the
    // completion, with an error.
    share->addressModel->cityName.clear();
    bool success = true;
    share->shareMyDonationWithId(std::string("2001"), std::string("3001"), [&](const Value&, const auto& error) {
        ++calls;
        success = !error;
    });
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    EXPECT_FALSE(success);
    EXPECT_EQ(api.requestCount(), 0u);
    // Face to face needs no address.
    share->isFaceToFaceShare = true;
    share->shareMyDonationWithId(std::string("2001"), std::string("3001"), [&](const Value&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    EXPECT_EQ(api.requestsOfType(ApiType::GiveShareToRequest).at(0).field("order"), "1");
}

TEST_F(ItemsDetail, ARequestDetailWithoutItsEntryFailsAndKeepsTheRecord) {
    struct Case {
        const char* name;
        Value res;
        bool loads;
    };
    // The first two answers are accepted by the envelope and fail only for lack of a usable
    // requestInfo. They must count as errors and leave the title empty, not pass as a load of an
    // empty request.
    const Case cases[] = {
        {"empty answer", Value(), false},
        {"entry not a dictionary", Value::dictionary({{"requestInfo", "x"}}), false},
        {"entry", Value::dictionary({{"requestInfo", Value::dictionary({{"id", "7731"}, {"title", "求一台旧电扇"}})}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api.answer(ApiType::RequestDetail, ScriptedAnswer::envelope(c.res));
        auto request = RequestModel::init();
        request->itemLocalID = std::string("7731");
        int calls = 0;
        std::optional<Error> error;
        request->getItemDetailFromNetFinish([&](const std::shared_ptr<ItemModel>&, const std::optional<Error>& e) {
            ++calls;
            error = e;
        });
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(!error, c.loads);
        EXPECT_EQ(request->itemLocalID, std::string("7731")) << "the id is never blanked";
        EXPECT_EQ(request->title, c.loads ? "求一台旧电扇" : "");
    }
}

TEST_F(ItemsDetail, HooksTheBaseLeavesEmptyFailAtOnce) {
    auto plain = ItemModel::init();
    int calls = 0;
    // Each completion adds to the count only if it reports failure in full, such as no record
    // together with an error. Seven hooks are called, so 7 means that each failed exactly once.
    // Nothing is waited for before the count is read, so they have to complete before returning.
    plain->getItemDetailFromNetFinish([&](const auto& r, const auto& e) { calls += !r && e; });
    plain->praiseAction([&](bool ok, const auto& e) { calls += !ok && e; });
    plain->focuseAction([&](bool ok, const auto& e) { calls += !ok && e; });
    plain->postComment("你好", [&](const auto&, const auto& e) { calls += e.has_value(); });
    plain->refreshComments([&](const auto& list, const auto& e) { calls += !list && e; });
    plain->publishFinish([] {}, [&](const auto& e) { calls += e.has_value(); });
    // Only the second callback counts here; a call to the first would leave the total at 6.
    plain->shareDIYFinish([](const Value&) {}, [&] { ++calls; });
    EXPECT_EQ(calls, 7);
    EXPECT_EQ(api.requestCount(), 0u);
}

TEST_F(ItemsDetail, ACampaignIsNamedByItsRedirectAndAFailedGiftUploadSendsNothing) {
    // A default answer covers every request type that is not scripted by itself, so only the
    // upload needs its own answer further down.
    api.setDefaultAnswer(ScriptedAnswer::envelope());
    auto campaign = HomePageTemplateModel::init();
    campaign->redirect_param = "C1";
    campaign->praiseNum = 3;
    int calls = 0;
    campaign->praiseAction([&](bool, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    EXPECT_EQ(campaign->praiseNum, 4);
    auto sent = api.requestsOfType(ApiType::Praise).at(0);
    EXPECT_EQ(sent.field("key"), "C1");
    EXPECT_EQ(sent.field("type"), "COLL");

    // A campaign's comment is cut at 500 units, not at the 900 of a share. The emoji takes units
    // 500 and 501, so the cut moves back to 499 letters before the dots are added.
    const std::string longText = std::string(499, 'a') + "😀";  // 501 units: the emoji would be split
    campaign->postComment(longText, [&](const Value&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment).at(0).field("content"), std::string(499, 'a') + "...");

    api.answer(ApiType::UploadImages, ScriptedAnswer::statusCode(500));
    std::optional<Error> failure;
    // The list pairs a photo whose file does not exist with the "add_photo_bk" placeholder. The
    // gift must not be sent without the photo the member chose, so the completion gets an error
    // and no DonateToCampaign request follows.
    campaign->submitRequestDonation(
        Value::dictionary({{"title", "冬衣一包"}}),
        {ItemImageModel::allocWithLocalItemId(std::string("1"), "/no/such/photo.jpg", "/no/such/photo.jpg"),
         ItemImageModel::allocWithLocalItemId(std::string("1"), "add_photo_bk", "add_photo_bk")},
        [&](const auto& error, const Value&) {
            ++calls;
            failure = error;
        });
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    EXPECT_TRUE(failure);
    EXPECT_TRUE(api.requestsOfType(ApiType::DonateToCampaign).empty());

    // The upload answer is still the failing one, so success here shows that the placeholder is
    // not uploaded. With no real photo the gift is sent at once, and "fileNames" is absent instead
    // of empty.
    campaign->submitRequestDonation(Value::dictionary({{"title", "冬衣一包"}}),
                                    {ItemImageModel::allocWithLocalItemId(std::string("1"), "add_photo_bk", "add_photo_bk")},
                                    [&](const auto&, const Value&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 4; }));
    sent = api.requestsOfType(ApiType::DonateToCampaign).at(0);
    EXPECT_EQ(sent.field("requestId"), "C1");
    EXPECT_EQ(sent.field("order"), "0");
    EXPECT_FALSE(sent.field("fileNames"));
    EXPECT_EQ(sent.field("title"), "冬衣一包");
}

}  // namespace
}  // namespace kv::test
