// The tag home container: the region lookup (a picked name gives its region
// code for the shares home's "cityId", and a name with quotes in it is a
// value, never SQL), the category button, the region picker's two answers,
// and its child screens.
#include <gtest/gtest.h>

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDatabaseManager.h"
#include "../Comments/comments_support.h"
#include "Home/HomeViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"

namespace kv::test {
namespace {

// Walks each name through the bare lookup first and then through the container, which must hand
// the same code to the session and to the all-shares list.
TEST(HomeContainer, ARegionNameGivesItsCodeAndQuotesStayInTheValue) {
    auto factory = CFactoryClass::init();
    auto db = ShareDatabaseManager::sharedDBManager();
    ASSERT_TRUE(db->insert("TM_ADDRESS", Value::dictionary({{"ADDR_CODE", "990100"}, {"ADDR_NAME", "测试市"}})));
    struct Case {
        const char* name;
        const char* code;
    };
    // An unknown name gives an empty code, not an error. Pasted into the query text, the third
    // name would match every row and the fourth would drop the table; bound as values they are
    // just names that no region has.
    const Case cases[] = {{"测试市", "990100"}, {"火星", ""}, {"x' or '1'='1", ""}, {"测试市'; drop table TM_ADDRESS; --", ""}};
    auto container = HomeViewController::sharedHomePageViewController();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HomeViewController::regionCodeOf(c.name), c.code);
        // The container is shared by all the cases, so each one must overwrite the code before it:
        // 火星 has to replace 990100 with an empty text, or the list would go on filtering by the
        // earlier region.
        container->DonationCityName(c.name);
        EXPECT_EQ(CUserInfoDTO::instance()->getCityName().stringValue(), c.code);
        EXPECT_EQ(container->allDonationsVC()->cityID, c.code) << "the same code in the all-shares list";
    }
    container->classFicationsearch("家居");
    EXPECT_EQ(container->allDonationsVC()->keyword, "家居");
    EXPECT_EQ(container->currentChildViewController, container->allDonationsVC());
    // 全部 stands for no filter: it clears the keyword in both the container and the list and is not
    // searched for as a word.
    container->classFicationsearch("全部");
    EXPECT_FALSE(container->allDonationsVC()->keyword);
    EXPECT_FALSE(container->keyword);
    // Looked up again after the hostile names, since a dropped table would give an empty code
    // here.
    EXPECT_EQ(HomeViewController::regionCodeOf("测试市"), "990100") << "the table is still there";
    EXPECT_EQ(HomeViewController::sharedHomePageViewController(), container);
    EXPECT_EQ(container->homeDonations(), container->homeDonations()) << "one shares home";
}

// Puts a fresh container on screen for each test, unlike the shared one above, so a picked area or
// category does not carry over. The base set-up comes first because it provides the driver and the
// stack used here.
class HomeContainerScreen : public comments_test::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        factory = CFactoryClass::init();
        ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
            "TM_ADDRESS", Value::dictionary({{"ADDR_CODE", "990200"}, {"ADDR_NAME", "样例市"}})));
        container = std::make_shared<HomeViewController>();
        push(container);
        container->searchEareTitleView();
        driver->settle();
    }
    std::shared_ptr<CFactoryClass> factory;
    std::shared_ptr<HomeViewController> container;
};

TEST_F(HomeContainerScreen, TheCategoryButtonFitsTheName) {
    struct Case {
        const char* name;
        const char* title;
        double width;
        double fontSize;
    };
    // 全部 is shown under the general caption 分类. Names of two characters get 55 points at font size
    // 19; the four of 电子产品 get a wider button, 80, and a smaller font, 17.
    const Case cases[] = {{"全部", "分类", 55, 19}, {"家居", "家居", 55, 19}, {"电子产品", "电子产品", 80, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container->classFicationsearch(c.name);
        driver->settle();
        auto button = container->rightBarButton();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->titleForState(ControlState::Normal), c.title);
        EXPECT_DOUBLE_EQ(button->frame().size.width, c.width);
        EXPECT_DOUBLE_EQ(button->titleLabel()->font().pointSize(), c.fontSize);
        EXPECT_FALSE(button->isHidden());
        EXPECT_EQ(container->navigationItem()->rightBarButtonItem(), container->rightBarButtonItem());
        EXPECT_EQ(container->currentChildViewController, container->allDonationsVC());
    }
    screenshot("home-container-category");
}

