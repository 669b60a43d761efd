// The charity sender form and the wish contact form, each embedded in a small
// test host as their hosts embed them, against the loopback server: filling
// (the charity form's own cache; the wish form's default address, from the
// address book when the cache is partial), a region choice on each, the
// charity form's locating by the region table's names, and publishing (the
// add-picture tile left out, and put back when publishing fails or is
// refused).
#include <gtest/gtest.h>

#include "addresses_support.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DonSenderInfoVC.h"
#include "Addresses/publicAddressVC.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "device/Location.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// A share whose publishing the test answers: it notes the photos it was
// given and waits for the test to say how publishing ended.
class PublishingShare : public DonationModel {
  public:
    // The count is taken at the call itself because the form changes the same array again later:
    // after a failure the tile is back, and a size read then would give 2 where 1 was published.
    void publishFinish(Block finish, ErrorBlock fail) override {
        photosAtPublish = itemImagesModelArray.size();
        finish_ = std::move(finish);
        fail_ = std::move(fail);
    }
    // Runs the block that fits the outcome and then drops both, so a second call does nothing
    // until publishFinish hands over new ones. The error reaches the fail block alone; with ok
    // true it is ignored.
    void end(bool ok, std::optional<Error> error = std::nullopt) {
        if (ok && finish_) finish_();
        if (!ok && fail_) fail_(error);
        finish_ = nullptr;
        fail_ = nullptr;
    }
    std::size_t photosAtPublish = 0;

  private:
    Block finish_;
    ErrorBlock fail_;
};

// Sets no more than the thumbnail path, which is what tells a picture from the add tile in these
// tests: "add_photo_bk" stands for the tile, "/tmp/1.jpg" for a photo.
std::shared_ptr<ImageModel> photo(const std::string& path) {
    auto p = std::make_shared<ImageModel>();
    p->imageThumbPath = path;
    return p;
}

// The host screens: the form's view in an area, the form a child, the host's record handed over.
class Host : public ViewController, public publicAddressDelegate {
  public:
    // Returns the form in its own type, so a test can reach the fields of the concrete class. The
    // record has to be set before the cache is fetched, because the fetch writes what it finds
    // into that record: the first test expects the cached phone in its share right after this
    // call.
    template <typename Form>
    std::shared_ptr<Form> embed(std::shared_ptr<Form> form, std::shared_ptr<ItemModel> record) {
        view();
        form->view()->setFrame(Rect{0, 0, 320, 400});
        view()->addSubview(form->view());
        addChildViewController(form);
        form->setCreatingModel(std::move(record));
        form->fetchCachedAddressData();
        return form;
    }
    // Keeps the pointer it is handed, so a test can check that the form reports the very record it
    // was given. The tests compare counts as "at least" or "more than before", which leaves the
    // form free to report more than once for a change.
    void getPublicWishData(const std::shared_ptr<ItemModel>& item) override {
        ++reports;
        last = item;
    }
    int reports = 0;
    std::shared_ptr<ItemModel> last;
};

// Writes to the shared standard defaults and leaves keys it is not given as they are. Call it
// before embed, since embed is where the form reads its cache.
void setDefaults(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [key, value] : values) UserDefaults::standard()->setObject(Value(value), key);
}

class EmbeddedForms : public test::AddressScreensTest {
  protected:
    // The base set-up comes first because navigation and driver, used right after it, belong to
    // the base class. The host is pushed and settled here so that a form embedded later sits in a
    // screen already on show.
    void SetUp() override {
        AddressScreensTest::SetUp();
        host = std::make_shared<Host>();
        navigation->pushViewController(host, false);
        driver->settle();
    }
    // Chooses 浙江 杭州 西湖区 in the picker the form presents.
    void chooseRegion(SenderInfoViewController& form) {
        // Walks the picker by its visible texts, from province to district, and settles after each
        // tap because the next level's entries depend on the one just chosen.
        form.selectingAddressTapped();
        driver->settle();
        for (const char* text : {"浙江", "杭州", "西湖区"}) {
            // A failed ASSERT leaves this helper and not the test that called it, so the caller's
            // later expectations still run and may fail as a consequence; the printed text names
            // the first missing entry.
            ASSERT_TRUE(driver->tap(text).ok()) << text;
            driver->settle();
        }
    }
    std::shared_ptr<Host> host;
};

