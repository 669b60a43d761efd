// The sample world of the sandbox: every answer of the item requests, served
// from tests/support/sandbox-data by the loopback server, read through the
// operation that asks for it, with its fields filled.
#include <gtest/gtest.h>

#include <string>

#include "Comments/CommentModel.h"
#include "Items/ApplyingModel.h"
#include "Items/BaskModels.h"
#include "Items/ClassifyModel.h"
#include "Items/ShareApplicantModels.h"
#include "Items/ShareModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "items_support.h"

namespace kv::test {
namespace {

// Runs the item requests against a loopback server that answers from the sandbox data folder, with
// member 10001 signed in, and checks the records built from the answers. Each networked step has
// the same shape: a callback copies its answer into a local and raises `done`, wait() turns the
// main loop until that flag is seen, and the assertions then read the local. `done` is shared by
// the steps of a test, so it must be lowered before the next request, or wait() would return at
// once on the old value. Expected counts, names and ids come from the data folder and have to
// change together with it.
class SandboxWorld : public testing::Test {
  protected:
    // The base address is read after start() has succeeded. The assertion leaves SetUp at once on
    // failure, and GoogleTest then skips the test body, so no request is sent without a running
    // server.
    void SetUp() override {
        ApiServer::Options options;
        options.dataDir = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data";
        api = std::make_unique<ApiServer>(options);
        ASSERT_TRUE(api->start());
        NetController::setApiBaseAddress(api->baseUrl());
        factory = CFactoryClass::init();
        UserModel::sharedUser()->setUserId(std::string("10001"));
        UserModel::sharedUser()->setTicket(std::string("sandbox-ticket-10001"));
    }
    // GoogleTest calls this before it destroys the fixture, so the shared client is reset while
    // `api` still exists. The client and its address outlive a single test and would otherwise
    // carry over into the next one.
    void TearDown() override {
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
    }
    // The flag is taken by reference so that the predicate sees the callback change it. A timeout
    // fails the assertion but returns from this helper only, and the test body carries on. That is
    // why callers assert a size or a pointer before they index into an answer.
    static void wait(const bool& done) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, 20));
        RunLoop::main().runUntilIdle();
    }

    std::unique_ptr<ApiServer> api;
    std::shared_ptr<CFactoryClass> factory;
};

TEST_F(SandboxWorld, ShareListsAndTheShareKinds) {
    bool done = false;
    std::vector<std::shared_ptr<DonationModel>> shares;
    // `done` is raised whether or not a list came, so a failed request shows up as a wrong size
    // below instead of a timeout.
    DonationModel::getAllDonationsFromNetWithMaxTm(std::nullopt, std::nullopt, 20, [&](const auto& list) {
        if (list) shares = *list;
        done = true;
    });
    wait(done);
    ASSERT_GE(shares.size(), 6u);
    std::set<std::string> kinds;
    for (const auto& share : shares) {
        EXPECT_FALSE(share->title.empty());
        EXPECT_TRUE(items::hasText(share->itemLocalID));
        EXPECT_TRUE(items::hasText(share->itemOwner->userId()));
        EXPECT_FALSE(share->addressModel->cityName.empty());
        EXPECT_EQ(share->stateText(), "进行中");
        // A share without a kind adds an empty text to the set, which makes the comparison below
        // fail instead of passing unnoticed. Being a set, it ignores order and repeats, but a
        // seventh kind would fail too.
        kinds.insert(share->donationType.value_or(""));
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"1", "2", "3", "4", "8", "9"}));
    // Cached and read back as the home list does.
    ASSERT_TRUE(DonationModel::deleteAllNetDonationItemModels());
    for (const auto& share : shares) ASSERT_TRUE(share->insertIntoDatabase());
    EXPECT_EQ(DonationModel::getAllNetDonationItemModelsFromDatabaseCache().size(), shares.size());
}

