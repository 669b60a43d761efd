// The owner's hand-over operations and the applicant's application against
// the loopback API server: which keys each sends (order, placeholder phone,
// booking keys in the device's time zone), and refusals that send nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "Foundation/USerDefalut.h"
#include "Items/ShareApplicantModels.h"
#include "foundation/TimeZone.h"
#include "items_support.h"

namespace kv::test {
namespace {

// Drives the item models' hand-over and application calls and checks what reaches the scripted
// server. A test scripts its answers, builds a share or request, starts one operation and waits
// for the callback before it reads the recorded fields, because the calls complete asynchronously.
// The fixture keeps a device time zone fixed for the length of a test, since booking times are
// sent as text. Most checks separate a key that was not sent (an absent field) from one sent with
// an empty value.
class ItemsHandOver : public ItemsLoopbackTest {
  protected:
    // The zone is 8 * 3600 = 28800 seconds ahead of UTC. Without a fixed zone the expected booking
    // text "2024-12-20 09:30:00" would depend on the machine that runs the test.
    void SetUp() override {
        ItemsLoopbackTest::SetUp();
        TimeZone::setDevice(TimeZone::fixed(8 * 3600));
    }
    // Undone in the reverse order of SetUp, so that the fixed zone does not leak into tests that
    // run afterwards.
    void TearDown() override {
        TimeZone::resetDevice();
        ItemsLoopbackTest::TearDown();
    }
    struct Outcome {
        int calls = 0;
        bool success = false;
    };
    // Hands the operation a counting block, waits for the first completion, then settles so that a
    // wrongly repeated completion is counted too. If none arrives, calls stays 0 and success
    // false, which the callers' checks report as a failure.
    Outcome run(const std::function<void(DonationModel::HandOverBlock)>& operation) {
        // Shared with the block by value: a completion that comes after this function has returned
        // still writes to live memory.
        auto outcome = std::make_shared<Outcome>();
        operation([outcome](bool ok, const Value&, const std::optional<Error>&) {
            ++outcome->calls;
            outcome->success = ok;
        });
        waitFor([&] { return outcome->calls > 0; });
        settle();
        return *outcome;
    }
    // 2024-12-20 09:30:00 in UTC+8.
    static Date bookTime() { return Date::fromSeconds(1734658200); }
};

// Approves four shares in turn. A courier hand-over sends order "0" and a face-to-face one "1"; a
// phone that is absent or empty is replaced by the placeholder number. The last row has an empty
// address and still succeeds, which shows that a complete address is not demanded when the two
// meet in person.
TEST_F(ItemsHandOver, ApprovalKeysByHandOverAndBooking) {
    struct Case {
        const char* name;
        bool faceToFace;
        bool emptyAddress;
        // Absent and empty are different values of this type, so each has its own row although
        // both end in the same placeholder.
        items::Text phone;
        bool booked;
        const char* order;
        const char* tel;
    };
    const std::vector<Case> cases = {
        {"courier, booked", false, false, std::string("13800000000"), true, "0", "13800000000"},
        {"courier, no phone", false, false, std::nullopt, false, "0", "00797361896"},
        {"courier, empty phone", false, false, std::string(""), false, "0", "00797361896"},
        {"face to face, no address", true, true, std::string("13800000000"), false, "1", "13800000000"},
    };
    // Scripted once ahead of the loop; the four passes rely on clearRecords dropping the recorded
    // requests but not this answer.
    api.answer(ApiType::ApproveApplication, ScriptedAnswer::envelope());
    for (const Case& c : cases) {
        // Needed for the at(0) below: with older records kept, the second pass would read the
        // first case's request again.
        api.clearRecords();
        auto share = newShare();
        share->itemLocalID = "2002";
        share->isFaceToFaceShare = c.faceToFace;
        share->contactPhone = c.phone;
        share->shareReason = "送给最需要的同学";
        // A fresh address model replaces the filled one, so the province name goes out as an empty
        // string instead of being left out.
        if (c.emptyAddress) share->addressModel = std::make_shared<ItemAddressModel>();
        // No time means no booking: isBooking is then "0" and reserveTime is not sent at all.
        const std::optional<Date> when = c.booked ? std::optional<Date>(bookTime()) : std::nullopt;
        const Outcome outcome = run([&](auto finish) { share->approveShareRequest(std::string("4001"), when, finish); });
        EXPECT_EQ(outcome.calls, 1) << c.name;
        EXPECT_TRUE(outcome.success) << c.name;
        // at() throws when nothing was sent, so a missing request fails the test instead of
        // reading past the end. The record is copied and does not depend on the list staying
        // alive.
        const auto sent = api.requestsOfType(ApiType::ApproveApplication).at(0);
        EXPECT_EQ(sent.field("order"), c.order) << c.name;
        EXPECT_EQ(sent.field("tel"), c.tel) << c.name;
        EXPECT_EQ(sent.field("id"), "4001") << c.name;
        EXPECT_EQ(sent.field("isBooking"), c.booked ? "1" : "0") << c.name;
        // Compared as an optional, because an empty reserveTime would be a different request from
        // one without the key.
        EXPECT_EQ(sent.field("reserveTime"),
                  c.booked ? std::optional<std::string>("2024-12-20 09:30:00") : std::nullopt)
            << c.name;
        EXPECT_EQ(sent.field("shareReason"), "送给最需要的同学") << c.name;
        EXPECT_EQ(sent.field("provinceName"), c.emptyAddress ? "" : "浙江省") << c.name;
    }
}

// Breaks one precondition per model and expects each operation to complete once, unsuccessfully,
// before any request is made. The models are separate so that one spoiled value cannot explain
// another case's refusal.
TEST_F(ItemsHandOver, RefusalsSendNothingAndCompleteOnce) {
    auto share = newShare();
    // One blank name is enough to refuse the approval, even though the rest of the address is left
    // as it was.
    share->addressModel->provinceName.clear();
    auto wish = newShare();
    wish->addressModel->cityId.clear();
    auto organisation = newShare();
    organisation->isFaceToFaceShare = true;  // not looked at: the address must be complete
    organisation->addressModel->cityName.clear();
    auto other = newShare();
    // The share now belongs to member 10002, so confirmApplying is called by someone other than
    // its owner.
    other->itemOwner->setUserId(std::string("10002"));
    auto unchosen = newShare();
    // The lambdas hold the models by reference, which works because the models are declared
    // earlier and live until the test ends. Each takes the completion block from run() as its
    // argument.
    const std::vector<std::pair<const char*, std::function<void(DonationModel::HandOverBlock)>>> cases = {
        {"approve", [&](auto f) { share->approveShareRequest(std::string("4001"), std::nullopt, f); }},
        {"wish", [&](auto f) { wish->approveHelpOtherWish(std::string("W1"), std::nullopt, f); }},
        {"organisation", [&](auto f) { organisation->submitRequestOrganizationDonation(Value::dictionary(), std::nullopt, f); }},
        {"confirm, not the owner", [&](auto f) { other->confirmApplying(f); }},
        {"confirm, no chosen application", [&](auto f) { unchosen->confirmApplying(f); }},
    };
    for (const auto& [name, operation] : cases) {
        const Outcome outcome = run(operation);
        EXPECT_EQ(outcome.calls, 1) << name;
        EXPECT_FALSE(outcome.success) << name;
    }
    // Counts requests of all types and is read once after the loop, so a request from any of the
    // five operations would show here.
    EXPECT_EQ(api.requestCount(), 0u);
}

// Runs three operations on the same share. Each goes out under its own API type, so at(0) finds
// the right request without clearing the records in between.
TEST_F(ItemsHandOver, OrganisationAndWishAndConfirmKeys) {
    // One default answer serves the three API types used below; none of them is scripted
    // separately.
    api.setDefaultAnswer(ScriptedAnswer::envelope());
    auto share = newShare();
    share->itemLocalID = "2004";
    share->redirect_param = "R9";
    // With no phone on the share, the organisation request must fall back to the placeholder
    // number, as the approval does.
    share->contactPhone.reset();
    share->whoPays = "2";
    EXPECT_TRUE(run([&](auto f) {
                    // Of the three keys passed in, only ngoUserId arrives with its value: the
                    // given order "1" goes out as "0" and the name as an empty string. The
                    // requestId comes from the share's redirect_param, not from the dictionary.
                    share->submitRequestOrganizationDonation(
                        Value::dictionary({{"name", "某公益组织"}, {"order", "1"}, {"ngoUserId", "N1"}}), std::nullopt, f);
                }).success);
    auto sent = api.requestsOfType(ApiType::ApproveApplication).at(0);
    EXPECT_EQ(sent.field("order"), "0");
    EXPECT_EQ(sent.field("name"), "");
    EXPECT_EQ(sent.field("shareReason"), "");
    EXPECT_EQ(sent.field("requestId"), "R9");
    EXPECT_EQ(sent.field("ngoUserId"), "N1");
    EXPECT_EQ(sent.field("tel"), "00797361896");

    // The share's whoPays value "2" travels under the key whoPay. The store and the longitude are
    // left out altogether, not sent empty.
    EXPECT_TRUE(run([&](auto f) { share->approveHelpOtherWish(std::string("W7"), bookTime(), f); }).success);
    sent = api.requestsOfType(ApiType::HelpWish).at(0);
    EXPECT_EQ(sent.field("wishId"), "W7");
    EXPECT_EQ(sent.field("whoPay"), "2");
    EXPECT_EQ(sent.field("address"), "文三路90号");
    EXPECT_FALSE(sent.field("storeId"));
    EXPECT_FALSE(sent.field("lng"));

    auto chosen = RequestModel::init();
    chosen->itemLocalID = "4001";
    // confirmApplying takes the chosen application from here and refuses without one. The
    // application's id "4001" becomes requestId, while the share's own id "2004" becomes
    // donationId.
    share->belongToRequest = chosen;
    EXPECT_TRUE(run([&](auto f) { share->confirmApplying(f); }).success);
    sent = api.requestsOfType(ApiType::ConfirmApplication).at(0);
    EXPECT_EQ(sent.field("requestId"), "4001");
    EXPECT_EQ(sent.field("donationId"), "2004");
    // The share still has no phone, yet no placeholder is sent: this request carries no tel key,
    // unlike the approval.
    EXPECT_FALSE(sent.field("tel"));
    EXPECT_EQ(sent.field("isBooking"), "0");
}

// Confirms the same request twice, first accepted and then refused, so that the second half can
// show that a refusal does not undo or overwrite the state set by the first.
TEST_F(ItemsHandOver, ConfirmingAGiverHandsBackTheRecordOrTheError) {
    auto request = RequestModel::init();
    request->itemLocalID = "4002";
    request->owner()->setUserId(std::string("10001"));
    request->contactPhone.reset();
    // A reference to the request's own address, so the assignments below fill that address in
    // place and not a copy.
    auto& where = *request->address();
    where.provinceId = "330000";
    where.provinceName = "浙江省";
    where.cityId = "330100";
    where.cityName = "杭州市";
    // Unlike Outcome this keeps the record and the error, because the test checks which object
    // comes back and what the error says.
    struct Answer {
        int calls = 0;
        bool success = false;
        std::shared_ptr<RequestModel> record;
        std::optional<Error> error;
    };
    // Starts from a fresh Answer on each call, so the refused run cannot show the record left by
    // the accepted one.
    auto confirm = [&] {
        auto answer = std::make_shared<Answer>();
        request->confirmDonation(std::string("2001"), [answer](bool ok, const std::shared_ptr<RequestModel>& record,
                                                               const std::optional<Error>& error) {
            ++answer->calls;
            answer->success = ok;
            answer->record = record;
            answer->error = error;
        });
        waitFor([&] { return answer->calls > 0; });
        settle();  // a second completion would have run by now
        return *answer;
    };
    // Used up by a single request, which leaves the type free for the refusal scripted further
    // down. The "6" in the answer is what the request's state must become.
    api.answerOnce(ApiType::ConfirmOffer, ScriptedAnswer::envelope(Value::dictionary({{"state", "6"}})));
    const Answer accepted = confirm();
    EXPECT_EQ(accepted.calls, 1);
    EXPECT_TRUE(accepted.success);
    // Compares pointers: the caller must get the very object it confirmed, not an equal copy.
    EXPECT_EQ(accepted.record, request) << "the record itself, with its new state";
    EXPECT_EQ(request->state, std::optional<std::string>("6"));
    EXPECT_FALSE(accepted.error);
    const auto sent = api.requestsOfType(ApiType::ConfirmOffer).at(0);
    EXPECT_EQ(sent.field("tel"), "00797361896");
    EXPECT_EQ(sent.field("requestId"), "4002");

    // A flag of 0 makes the answer a refusal although it arrived intact, and its text becomes the
    // error's description.
    api.answerOnce(ApiType::ConfirmOffer, ScriptedAnswer::envelope(Value::dictionary(), 0, "该分享已被接受"));
    const Answer refused = confirm();
    EXPECT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.record);
    // Fatal on purpose, since the next line dereferences the error.
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->localizedDescription, "该分享已被接受");
    EXPECT_EQ(request->state, std::optional<std::string>("6")) << "a refusal leaves the record as it was";
}

