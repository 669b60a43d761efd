// The page after a publication: the confirmation or the forward box the
// service sent, the channel's trial shares only where the channel asks for
// them and never after a story, the reward context of a later share, and
// only the platforms whose apps are installed; a wish published after a
// share shows its own confirmation, never the share's forward box.
#include "Foundation/USerDefalut.h"
#include "Home/SystemSectionCodeModel.h"
#include "Items/DonationModel.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/publicAddressVC.h"
#include "ui/ImageView.h"
#include "Wishes/publishWishAddressVC.h"
#include "Wishes/publishWishVC.h"
#include "../../Addresses/integration/remembered_contact.h"
#include "publishing_fixture.h"
#include "ui/TextDriving.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Opens the page shown after a publication under different stored settings and checks which of its
// parts appear. The page takes its input from two sides: the fields set on it before the push, and
// state shared by the whole process, namely the forward box in the defaults, the current channel
// and the installed apps. A test therefore sets that state first and pushes the page afterwards.
// The last test reaches the page by publishing a wish through its own screens, with a share's
// forward box still stored.
class SuccessPageTest : public test::PublishingScreens {
  protected:
    // The channel, the forward box and the app switches outlive a test, so they are put back here,
    // before the base class clears up. All three apps are left as installed.
    void TearDown() override {
        auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
        codes->setChannelDictionary(Value());
        codes->setCurrentchannel("");
        UserDefaults::standard()->removeObjectForKey("forwardInfo");
        WeChatKit::shared()->setWXAppInstalled(true);
        QQKit::shared()->setQQInstalled(true);
        WeiboKit::shared()->setWeiboAppInstalled(true);
        PublishingScreens::TearDown();
    }
    // Everything is set before the push, because whether a story was published and which id it got
    // decide what the page asks for and stores when it opens.
    std::shared_ptr<shareSuccessDonationVC> page(bool story, const std::string& id = "2100") {
        auto screen = shareSuccessDonationVC::init();
        screen->publicStroy = story;
        screen->donationModel = DonationModel::init();
        screen->beansTypeId = id;
        screen->titleStr = shareSuccessDonationVC::kShareText;
        return push(screen);
    }
};