TEST_F(SandboxWorld, DetailsCommentsAndFinishedShares) {
    bool done = false;
    auto share = DonationModel::init();
    share->itemLocalID = "2001";
    // Here `done` depends on the record itself: an answer without one leaves the flag down, and
    // the failure appears as a timeout in wait().
    share->getShareItemDetailFromNetFinish([&](const auto& record, const auto&) { done = record != nullptr; });
    wait(done);
    EXPECT_EQ(share->title, "九成新儿童自行车");
    EXPECT_EQ(share->itemImagesModelArray.size(), 2u);
    EXPECT_EQ(share->itemOwner->nickName, "阿梅");
    EXPECT_FALSE(share->isBelongsToCurrentUser());

    done = false;
    std::optional<ItemModel::CommentList> comments;
    share->refreshComments("0", [&](const auto& list, const auto&) {
        comments = list;
        done = true;
    });
    wait(done);
    ASSERT_TRUE(comments);
    ASSERT_EQ(comments->size(), 3u);
    auto reply = (*comments)[1].recordAs<CompleteCommentModel>();
    ASSERT_TRUE(reply && reply->replyCommentModel);
    EXPECT_EQ(reply->userCommentModel->imgInfo.size(), 2u);

    done = false;
    auto finished = SuccessfulSharedItemModel::init();
    // The donated item has to be in place before the next line writes the id through it.
    // getItemDetail() is given no id, so 2007 can reach it only by way of this item.
    finished->setDonatedItem(DonationModel::init());
    finished->donatedItem->itemLocalID = "2007";
    finished->getItemDetail([&](const auto& error) { done = !error; });
    wait(done);
    EXPECT_EQ(finished->successfulApprovedUsers.size(), 2u);
    EXPECT_EQ(finished->successfulBaskUserModels.size(), 2u);  // the null between them is skipped
    EXPECT_EQ(finished->successfulApprovedUsers[0]->receiverTrueName, "王芳");

    done = false;
    std::vector<std::shared_ptr<SuccessfulSharedItemModel>> list;
    SuccessfulSharedItemModel::getAllSuccessfulDonationWithMaxTm(std::nullopt, std::nullopt, 20, [&](const auto& l) {
        if (l) list = *l;
        done = true;
    });
    wait(done);
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0]->insertIntoDatabase());
    // One list entry was inserted, yet two records are expected back, so this number must not be
    // replaced by list.size().
    EXPECT_EQ(SuccessfulSharedItemModel::getAllSuccessfulDonationItemModelsFromDatabaseCache().size(), 2u);

    // The share detail's successful applications, with the mirrors the screens read.
    auto detail = DonationModel::init();
    detail->itemLocalID = "2007";
    done = false;
    detail->getItemDetailFromNetFinish([&](const auto& record, const auto&) { done = record != nullptr; });
    wait(done);
    EXPECT_TRUE(detail->isBelongsToCurrentUser());
    std::vector<std::shared_ptr<MoreShareModel>> successes;
    // There is no wait here: `successes` is read on the very next line, so the callback has to run
    // inside the call. The source is detail->mArray, which means the detail request above must
    // have finished first.
    MoreShareModel::requestMoreShareDataSource([&](const auto& l, bool) { successes = l; }, detail->mArray);
    ASSERT_EQ(successes.size(), 2u);
    EXPECT_EQ(successes[0]->true_name, "王芳");
    EXPECT_EQ(successes[0]->cityName, "北京市");
    EXPECT_EQ(successes[0]->userid, "10003");
    EXPECT_EQ(successes[0]->shaInfoContent, "绘本收到了，女儿很喜欢！");
    EXPECT_EQ(successes[0]->userInfoLevelName, "热心人");
}