TEST_F(EmbeddedForms, TheCharityFormKeepsItsOwnCacheAndARegionStartsTheDetailAfresh) {
    // The cached city is 宁波 with id 3302 so that choosing 杭州, 3301, later is a visible change. The
    // last key belongs to the other forms and is a decoy: a form that read it would show 别的表单的城市
    // as its city.
    setDefaults({{"kDonCachedContactPhone", "13800000000"}, {"kDonCachesDetailAddress", "文一路8号"},
                 {"kDonCachedProvinceNameKey", "浙江"}, {"kDonCachedCityNameKey", "宁波"}, {"kDonCachedCityIdKey", "3302"},
                 {"kCachedCityNameKey", "别的表单的城市"}});
    auto share = DonationModel::init();
    auto form = host->embed(DonSenderInfoVC::init(), share);
    driver->settle();
    EXPECT_EQ(share->contactPhone, std::optional<std::string>("13800000000"));
    EXPECT_EQ(share->address()->cityName, "宁波");
    EXPECT_EQ(form->detailAddressTextView->text(), "文一路8号");
    EXPECT_TRUE(form->addressReceiveName->isHidden());
    screenshot("charity-sender-form");

    // The change handler is called by hand after the text is set, so the form has dealt with
    // 文三路90号 as an edit before the region is chosen. The empty detail checked afterwards is then
    // the choice's doing, not an edit that went unnoticed.
    form->detailAddressTextView->setText("文三路90号");
    form->textViewDidChange(*form->detailAddressTextView);
    chooseRegion(*form);
    EXPECT_EQ(share->address()->cityId, "3301");
    // The detail has to go from three places together: the record, the text view and the cache. If
    // one kept the old street, it could be paired with the new region on publishing or at the next
    // opening.
    EXPECT_EQ(share->address()->address, "");
    EXPECT_EQ(form->detailAddressTextView->text(), "");
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kDonCachedCityIdKey"), "3301");
    // Shows that the earlier 文一路8号 is gone, without telling an emptied key from a removed one: the
    // wish form's test below reads "" from this key without having written it.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kDonCachesDetailAddress"), "");
    // The other forms' cache is not this form's.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kCachedCityNameKey"), "别的表单的城市");
}

TEST_F(EmbeddedForms, LocatingTakesTheTablesIdsForTheNames) {
    // The names go in as the geocoder sends them, with 省 and 市 at the end, while the picker's
    // entries are tapped as 浙江 and 杭州; both lead to 33 and 3301. The second case keeps 西湖区, a name
    // the first case resolves, and still expects no district id, because a district counts only
    // under a city that was found.
    struct Case {
        const char* name;
        const char *province, *city, *district;
        const char *provinceId, *cityId, *districtId;
    };
    const Case cases[] = {
        {"known names", "浙江省", "杭州市", "西湖区", "33", "3301", "330106"},
        {"an unknown city", "浙江省", "不存在市", "西湖区", "33", "", ""},
    };
    // Permission and position are in place before a form starts locating, so that locating can go
    // on to the geocoding request the test waits for.
    LocationServices::shared()->setAuthorizationStatus(AuthorizationStatus::AuthorizedWhenInUse);
    LocationServices::shared()->setCurrentCoordinate({30.27, 120.13});
    // The server's count of requests runs on through the loop, so the wait is for 1 in the first
    // case and 2 in the second. A fixed 1 would be met at once in the second case by the earlier
    // request.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        auto share = DonationModel::init();
        auto form = host->embed(DonSenderInfoVC::init(), share);
        // Queued before locating starts, since the request may go out as soon as it does. The
        // street and its number come as separate fields and are joined by the client.
        api.answerOnce(ApiType::ReverseGeocode,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"result", Value::dictionary({{"addressComponent",
                                                           Value::dictionary({{"province", c.province}, {"city", c.city},
                                                                              {"district", c.district}, {"street", "文三路"},
                                                                              {"street_number", "90"}})}})}})));
        form->startingGetLocation();
        waitForRequests(ApiType::ReverseGeocode, ++sent);
        // Waits for the state to leave Locating, however it ended, because the ids and the detail
        // are read straight afterwards. Whether locating worked is left to the expectations below.
        waitUntil([&] { return form->locating != SenderInfoViewController::Locating::Locating; });
        EXPECT_EQ(share->address()->provinceId, c.provinceId) << c.name;
        EXPECT_EQ(share->address()->cityId, c.cityId) << c.name;
        EXPECT_EQ(share->address()->districtId, c.districtId) << c.name;
        // The service sends 文三路 and 90; the closing 号 is added on this side, which gives 文三路90号.
        // The detail is expected even when the city is unknown.
        EXPECT_EQ(share->address()->address, "文三路90号") << c.name;
        // In the second case the cache still holds 3301 from the first, so the empty value
        // expected there shows that an unresolved city overwrites the cached id instead of leaving
        // a stale one.
        EXPECT_EQ(UserDefaults::standard()->stringForKey("kDonCachedCityIdKey"), c.cityId) << c.name;
        // Undoes embed, view first and then the child relation, so that the next case's form is
        // the only one in the host.
        form->view()->removeFromSuperview();
        form->removeFromParentViewController();
    }
}