TEST_F(SuccessPageTest, TheForwardBoxShowsOnlyWhatTheServiceSent) {
    struct Case {
        const char* what;
        Value forward;
        bool box;
    };
    // A box needs a dictionary with a picture: the second row lacks only img and already falls
    // back to the page's own text. The third row stores plain text under the same key, which must
    // not be taken for a box.
    const std::vector<Case> cases{
        {"a whole box", Value::dictionary({{"title", "转发赚豆"}, {"content", "转发得5豆"}, {"img", "http://x/y.png"}}), true},
        {"no picture", Value::dictionary({{"title", "转发赚豆"}, {"content", "转发得5豆"}}), false},
        {"a text, not a box", Value("分享成功"), false},
        {"nothing", Value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The key is removed rather than set to a null value, which also clears what the row
        // before stored.
        if (c.forward.isNull()) {
            UserDefaults::standard()->removeObjectForKey("forwardInfo");
        } else {
            UserDefaults::standard()->setObject(c.forward, "forwardInfo");
        }
        auto screen = page(false);
        EXPECT_EQ(!screen->returnImageView->isHidden(), c.box);
        EXPECT_EQ(driver->showsText("转发得5豆"), c.box);
        // Without a box the page confirms with its own text.
        EXPECT_EQ(driver->showsText(shareSuccessDonationVC::kShareText), !c.box);
        popAll();
    }
}

TEST_F(SuccessPageTest, TrialSharesOnlyForAFlaggedChannelAndNeverAfterAStory) {
    struct Case {
        const char* what;
        const char* flag;
        bool story;
        bool trial;
    };
    // The first two rows differ only in the story flag, so the second shows that a story wins over
    // a flagged channel.
    const std::vector<Case> cases{
        {"a flagged channel", "1", false, true},
        {"a flagged channel after a story", "1", true, false},
        {"an unflagged channel", "0", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
        // The flag is stored under the channel's code, and the next line makes that same code the
        // current one. The two have to match for the flag to apply.
        codes->setChannelDictionary(Value::dictionary({{"GOODSPLATE", c.flag}}));
        codes->setCurrentchannel("GOODSPLATE");
        codes->setChannelId("11");
        // Starts each row from zero, so that the counts of 1 and 0 below belong to this row alone.
        api.clearRecords();
        auto screen = page(c.story);
        // Only the flagged row has a request to wait for. In the others waiting for one would just
        // use up the 30 seconds, so they go straight to letting open requests finish.
        if (c.trial) {
            RunLoop::main().runUntil([&] { return !api.requestsOfType(ApiType::ChannelShares).empty(); }, 30);
        }
        EXPECT_TRUE(kv::test::waitForAnswers(api));
        EXPECT_EQ(screen->publicScrollView->viewWithTag(shareSuccessDonationVC::kTrialPanelTag) != nullptr, c.trial);
        const auto requests = api.requestsOfType(ApiType::ChannelShares);
        ASSERT_EQ(requests.size(), c.trial ? 1u : 0u);
        if (c.trial) {
            // The trial shares are asked for under their own section code, not under the current
            // channel's GOODSPLATE.
            EXPECT_EQ(requests[0].field("sectionCode"), "TRIALPROD");
        }
        popAll();
    }
}

TEST_F(SuccessPageTest, ALaterShareEarnsForThisItemAndOnlyInstalledAppsAreOffered) {
    WeChatKit::shared()->setWXAppInstalled(true);
    QQKit::shared()->setQQInstalled(false);
    WeiboKit::shared()->setWeiboAppInstalled(false);
    auto screen = page(false, "2300");
    // Opening the page is enough to store the reward context: the kind REQ and the id the page was
    // given, 2300, ready for a share made later.
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType().stringValue(), "REQ");
    EXPECT_EQ(USerDefalut::shareInstance()->beansTypeId().stringValue(), "2300");
    // Both of these icons depend on the one WeChat switch, while QQ and Weibo have an icon each.
    EXPECT_FALSE(screen->WXIconView->isHidden());
    EXPECT_FALSE(screen->WXIconFView->isHidden());
    EXPECT_TRUE(screen->QQIconView->isHidden());
    EXPECT_TRUE(screen->WBIconView->isHidden());
    popAll();
    // The other two apps are still switched off from above, so this removes the last one. A new
    // page is opened because the first was built while WeChat was installed.
    WeChatKit::shared()->setWXAppInstalled(false);
    auto none = page(false);
    EXPECT_TRUE(none->shareToThirdView->isHidden()) << "no app: no share area";
}

TEST_F(SuccessPageTest, AWishAfterAShareShowsItsOwnConfirmationNotTheSharesForwardBox) {
    // What the last share's publish left: its forward box.
    UserDefaults::standard()->setObject(
        Value::dictionary({{"title", "转发赚豆"}, {"content", "转发这条分享，赚分享豆"}, {"img", api.baseUrl() + "bike.png"}}),
        "forwardInfo");
    // The wish's answer brings no forward box of its own, so a box on the final page could only be
    // the stored one.
    api.answer(ApiType::PublishWish, ScriptedAnswer::envelope(Value::dictionary({{"id", "5100"}, {"state", "0"}})));
    // The contact the member gave last time, as the contact form keeps it.
    test::rememberContact();
    auto wish = push(publishWishVC::init());
    ASSERT_TRUE(driving::typeInto(*driver, *wish->publishWishTextView, "想要一个书架").ok());
    // Ends the typing so that the keyboard is out of the way when the next button is tapped.
    wish->view()->endEditing(true);
    driver->settle();
    ASSERT_TRUE(driver->tap(*wish->nextButton()).ok());
    std::shared_ptr<publishWishAddressVC> step;
    // The condition also keeps the page it finds: step is assigned on each try and stays null
    // while another page is on top, which the ASSERT then reports.
    waitUntil([&] { return (step = std::dynamic_pointer_cast<publishWishAddressVC>(navigation->topViewController())) != nullptr; });
    ASSERT_TRUE(step);
    // The contact form may not exist yet when the page appears, so that is tested first.
    // Confirming waits until the remembered contact has been loaded.
    waitUntil([&] { return step->contactForm && step->contactForm->loadFinished; });
    ASSERT_TRUE(driver->tap("确定").ok());
    std::shared_ptr<shareSuccessDonationVC> page;
    waitUntil([&] { return (page = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController())) != nullptr; });
    ASSERT_TRUE(page) << "wishes sent: " << api.requestsOfType(ApiType::PublishWish).size() << "; on screen: "
                      << join(driver->readTexts(), " | ");
    // One more second gives a forward box that turns up late the time to show itself before the
    // test concludes that there is none.
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_TRUE(driver->showsText(publishWishAddressVC::kSuccessText));
    EXPECT_FALSE(driver->showsText("转发这条分享，赚分享豆"));
    EXPECT_TRUE(page->returnImageView->isHidden());
}

}  // namespace
}  // namespace kv