// Covers the two class-level calls of the applicant row: approving an applicant on behalf of a
// share, and sending a letter with or without a request to name in its title.
TEST_F(ItemsHandOver, ApplicantRowApprovalAndTheLetter) {
    api.setDefaultAnswer(ScriptedAnswer::envelope());
    // isOrder "0" makes the row a courier hand-over, and requestId "4002" is the id that the
    // approval must send.
    auto row = MoreDonationUserListModle::allocWithRow(
        Value::dictionary({{"requestId", "4002"}, {"isOrder", "0"}, {"storeId", "S1"}, {"storeName", "文三路服务点"}}));
    EXPECT_FALSE(row->isFaceToFaceShare);
    auto share = newShare();
    share->contactPhone = std::string("");  // an empty phone is sent empty here
    share->receiveName = "王芳";
    share->shareReason = "送你了";
    // Shared by the approval and both letters, so the waits expect running totals: 1 after the
    // approval, 3 after the letters.
    int calls = 0;
    // The id key carries the row's "4002", not the "2002" passed first. Name, phone and reason
    // come from the share.
    MoreDonationUserListModle::approveShareRequest(std::string("2002"), row, share, std::nullopt,
                                                  [&](bool, const Value&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    auto sent = api.requestsOfType(ApiType::ApproveApplication).at(0);
    EXPECT_EQ(sent.field("id"), "4002");
    EXPECT_EQ(sent.field("tel"), "");
    EXPECT_EQ(sent.field("name"), "王芳");
    // This route spells the key ShaReason, whereas a share's own approval sends shareReason. The
    // spelling is part of the request and must not be unified.
    EXPECT_EQ(sent.field("ShaReason"), "送你了");
    EXPECT_EQ(sent.field("isBooking"), "0");

    auto request = RequestModel::init();
    request->title = "求一台旧笔记本电脑";
    // With a request, its title is wrapped in square brackets; the null request in the next call
    // gets a fixed text for "no title".
    MoreDonationUserListModle::sendMessage("你好", "", std::string("10002"), request, [&](bool) { ++calls; });
    MoreDonationUserListModle::sendMessage("你好", "", std::string("10002"), nullptr, [&](bool) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    const auto letters = api.requestsOfType(ApiType::SendLetter);
    ASSERT_EQ(letters.size(), 2u);
    std::vector<std::string> titles;
    for (const auto& letter : letters) titles.push_back(*letter.field("title"));
    // Both letters are started without waiting in between, so their arrival order is not relied
    // on. After sorting, "(" (0x28) comes before "[" (0x5B).
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"(无标题)", "[求一台旧笔记本电脑]"}));
}