TEST_F(EmbeddedForms, TheWishFormFillsFromTheBookWhenTheCacheIsPartial) {
    // The cached detail is a shorter text than the book's 文三路90号东部软件园, so the address checks below
    // can tell which source filled the wish: the book's entry replaces the cached text.
    setDefaults({{"kCachesDetailAddress", "文三路90号"}});  // no region: partial
    api.answerOnce(ApiType::AddressList,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"count", "1"},
                        {"uaInfos", Value::array({Value::dictionary(
                                        {{"id", "801"}, {"realName", "小林"}, {"phone", "13800000000"}, {"flag", "1"},
                                         {"detailAddress", Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"},
                                                                              {"cityId", "3301"}, {"cityName", "杭州"},
                                                                              {"districtId", "330106"},
                                                                              {"districtName", "西湖区"},
                                                                              {"address", "文三路90号东部软件园"}})}})})}})));
    auto wish = DonationModel::init();
    auto form = host->embed(publicAddressVC::init(), wish);
    // Set after embed, so reports made while the cache is being read do not reach the host, and
    // the one expected below follows the book's answer. The form is given a bare pointer; the
    // fixture's host keeps the object alive.
    form->setPublicWishDelegate(host.get());
    // With a partial cache the form is not ready when embed returns: it waits for the address
    // book, and the flag turns true once the answer has filled it.
    EXPECT_FALSE(form->loadFinished);
    waitForRequests(ApiType::AddressList, 1);
    EXPECT_EQ(api.requestsOfType(ApiType::AddressList)[0].field("pageSize"), "500");
    EXPECT_TRUE(form->loadFinished);
    EXPECT_EQ(form->addressReceiveName->text(), "小林");
    // The contact goes to the wish's owner and the region to its address, so both parts of the
    // record are checked and not just the text on screen.
    EXPECT_EQ(wish->owner()->userName(), std::optional<std::string>("小林"));
    EXPECT_EQ(wish->owner()->phone, std::optional<std::string>("13800000000"));
    EXPECT_EQ(wish->address()->cityId, "3301");
    EXPECT_EQ(wish->address()->address, "文三路90号东部软件园");
    EXPECT_GE(host->reports, 1);
    screenshot("wish-contact-form");

    // A region choice keeps the typed detail and is reported.
    form->detailAddressTextView->setText("文一路8号");
    // Read after the book has filled the form, so the comparison below counts what the region
    // choice reports and not the earlier filling.
    const int before = host->reports;
    chooseRegion(*form);
    EXPECT_EQ(wish->address()->districtName, "西湖区");
    // The opposite of the charity form, which empties the detail on a region choice. No change
    // handler was called for this text, so the record is checked once the choice is through.
    EXPECT_EQ(wish->address()->address, "文一路8号");
    EXPECT_GT(host->reports, before);
    // Compares pointers, not contents: the host must receive the wish it handed over, since a copy
    // would miss later edits.
    EXPECT_EQ(host->last, wish);
    // The wish form caches nothing of its own.
    EXPECT_EQ(UserDefaults::standard()->stringForKey("kDonCachesDetailAddress"), "");
}

