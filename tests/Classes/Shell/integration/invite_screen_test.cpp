// The invitation screen against the loopback service: the explanation table,
// the short link from the link-shortening service (its wrapped answer, and the
// long link whenever that fails), and the four channels as a finger uses them.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../../../support/TestEnvironment.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WebSiteAddress.h"
#include "Friends/InviteFriendsViewController.h"
#include "Items/ItemModel.h"
#include "Shell/QRCodeGenerator.h"
#include "Shell/invitationFriendsVC.h"
#include "device/DeviceInfo.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/FileManager.h"
#include "ui/ActionSheet.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// Ends in a slash; kLongLink is this address with the invitation's path and query behind it, so
// the two change together.
constexpr const char kSite[] = "http://site.test/";
// Carries a query of its own on purpose: the link is sent as the value of url_long, and its
// "?sign=1" must stay inside that value.
constexpr const char kLongLink[] = "http://site.test/invite?sign=1";
constexpr const char kShortLink[] = "http://t.cn/RzK2aQb";
// Used both to script the service's answer and to pick its requests out of the record in
// serviceRequests().
constexpr const char kServicePath[] = "/short_url/shorten.json";
constexpr const char kCode[] = "K8Q2";

// The body goes out exactly as given, so a case can send a wrong shape or a text that breaks off
// halfway.
ScriptedAnswer jsonp(std::string body) {
    ScriptedAnswer answer;
    answer.contentType = "application/javascript; charset=utf-8";
    answer.body = std::move(body);
    return answer;
}

// The wrapping function's name is the one the request is checked to send as "callback". Inside it
// is a list whose first entry holds the short link; the cases below that expect the long link vary
// this shape or the way it is delivered.
ScriptedAnswer goodJsonp() {
    return jsonp(std::string("oojhnmfxyvddt806([{\"url_short\":\"") + kShortLink +
                 "\",\"url_long\":\"http://site.test/invite?sign=1\",\"type\":0}])");
}

// The "res" of the invitation arguments; a nil value leaves its field out.
Value inviteAnswer(const Value& content, const Value& bean) {
    // The code is in the answer even when content and bean are left out, so a case without them
    // tests missing fields and not a missing inviteInfo.
    Value info = Value::dictionary({{"inviteCode", kCode}});
    if (!content.isNil()) info.set("content", content);
    if (!bean.isNil()) info.set("bean", bean);
    return Value::dictionary({{"inviteInfo", info}});
}

// What a WeChat send carried as its text.
std::string sentText(const WeChatSendRequest& request) {
    // A send may go out as plain text or as a message with a title and a description. The tests
    // compare the words through here and so don't depend on which form was used.
    return request.bText ? request.text : request.message.description;
}

