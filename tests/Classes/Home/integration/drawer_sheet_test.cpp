// The drawer (cached list, fixed rows, a pick stored and announced, the
// highlight by name), the publish sheet (its entries, the shared section
// codes and the form's channel all from the loaded header; nothing without
// one), and the chooser (the description re-measured per channel).
#include <string>
#include <vector>

#include "Home/LeftSideViewController.h"
#include "Home/SystemSectionCodeModel.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareViewController.h"
#include "foundation/NotificationCenter.h"
#include "home_support.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

class DrawerAndSheet : public HomeLoopbackTest {};

TEST_F(DrawerAndSheet, TheDrawerShowsTheCacheThenTheAnswerAndStoresAPick) {
    auto answer = std::make_shared<kv::test::AnswerGate>();
    server->answerOnce(ApiType::ChannelList, ScriptedAnswer::envelope(channelList(
                                                 {channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")}))
                                                 .heldBy(answer));
    auto drawer = LeftSideViewController::init();
    drawer->view();
    EXPECT_EQ(drawer->numberOfRows(*drawer->tableView(), 0), 2) << "no cache: the two fixed rows";
    answer->open();
    ASSERT_TRUE(waitFor([&] { return drawer->channels().size() == 2; }));
    EXPECT_EQ(drawer->numberOfRows(*drawer->tableView(), 0), 4);
    auto last = drawer->cellForRow(*drawer->tableView(), IndexPath{0, 3});
    std::vector<std::string> heard;
    ObserverSet observers;
    for (const char* name : {"hideDrawViewandRefrash", "showLoveViewController", "showAboutViewController"}) {
        observers.observe(name, [&heard, name](const Notification&) { heard.push_back(name); });
    }
    drawer->didSelectRow(*drawer->tableView(), IndexPath{0, 1});
    drawer->didSelectRow(*drawer->tableView(), IndexPath{0, 2});
    drawer->didSelectRow(*drawer->tableView(), IndexPath{0, 3});
    EXPECT_EQ(heard, (std::vector<std::string>{"hideDrawViewandRefrash", "showLoveViewController", "showAboutViewController"}));
    ASSERT_TRUE(ChannelChoice::stored());
    EXPECT_EQ(ChannelChoice::stored()->channelId, "12");
    EXPECT_EQ(CUserInfoDTO::instance()->getChooseName().stringValue(), "图书");
    // The picked row is highlighted by its name.
    auto picked = drawer->cellForRow(*drawer->tableView(), IndexPath{0, 1});
    bool highlighted = false;
    for (const auto& v : picked->contentView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(v)) highlighted = label->textColor() == Color::white();
    }
    EXPECT_TRUE(highlighted);
}

TEST_F(DrawerAndSheet, ThePublishSheetTakesEverythingFromTheLoadedHeaderAndNothingWithoutOne) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    ASSERT_FALSE(page->header());
    const std::size_t depth = AppDelegate::shared()->navigationController()->viewControllers().size();
    page->publishActionSheet();
    page->searchBarAction();
    page->masterBtnPressed();
    page->masterBtnAction();
    RunLoop::main().advance(1);
    EXPECT_FALSE(page->publishSheet) << "no header, no sheet";
    EXPECT_EQ(AppDelegate::shared()->navigationController()->viewControllers().size(), depth);

    // The header loads; meanwhile the stored choice already names another channel.
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
    page->refrashWishList();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, 2));
    ASSERT_TRUE(page->header());
    storeChoice("BOOK", "12", "图书");
    page->publishActionSheet();
    ASSERT_TRUE(page->publishSheet);
    EXPECT_EQ(page->_publishActionSheetDic.size(), 3u) << "every type but the whole channel";
    auto codes = SystemSectionCodeModel::shareSystemSectionCodeModel();
    EXPECT_EQ(codes->currentchannel(), "GOODS");
    EXPECT_EQ(codes->channelId(), "11");
    struct Case {
        long button;
        const char* opens;
        long publicType;
        const char* code;
    };
    const Case cases[] = {{0, "publishShareViewController", 1, "OLDTHING"},
                          {1, "publishShareViewController", 3, "AUCTION"},
                          {2, "publishHistoryView", 0, "STORY"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        page->actionSheetClickedButtonAtIndex(*page->publishSheet, c.button);
        RunLoop::main().advance(1);
        auto top = AppDelegate::shared()->navigationController()->viewControllers().back();
        ASSERT_EQ(top->className(), c.opens);
        if (auto form = std::dynamic_pointer_cast<publishShareViewController>(top)) {
            EXPECT_EQ(form->channelIdPublish, "11") << "the loaded channel, not the newer choice";
            EXPECT_EQ(form->publicType, c.publicType);
            EXPECT_EQ(form->setionCodePublish, c.code);
        }
        if (auto form = std::dynamic_pointer_cast<publishHistoryView>(top)) {
            EXPECT_EQ(form->channelIdPublish, "11");
        }
        AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
    // The cancel button opens nothing.
    page->actionSheetClickedButtonAtIndex(*page->publishSheet, page->publishSheet->cancelButtonIndex());
    RunLoop::main().advance(1);
    EXPECT_EQ(AppDelegate::shared()->navigationController()->viewControllers().size(), depth);
}

TEST_F(DrawerAndSheet, TheChoosersDescriptionTakesTheHeightItsChannelNeeds) {
    auto screen = SharePlateViewController::init();
    screen->view();
    auto plate = [](const std::string& name, const std::string& detail) {
        auto record = std::make_shared<HomePlateModel>();
        record->name = name;
        record->detailInfo = detail;
        record->code = name;
        record->channelId = name;
        return record;
    };
    screen->_dataArray = {plate("短", "一行"), plate("长", std::string(400, 'x') + " 很长很长的介绍文字，需要好几行才能放下。")};
    screen->showChooseView();
    const double first = screen->_introduceLabel->frame().size.height;
    screen->choosePlateAction(1001);
    EXPECT_GT(screen->_introduceLabel->frame().size.height, first);
    EXPECT_EQ(screen->_chooseTitle->text(), "长");
    EXPECT_EQ(screen->_choosePage, 1);
    EXPECT_EQ(screen->heightForRow(*screen->_plateTable, IndexPath{0, 0}), 70) << "two channels: one row of 70";
    screen->choosePlateAction(1005);  // beyond the list: ignored
    EXPECT_EQ(screen->_chooseNum, 1);
    screen->sureBtnAction();
    EXPECT_FALSE(screen->_window) << "the chooser's window is let go";
    ASSERT_TRUE(ChannelChoice::stored());
    EXPECT_EQ(ChannelChoice::stored()->channelCode, "长");
}

}  // namespace
}  // namespace kv::test