TEST_F(HomeContainerScreen, ThePickerOpensOnTheAreaAndItsTwoAnswersFilterDifferently) {
    // A known city is stored first, so that the checks below can tell an answer that leaves the
    // session alone from one that writes to it.
    CUserInfoDTO::instance()->setCityName(Value("110100"));
    ASSERT_TRUE(driver->showsText("所有分享"));
    ASSERT_TRUE(driver->tap(*container->areaButton).ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("选择城市")) << "the picker is drawn";
    // The picker is presented inside a navigation stack of its own and is that stack's first
    // screen, so it has to be unwrapped before its fields can be read.
    auto stack = std::dynamic_pointer_cast<NavigationController>(container->presentedViewController());
    ASSERT_TRUE(stack);
    auto picker = std::dynamic_pointer_cast<DonationAddressViewController>(stack->viewControllers().front());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->selectedTagText(), "区域不限");
    EXPECT_EQ(picker->superVC.lock().get(), container.get());
    // A direct choice: the list only.
    picker->finishBlock("样例市");
    EXPECT_EQ(container->areaLabel->text(), "样例市");
    EXPECT_EQ(container->allDonationsVC()->cityID, "990200");
    // Still the city stored at the start: the direct choice moved only the label and the list's
    // filter to 样例市, code 990200.
    EXPECT_EQ(CUserInfoDTO::instance()->getCityName().stringValue(), "110100");
    // A city from the city list: the list and the session's city.
    auto hearer = std::dynamic_pointer_cast<DonationCityDelegate>(picker->superVC.lock());
    ASSERT_TRUE(hearer);
    // The picker reaches the container through its delegate interface. 火星 has no region, so both
    // codes become empty while the label still shows the picked name.
    hearer->DonationCityName("火星");
    EXPECT_EQ(container->areaLabel->text(), "火星");
    EXPECT_EQ(container->allDonationsVC()->cityID, "");
    EXPECT_EQ(CUserInfoDTO::instance()->getCityName().stringValue(), "");
}

TEST_F(HomeContainerScreen, ChildScreensAreMadeOnceAndJoinOnce) {
    EXPECT_EQ(container->allRequestsVC(), container->allRequestsVC());
    EXPECT_EQ(container->allActivitiesVC(), container->allActivitiesVC());
    // Called twice on purpose: a second call that added the children again would make the counts
    // below 2.
    container->configManagedViewControllers();
    container->configManagedViewControllers();
    const auto children = container->childViewControllers();
    for (const std::shared_ptr<ViewController>& child :
         std::initializer_list<std::shared_ptr<ViewController>>{container->allRequestsVC(), container->allSuccessfulDonationsVC(),
                                                                 container->allbananVC(), container->allexhibitionDonationsVC()}) {
        EXPECT_EQ(std::count(children.begin(), children.end(), child), 1) << child->className();
        // Being a child does not put a screen's view into the hierarchy; these have no parent view
        // until they are chosen.
        EXPECT_FALSE(child->view()->superview()) << "added, not shown";
    }
    int posts = 0;
    observers.observe(HomeViewController::kPosterNotification, [&](const Notification&) { ++posts; });
    // The observer is registered before the post, and the count is read straight after it, so the
    // notification must be delivered within the call.
    container->postMessage();
    EXPECT_EQ(posts, 1);
}

}  // namespace
}  // namespace kv::test