// Sets up a logged-in user and good answers to both requests. A test replaces an answer first,
// then calls open(), then waitForLink() if it needs the link to have ended, and then choose().
// Replacing an answer after open() would be too late, as the screen asks on opening.
class InviteScreenTest : public test::ApiClientFixture {
  protected:
    // Both addresses are set before a screen exists. The link service is pointed at the same
    // loopback server as the API, so one record holds both kinds of request.
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        setWebSiteBaseAddress(kSite);
        invitationFriendsVC::setShortLinkServiceAddress(server->baseUrl());
        // The instance is shared by the whole process and may be there from an earlier test, so it
        // is made only when missing.
        if (!CUserInfoDTO::instance()) CUserInfoDTO::init();
        // InviteExplanationTest expects this user id in the explanation request.
        logIn("10086", "T-10086");
        // The literals hold a backslash followed by an n, two characters and not a line break. The
        // screen has to split the text there: these three steps become three rows.
        server->answer(ApiType::SystemArguments,
                       ScriptedAnswer::envelope(inviteAnswer(
                           "第一步：点击邀请好友\\n第二步：选择渠道\\n第三步：好友注册时输入邀请码", "20")));
        server->answerPath(kServicePath, goodJsonp());
    }
    // A test that builds the screen without open() has no window, hence the check. The root is
    // cleared before the window and the controllers are let go, and the base fixture comes last.
    void TearDown() override {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        screen.reset();
        navigation.reset();
        ApiClientFixture::TearDown();
    }

    // The screen pushed onto a navigation stack in a window; the explanation has arrived.
    void open() {
        screen = invitationFriendsVC::init();
        // A plain controller lies at the bottom of the stack, so that the invitation can be popped
        // again.
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window = std::make_shared<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        navigation->pushViewController(screen, false);
        // Both conditions are needed: before the request is made there may be no overlay yet, so
        // its absence alone could end the wait too early. A failed answer ends the wait as well.
        // The short link may still be on its way when this returns.
        ASSERT_TRUE(waitFor([&] {
            driver->settle();
            return !server->requestsOfType(ApiType::SystemArguments).empty() &&
                   !ProgressOverlay::overlayFor(*screen->view());
        })) << "the explanation never arrived";
    }
    // isFnish says that the link request has ended, not that it succeeded; cases that fall back to
    // the long link pass through here as well.
    void waitForLink() {
        ASSERT_TRUE(waitFor([&] {
            driver->settle();
            return screen->isFnish;
        })) << "the short link never ended";
    }
    // Chooses the channel through the invite button and the sheet it shows.
    void choose(const std::string& caption) {
        // The first tap brings up the sheet, and the caption can be found only once that has
        // settled.
        ASSERT_TRUE(driver->tap(*screen->inviteButton).ok());
        driver->settle();
        ASSERT_TRUE(driver->tap(caption).ok()) << caption;
        driver->settle();
    }
    // Waits for at least `count` sends, so a caller that means exactly one checks the size itself
    // afterwards.
    void waitForWeChat(std::size_t count) {
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return WeChatKit::shared()->sendRequests().size() >= count;
        })) << "no WeChat share";
    }
    // The server also records the API's requests; the path separates the two.
    std::vector<test::RecordedRequest> serviceRequests() const {
        std::vector<test::RecordedRequest> found;
        for (const auto& request : server->requests())
            if (request.path == kServicePath) found.push_back(request);
        return found;
    }
    bool overlayShown() const { return ProgressOverlay::overlayFor(*screen->view()) != nullptr; }
    // Finds a label by its exact frame among the direct subviews of the cell. A missing cell or
    // label gives a marker text, because "" is a real expectation: the reward is empty when there
    // is no bean.
    std::string label(const IndexPath& indexPath, const Rect& frame) const {
        auto cell = screen->invitationFriendTableView->cellForRow(indexPath);
        if (!cell) return "<no cell>";
        for (const auto& view : cell->contentView()->subviews()) {
            auto text = std::dynamic_pointer_cast<Label>(view);
            if (text && text->frame() == frame) return text->text();
        }
        return "<no label>";
    }

    std::shared_ptr<invitationFriendsVC> screen;
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

// --- The short link ------------------------------------------------------------------------

struct LinkCase {
    // Also becomes the suffix of the test's name, so it has to be unique within the suite and made
    // of letters, digits and underscores.
    const char* name;
    ScriptedAnswer answer;
    // The link the screen must end up with, and the one the share must carry.
    std::string expected;
};
// Names the case in test listings instead of its bytes.
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class InviteShortLinkTest : public InviteScreenTest, public ::testing::WithParamInterface<LinkCase> {};

// Checks the link in three places: what the screen holds, what was asked of the service, and what
// the WeChat share says.
TEST_P(InviteShortLinkTest, TheInvitationCarriesTheShortLinkOrTheLongOne) {
    // Replaces the good answer from SetUp, before open() starts the request.
    server->answerPath(kServicePath, GetParam().answer);
    open();
    waitForLink();
    EXPECT_EQ(screen->shorUrl, GetParam().expected);

    // One request with the three parameters, each encoded, the long link's own query inside its value.
    std::vector<test::RecordedRequest> requests = serviceRequests();
    // Also holds for the failing cases: after a 500 or a dropped connection the screen takes the
    // long link and doesn't ask again.
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].field("source"), std::string(invitationFriendsVC::kShortLinkSourceKey));
    EXPECT_EQ(requests[0].field("url_long"), std::string(kLongLink));
    EXPECT_EQ(requests[0].field("callback"), std::string("oojhnmfxyvddt806"));
    EXPECT_EQ(requests[0].query.rfind("source=", 0), 0U) << requests[0].query;
    EXPECT_FALSE(requests[0].field("sign")) << "the long link's query leaked into the request's";

    // The moments share carries the code and the link.
    choose("朋友圈");
    // The wait accepts more than one send; the next line makes it exactly one before the first is
    // read.
    waitForWeChat(1);
    ASSERT_EQ(WeChatKit::shared()->sendRequests().size(), 1U);
    const WeChatSendRequest& sent = WeChatKit::shared()->sendRequests()[0];
    EXPECT_EQ(sent.scene, WeChatScene::Timeline);
    EXPECT_EQ(sentText(sent), "下载安装Kovanto " + GetParam().expected);
    // A plain text send has no message, and so no title to compare.
    if (!sent.bText) {
        EXPECT_EQ(sent.message.title,
                  "闲置分享手留余香，公益又环保，输入邀请码K8Q2还可以赚分享豆兑换iPad mini哦");
    }
}