// Applies for one share in three ways: with a chosen store, as a bid with the same store, and with
// the receiver address stored on the device. It ends with a stored address that is too incomplete
// to send.
TEST_F(ItemsHandOver, ApplyingWithAStoreOrTheStoredAddress) {
    api.setDefaultAnswer(ScriptedAnswer::envelope());
    auto share = newShare();
    share->itemLocalID = "2001";
    auto application = RequestModel::init();
    application->title = "九成新儿童自行车";
    application->contactPhone = "13800000000";
    application->applyReason = "给侄子骑";
    application->belongToDonation = share;
    // Shared by the plain application and the bid. It has no store name and does carry a bean
    // count, so the two requests show how a missing key and an extra key are treated.
    const Value store = Value::dictionary(
        {{"store_id", "S100"},
         {"virtualAddr", "文三路90号一层"},
         {"name", "小林"},
         {"tel", "13800000000"},
         {"auctionBean", "300"},
         {"detailAddress", Value::dictionary({{"cityid", "330100"},
                                              {"countyid", "330106"},
                                              {"address", "文三路90号"},
                                              {"provinceid", "330000"},
                                              {"cityname", "杭州市"},
                                              {"countyname", "西湖区"},
                                              {"provincename", "浙江省"}})}});
    int calls = 0;
    // Adds 1 only when there is no error, so a failed application leaves the total short and the
    // wait below fails.
    application->requestDonationItemWithStoreDict(store, [&](const auto& error, const Value&) { calls += !error; });
    application->requestAuctionDonationItemWithStoreDict(store, [&](const auto& error, const Value&) { calls += !error; });
    ASSERT_TRUE(waitFor([&] { return calls == 2; }));
    auto sent = api.requestsOfType(ApiType::ApplyForShare).at(0);
    EXPECT_EQ(sent.field("id"), "2001");
    EXPECT_EQ(sent.field("storeName"), "");  // no "store_name"
    EXPECT_EQ(sent.field("content"), "给侄子骑");
    // The dictionary held a bean count of 300, but only the bid passes it on.
    EXPECT_FALSE(sent.field("auctionBean"));
    EXPECT_EQ(api.requestsOfType(ApiType::BidForShare).at(0).field("auctionBean"), "300");

    // The stored receiver address: an empty district still goes, an empty city name does not.
    auto stored = USerDefalut::shareInstance();
    // The district is not set here, which lets the submission below show that it is then sent as
    // an empty string.
    stored->setProvinceId(Value("330000"));
    stored->setProvinceName(Value("浙江省"));
    stored->setCityId(Value("330100"));
    stored->setCityName(Value("杭州市"));
    stored->setDetailAddress(Value("文三路90号"));
    stored->setStoreName(Value("文三路服务点"));
    stored->setStoreId(Value("S100"));
    // The store application above used the same API type; without clearing, at(0) would return
    // that older request.
    api.clearRecords();
    application->requestDonationItemSubmit(Value::dictionary({{"tel", "13800000000"}, {"name", "小林"}}),
                                           [&](const auto& error, const Value&) { calls += !error; });
    ASSERT_TRUE(waitFor([&] { return calls == 3; }));
    sent = api.requestsOfType(ApiType::ApplyForShare).at(0);
    EXPECT_EQ(sent.field("districtId"), "");
    EXPECT_EQ(sent.field("storeName"), "文三路服务点");
    EXPECT_EQ(sent.field("storeId"), "S100");

    // A null value takes the city name away while the city id stays, so the name alone decides the
    // refusal.
    stored->setCityName(Value());
    api.clearRecords();
    bool refused = false;
    application->requestDonationItemSubmit(Value::dictionary({{"tel", "13800000000"}, {"name", "小林"}}),
                                           [&](const auto& error, const Value&) { refused = error.has_value(); });
    // Waits for the error itself: a submission that went through would leave refused false and
    // fail here.
    ASSERT_TRUE(waitFor([&] { return refused; }));
    EXPECT_EQ(api.requestCount(), 0u);
}

}  // namespace
}  // namespace kv::test