TEST_F(EmbeddedForms, PublishingLeavesTheTileOutAndPutsItBackOnFailure) {
    // Both errors lead to the same title, 发布失败, whether the error stands for a failed request or
    // comes from itemRefusal; the title does not carry the error's own text.
    struct Case {
        const char* name;
        bool ok;
        std::optional<Error> error;
        const char* alert;  // "" none
    };
    const Case cases[] = {
        {"published", true, std::nullopt, "发布成功，我们将尽快审核，请耐心等待"},
        {"failed", false, Error("kovanto", 2, "网络不给力"), "发布失败"},
        {"refused", false, itemRefusal("地址填写不完整"), "发布失败"},
    };
    for (const Case& c : cases) {
        auto share = std::make_shared<PublishingShare>();
        // One photo and the tile make 2. Publishing must see 1, a success leaves 1, and a failure
        // brings the array back to 2 so the member can still add pictures.
        share->itemImagesModelArray = {photo("/tmp/1.jpg"), photo("add_photo_bk")};
        auto form = host->embed(publicAddressVC::init(), share);
        form->addressReceiveName->setText("小林");
        form->contactPhoneTextField->setText("13800000000");
        form->detailAddressTextView->setText("文三路90号");
        // The commit copies the phone from the field to the share and calls publishFinish, which
        // the test's share leaves open. That is why the overlay can be checked here, before end()
        // settles the outcome.
        form->commitBtnDidTapped();
        EXPECT_EQ(share->photosAtPublish, 1u) << c.name;
        EXPECT_EQ(share->contactPhone, std::optional<std::string>("13800000000")) << c.name;
        EXPECT_FALSE(ProgressOverlay::allOverlaysFor(*form->view()).empty()) << c.name;
        share->end(c.ok, c.error);
        driver->settle();
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty()) << c.name;
        EXPECT_EQ(share->itemImagesModelArray.size(), c.ok ? 1u : 2u) << c.name;
        auto alert = driving::topAlert();
        // A missing alert reads as an empty title, so the comparison fails with a readable message
        // instead of dereferencing null.
        EXPECT_EQ(alert ? alert->title() : "", c.alert) << c.name;
        // The alert is closed before the next case, where topAlert could otherwise still find this
        // one and let a missing alert pass.
        if (alert) {
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        }
        form->view()->removeFromSuperview();
        form->removeFromParentViewController();
    }

    // The wish form's checks: a name first.
    auto form = host->embed(publicAddressVC::init(), std::make_shared<PublishingShare>());
    // A lone space counts as no name. Phone and detail are valid, so the message expected below
    // can come from the name check alone.
    form->addressReceiveName->setText(" ");
    form->contactPhoneTextField->setText("13800000000");
    form->detailAddressTextView->setText("文三路90号");
    form->commitBtnDidTapped();
    driver->settle();
    EXPECT_TRUE(driver->showsText("请输入名字"));
}

TEST_F(EmbeddedForms, APublishTheServiceRefusesPutsTheTileBack) {
    // Three ways for the service to fail, namely a refusal in a well-formed answer, a dropped
    // connection and a body that is not the expected format, must end alike for the member. Here
    // the real DonationModel publishes, so the whole path to the server runs.
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool published;
    };
    const Case cases[] = {
        {"flg 0", ScriptedAnswer::envelope(Value::dictionary(), 0, "发布太频繁"), false},
        {"no connection", ScriptedAnswer::drop(), false},
        {"unparsable", ScriptedAnswer::html(), false},
        {"published", ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}, {"id", "2100"}})), true},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        // A share made for a request, handed over by courier from 杭州.
        auto share = DonationModel::init();
        share->title = "九成新儿童自行车";
        share->itemCreateType = 9;
        // The tile is the only picture, so the array is empty while publishing. A success leaves
        // it at 0 and a failure brings it back to 1.
        share->itemImagesModelArray = {photo("add_photo_bk")};
        auto form = host->embed(DonSenderInfoVC::init(), share);
        // Assigned after embed, because embed fills the address from the cache, which from the
        // second case on holds what the previous commit stored.
        share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(
            Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"}, {"cityName", "杭州"}}));
        form->contactPhoneTextField->setText("13800000000");
        form->detailAddressTextView->setText("文三路90号");
        api.answerOnce(ApiType::PublishShareForRequest, c.answer);
        form->commitBtnDidTapped();
        waitForRequests(ApiType::PublishShareForRequest, ++sent);
        waitUntil([] { return driving::topAlert() != nullptr; });
        auto alert = driving::topAlert();
        // Fatal, unlike most checks here, because the next line dereferences the alert.
        ASSERT_NE(alert, nullptr) << c.name;
        EXPECT_EQ(alert->title(), c.published ? "发布成功，我们将尽快审核，请耐心等待" : "发布失败") << c.name;
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*form->view()).empty()) << c.name;
        EXPECT_EQ(share->itemImagesModelArray.size(), c.published ? 0u : 1u) << c.name;
        EXPECT_EQ(api.requestsOfType(ApiType::PublishShareForRequest).back().field("cityId"), "3301") << c.name;
        // Expected for the failures too. The first case is a refusal, so the detail is cached
        // without waiting for a successful publish and the member need not type it again.
        EXPECT_EQ(UserDefaults::standard()->stringForKey("kDonCachesDetailAddress"), "文三路90号") << c.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok()) << c.name;
        driver->settle();
        EXPECT_EQ(driving::topAlert(), nullptr) << c.name << ": one alert";
        // Ends the loop without detaching the form, so the published case has to stay last; a case
        // added after it would not run.
        if (c.published) break;
        form->view()->removeFromSuperview();
        form->removeFromParentViewController();
    }
}

}  // namespace
}  // namespace kv