// The first case gives the short link and all the others the long one. They cover an object where
// a list belongs, a list without entries, a body that breaks off, error statuses, a dropped
// connection and a page of HTML.
INSTANTIATE_TEST_SUITE_P(
    Answers, InviteShortLinkTest,
    ::testing::Values(LinkCase{"jsonp", goodJsonp(), kShortLink},
                      LinkCase{"malformed", jsonp("oojhnmfxyvddt806({\"error\":\"invalid url\"})"),
                               kLongLink},
                      LinkCase{"empty_list", jsonp("oojhnmfxyvddt806([])"), kLongLink},
                      LinkCase{"cut_short", jsonp("oojhnmfxyvddt806([{\"url_short\":\"http://t."), kLongLink},
                      LinkCase{"not_found", ScriptedAnswer::statusCode(404, "Not Found"), kLongLink},
                      // A failed status is a failure even when its body looks like an answer.
                      LinkCase{"server_error_with_list",
                               [] {
                                   // The body is the one that yields the short link in "jsonp".
                                   // Only the status differs, so the status has to be looked at
                                   // before the body.
                                   ScriptedAnswer a = goodJsonp();
                                   a.status = 500;
                                   return a;
                               }(),
                               kLongLink},
                      LinkCase{"dropped_connection", ScriptedAnswer::drop(), kLongLink},
                      LinkCase{"html_page", ScriptedAnswer::html(), kLongLink}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// The invitation's preview picture follows the same rule as a QQ share's:
// the root of the API host, whatever path the API base address has.
TEST_F(InviteScreenTest, ThePreviewPictureIsAtTheRootOfTheApiHost) {
    const std::string root = server->baseUrl();  // "http://127.0.0.1:port/"
    // With the base at root + "service/v2/", the picture must still be at root +
    // "images/default.png"; simply appending to the base would give root +
    // "service/v2/images/default.png".
    NetController::setApiBaseAddress(root + "service/v2/");
    screen = invitationFriendsVC::init();
    // Asking for the view loads it, and the model is expected to be there afterwards; no window or
    // navigation stack is needed.
    screen->view();
    ASSERT_TRUE(screen->model);
    EXPECT_EQ(screen->model->firstImageUrl, root + "images/default.png");
    EXPECT_EQ(screen->model->firstImageUrl, defaultSharePreviewAddress());
    // The base address is static, so it is put back before the rest of the fixture is taken down.
    NetController::setApiBaseAddress(root);
}

TEST_F(InviteScreenTest, AChannelChosenBeforeTheLinkEndedWaitsForIt) {
    // The gate holds the service's answer back until open() is called on it, so the order of tap
    // and answer is fixed and not a matter of timing.
    auto link = std::make_shared<kv::test::AnswerGate>();
    server->answerPath(kServicePath, goodJsonp().heldBy(link));
    open();
    // Makes sure that the link is still pending; otherwise the choice below would go straight out
    // and the wait would not be tested.
    ASSERT_FALSE(screen->isFnish);
    choose("微信好友");
    // The choice is kept and not acted on: the overlay stands, and nothing has been sent to
    // WeChat.
    EXPECT_TRUE(overlayShown());
    EXPECT_TRUE(WeChatKit::shared()->sendRequests().empty());
    link->open();

    waitForLink();
    waitForWeChat(1);
    driver->settle();
    EXPECT_FALSE(overlayShown());
    // The kept choice goes out once, to the channel that was tapped, and with the short link that
    // arrived after the tap.
    ASSERT_EQ(WeChatKit::shared()->sendRequests().size(), 1U);
    EXPECT_EQ(WeChatKit::shared()->sendRequests()[0].scene, WeChatScene::Session);
    EXPECT_EQ(sentText(WeChatKit::shared()->sendRequests()[0]), std::string("下载安装Kovanto ") + kShortLink);
}

TEST_F(InviteScreenTest, AClosedScreenIgnoresItsLateLink) {
    auto link = std::make_shared<kv::test::AnswerGate>();
    server->answerPath(kServicePath, goodJsonp().heldBy(link));
    open();
    // Popping the screen and dropping the fixture's pointer remove the two owners the test knows
    // of. If the pending link request held the screen strongly, `weak` would not expire.
    std::weak_ptr<invitationFriendsVC> weak = screen;
    navigation->popViewControllerAnimated(false);
    screen.reset();
    driver->settle();
    EXPECT_TRUE(weak.expired());
    // The request must have reached the server, or opening the gate would release no answer and
    // the test would show nothing.
    EXPECT_TRUE(waitFor([&] { return !serviceRequests().empty(); }));
    link->open();
    settle();  // the answer arrives and finds no screen
}

// --- The explanation -------------------------------------------------------------------------

struct ExplanationCase {
    const char* name;
    // Lines are parted by a backslash and an n. A nil Value leaves the field out of the answer.
    Value content;
    // May be text or a number; both have to end up as the same kind of caption.
    Value bean;
    // Rows expected in section 1, one for each line of the content.
    long rows;
    std::string reward;
};
// Names the case in test listings instead of its bytes.
void PrintTo(const ExplanationCase& c, std::ostream* os) {
    *os << c.name;
}

class InviteExplanationTest : public InviteScreenTest,
                              public ::testing::WithParamInterface<ExplanationCase> {};

// Section 0 keeps its two rows whatever the answer holds; section 1 grows with the content.
TEST_P(InviteExplanationTest, ShowsOneRowALineAndTheReward) {
    const ExplanationCase& c = GetParam();
    server->answer(ApiType::SystemArguments, ScriptedAnswer::envelope(inviteAnswer(c.content, c.bean)));
    open();

    std::vector<test::RecordedRequest> asked = server->requestsOfType(ApiType::SystemArguments);
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_EQ(asked[0].field("type"), std::string("INVITE"));
    EXPECT_EQ(asked[0].field("userId"), std::string("10086"));

    TableView& table = *screen->invitationFriendTableView;
    EXPECT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(table.numberOfRows(0), 2);
    ASSERT_EQ(table.numberOfRows(1), c.rows);
    EXPECT_TRUE(driver->showsText("分享豆奖励"));
    // The reward is a plus sign before the bean: "20" gives "+20" and the number 15 gives "+15".
    // With an empty or missing bean the label stays empty, without a lone "+".
    EXPECT_EQ(label(IndexPath::forRow(1, 0), {87, 0, 80, 40}), c.reward);
    if (c.rows > 0) {
        // The first line's row is higher than those after it, 72 against 40.
        EXPECT_NEAR(table.rectForRow(IndexPath::forRow(0, 1)).size.height, 72, 1e-6);
    }
    // Checked from two rows on, since "one_line_numeric_bean" has no second row to measure.
    if (c.rows > 1) {
        EXPECT_NEAR(table.rectForRow(IndexPath::forRow(1, 1)).size.height, 40, 1e-6);
    }
}

// The blank middle line of "empty_bean" counts as a row, so its content gives 3 and not 2. Content
// that is left out gives no row at all.
INSTANTIATE_TEST_SUITE_P(
    Answers, InviteExplanationTest,
    ::testing::Values(ExplanationCase{"three_lines", "邀请好友\\n好友注册\\n得分享豆", "20", 3, "+20"},
                      ExplanationCase{"one_line_numeric_bean", "邀请好友得分享豆", 15, 1, "+15"},
                      ExplanationCase{"empty_bean", "第一行\\n\\n第三行", "", 3, ""},
                      ExplanationCase{"no_content_no_bean", Value(), Value(), 0, ""}),
    [](const ::testing::TestParamInfo<ExplanationCase>& info) { return std::string(info.param.name); });

TEST_F(InviteScreenTest, ExplanationLinesAppearInTheirRows) {
    open();
    // In the first row the text starts at y 41, in later rows at y 3, which goes with the first
    // row's greater height.
    EXPECT_EQ(label(IndexPath::forRow(0, 1), {15, 41, 290, 40}), "第一步：点击邀请好友");
    EXPECT_EQ(label(IndexPath::forRow(2, 1), {15, 3, 290, 38}), "第三步：好友注册时输入邀请码");
}

// --- Channels ---------------------------------------------------------------------------------

TEST_F(InviteScreenTest, AddressBookPushesTheContactsScreenAndSharesNothing) {
    open();
    waitForLink();
    choose("通讯录");
    ASSERT_TRUE(std::dynamic_pointer_cast<InviteFriendsViewController>(navigation->topViewController()));
    EXPECT_EQ(std::dynamic_pointer_cast<InviteFriendsViewController>(navigation->topViewController())
                  ->tableView()
                  ->style(),
              TableViewStyle::Plain);
    // Leaves time for a share that might still come before the lists are checked to be empty.
    settle();
    EXPECT_TRUE(WeChatKit::shared()->sendRequests().empty());
    EXPECT_TRUE(WeiboKit::shared()->sendMessageRequests().empty());
    // Choosing the channel stores the invitation code even though nothing is shared.
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType(), Value("CODE"));
    EXPECT_EQ(USerDefalut::shareInstance()->beansTypeId(), Value(kCode));
}

TEST_F(InviteScreenTest, WithoutTheExplanationNoChannelActs) {
    // Only the explanation fails; the link service still gives its good answer. waitForLink()
    // succeeds, so a channel that stays silent is not merely waiting for the link.
    server->answer(ApiType::SystemArguments, ScriptedAnswer::statusCode(500));
    open();
    waitForLink();
    EXPECT_EQ(screen->invitationFriendTableView->numberOfRows(1), 0);
    for (const char* caption : {"朋友圈", "通讯录", "新浪微博"}) {
        choose(caption);
        // The invitation stays on top, so 通讯录 opens no contacts screen either.
        EXPECT_EQ(navigation->topViewController(), screen) << caption;
    }
    settle();
    EXPECT_TRUE(WeChatKit::shared()->sendRequests().empty());
    EXPECT_TRUE(WeiboKit::shared()->sendMessageRequests().empty());
    // The code comes with the explanation, so without it no code may be stored.
    EXPECT_TRUE(USerDefalut::shareInstance()->beansTypeId().isNil());
}

TEST_F(InviteScreenTest, FromSystemEightTheAlertSheetSharesToWeiboAndCloses) {
    // Set before open(), so the screen is built and used under this version throughout.
    DeviceInfo::current().systemVersion = "8.1";
    open();
    waitForLink();
    ASSERT_TRUE(driver->tap(*screen->inviteButton).ok());
    driver->settle();
    // The two kinds of sheet exclude each other: on 8.1 the alert sheet is made and the icon sheet
    // is not.
    ASSERT_TRUE(screen->eightSystemSheet());
    EXPECT_FALSE(screen->iconSheet());
    EXPECT_TRUE(screen->eightSystemSheet()->isVisible());
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/invite_channels_system8.png").ok());
    ASSERT_TRUE(driver->tap("新浪微博").ok());
    EXPECT_TRUE(waitFor([&] {
        driver->settle();
        return !WeiboKit::shared()->sendMessageRequests().empty();
    }));
    driver->settle();
    EXPECT_FALSE(screen->eightSystemSheet()->isVisible());
    ASSERT_EQ(WeiboKit::shared()->sendMessageRequests().size(), 1U);
    const std::string text = WeiboKit::shared()->sendMessageRequests()[0].message.text;
    // Searches for the two parts that matter, the code and the short link, and leaves the wording
    // around them free.
    EXPECT_NE(text.find(std::string("输入邀请码") + kCode), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("下载安装Kovanto ") + kShortLink), std::string::npos) << text;
}