TEST_F(SandboxWorld, RequestsApplicationsApplicantsAndTheRest) {
    bool done = false;
    std::vector<std::shared_ptr<ItemModel>> requests;
    // The builder passed in decides the type of the records. The list is typed as ItemModel, but
    // its entries are made as RequestModel, which the cast further down relies on.
    ItemModel::getMyApplyingsFromNetForUserID(
        std::string("10001"), 1, 20, 1, [](const Value& e) { return ItemModel::allocWithNetDict<RequestModel>(e); },
        [&](const auto& list, const auto&) {
            if (list) requests = *list;
            done = true;
        });
    wait(done);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0]->isBelongsToCurrentUser());
    EXPECT_EQ(requests[1]->stateText(), "等待确认");

    // static_pointer_cast checks nothing at run time. It holds because the builder given to the
    // request above makes a RequestModel; with another builder this would need to change as well.
    auto request = std::static_pointer_cast<RequestModel>(requests[0]);
    done = false;
    request->getUsersForCurrentApplyingItemWithFinishBlock([&](bool ok) { done = ok; });
    wait(done);
    ASSERT_EQ(request->donations.size(), 2u);
    // Newest first: the answer lists the older offer first.
    EXPECT_GT(request->donations[0]->createTime.value_or(""), request->donations[1]->createTime.value_or(""));
    EXPECT_EQ(request->donations[0]->requestId(), "3001");

    done = false;
    std::vector<std::shared_ptr<ApplyingModel>> applications;
    ApplyingModel::getMyApplicationByUserId(std::string("10001"), 1, 10, 0, std::nullopt, [&](const auto& l, const auto&) {
        if (l) applications = *l;
        done = true;
    });
    wait(done);
    ASSERT_EQ(applications.size(), 2u);
    EXPECT_EQ(applications[0]->applyStateText(), "等待中");
    EXPECT_EQ(applications[0]->address()->cityName, "杭州市");
    // The second application is picked up at a store: the mapped answer keeps the store,
    // like a record built from the same dictionary.
    EXPECT_EQ(applications[0]->address()->storeId, "");
    EXPECT_EQ(applications[1]->address()->storeId, "S01");
    // This record is built straight from a dictionary, with no request, to compare that route with
    // the mapped answer above.
    const auto built = ApplyingModel::allocWithNetDict(
        Value::dictionary({{"address", "维尔科文三路门店"}, {"storeId", "S01"}, {"cityName", "杭州市"}}));
    EXPECT_EQ(built->address()->storeId, "S01");

    // The applications still to complete: the fourth state.
    done = false;
    // The callback assigns only when a list arrives. Without this clear, a failed request would
    // leave the two earlier applications in place to be checked.
    applications.clear();
    // The state argument counts from 0, so 3 selects the fourth state, where the earlier call
    // passed 0 for the first.
    ApplyingModel::getMyApplicationByUserId(std::string("10001"), 1, 10, 3, std::nullopt, [&](const auto& l, const auto&) {
        if (l) applications = *l;
        done = true;
    });
    wait(done);
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0]->firstImgUrl.value_or("").empty(), false);  // from the older spelling
    EXPECT_EQ(applications[0]->applyStateText(), "资料待完善");

    done = false;
    std::vector<std::shared_ptr<MoreDonationUserListModle>> rows;
    MoreDonationUserListModle::getUsersForCurrentDonationItemWithPageSize(10, std::string("2002"), Value("1"),
                                                                         [&](const auto& r, bool) {
                                                                             rows = r;
                                                                             done = true;
                                                                         });
    wait(done);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->applyFromCity, "上海");  // the roster names cities without 市
    EXPECT_TRUE(rows[1]->isFaceToFaceShare);
    EXPECT_EQ(rows[1]->addressModel->storeName, "中关村服务点");

    done = false;
    std::vector<std::shared_ptr<ClassifyModel>> categories;
    ClassifyModel::shared()->fetchCategoryTypesWithCurrentView(nullptr, std::string("1"), [&](const auto& l, const auto&) {
        if (l) categories = *l;
        done = true;
    });
    wait(done);
    EXPECT_EQ(categories.size(), 4u);
    // The categories are expected in two places: handed to the callback and kept on the shared
    // object, which outlives this test.
    EXPECT_EQ(ClassifyModel::shared()->resultModels.size(), 4u);

    done = false;
    std::vector<std::shared_ptr<BaskShareModel>> carbon;
    BaskShareModel::requestCarbonDischargeData(
        [&](const auto& l, bool) {
            carbon = l;
            done = true;
        },
        Value::dictionary({{"userId", "10001"}}));
    wait(done);
    ASSERT_EQ(carbon.size(), 6u);
    EXPECT_EQ(carbon[0]->carbonNum, "8.6");
    EXPECT_EQ(carbon[1]->carbonNum, "1.2");

    done = false;
    std::vector<std::shared_ptr<AllBaskExhibitionModel>> posts;
    AllBaskExhibitionModel::requestExhibitionAllBaskShareData(
        [&](const auto& l, bool) {
            posts = l;
            done = true;
        },
        Value::dictionary({{"userId", "10001"}, {"pageSize", 9}, {"sPage", 1}}));
    wait(done);
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0]->displayShaInfo["content"], Value("自行车收到啦，孩子每天放学都要骑一圈，谢谢阿梅！"));

    done = false;
    // The optional keeps a missing answer apart from an empty list: the first fails at
    // ASSERT_TRUE(blocked), the second at the size check.
    std::optional<std::vector<std::shared_ptr<UserModel>>> blocked;
    ShareModel::getBlackFriendsList(Value::dictionary({{"userId", "10001"}}), [&](const auto& l) {
        blocked = l;
        done = true;
    });
    wait(done);
    ASSERT_TRUE(blocked);
    ASSERT_EQ(blocked->size(), 1u);
    EXPECT_EQ((*blocked)[0]->true_name, "广告号");
}

}  // namespace
}  // namespace kv::test