TEST_F(InviteScreenTest, Screenshots) {
    // The short link has to be there before the pictures are taken, because the QR code at the end
    // is made from it.
    open();
    waitForLink();
    driver->settle();
    // What a member reads: the reward and the three steps, then the four channels.
    for (const char* text : {"分享豆奖励", "+20", "第一步：点击邀请好友", "第三步：好友注册时输入邀请码"})
        EXPECT_TRUE(driver->showsText(text)) << text;
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/invite_screen.png").ok());
    ASSERT_TRUE(driver->tap(*screen->inviteButton).ok());
    driver->settle();
    for (const char* caption : {"朋友圈", "微信好友", "通讯录", "新浪微博"})
        EXPECT_TRUE(driver->showsText(caption)) << caption;
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/invite_channels.png").ok());

    // The picture a person would scan to follow the invitation link.
    ImagePtr code = QRCodeGenerator::qrImageForString(screen->shorUrl, 300);
    // Each step is fatal because the next one uses its result: the image is encoded, and the bytes
    // are then written out.
    ASSERT_TRUE(code);
    Result<Bytes> png = code->pngData();
    ASSERT_TRUE(png);
    ASSERT_TRUE(FileManager::writeAtomically(test::outputDirectory() + "/invite_link_qr.png", *png));
}

}  // namespace
}  // namespace kv
