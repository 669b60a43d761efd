// The "我们" plate and a feedback post: the first page kept on disk and the
// three cache modes across a restart, tabs that ask once, paging, failures
// that end loading, the marquee and its detail, a guide page that cannot
// load; the post's pictures, the parameters of a comment and of a reply, a
// refused login that gives the input back, and the report of a comment.
#include "support_screen_support.h"

#include "../../../support/FingerBack.h"
#include "../../Comments/comments_support.h"

#include <cmath>

#include "ui/ListDriving.h"

#include "Foundation/CFileOperate.h"
#include "Foundation/PaomaLabel.h"
#include "Shell/UserModel.h"
#include "Support/AboutUsDetailViewController.h"
#include "Support/ComplainViewController.h"
#include "Support/OurInfoPlateViewController.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "media/Bitmap.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/Renderer.h"
#include "ui/WebView.h"

#include <algorithm>
#include <map>

namespace kv::support_test {
namespace {

// Covers the plate with its three tabs and the single feedback post that has comments under it,
// using answers built by the small helpers that open each half. OurPlate clears the stored first
// page around each test, then opens the plate and pulls its list; FeedbackPost scripts a post with
// two comments and sends or replies through the input bar. Requests are counted as often as
// screens are read, because several rules are about when nothing may be asked. Answers are queued
// before the step that asks for them.
Value feedbackEntry(const std::string& id, const std::string& title, const std::string& type = "建议",
           const std::string& level = "3") {
    return Value::dictionary({{"id", id},
                              {"title", title},
                              {"_type", type},
                              {"commentNum", "4"},
                              {"createTm", "20240101100000000"},
                              {"userInfo", Value::dictionary({{"nickName", "小林"}, {"userId", "10001"}, {"img", ""},
                                                              {"userLevelDetail", Value::dictionary({{"level", level}})}})}});
}

// Posts and marquees travel in the same answer. Leaving out the second argument gives an empty
// marquee list, which the plate shows as a first row without height.
Value feedbackPage(std::initializer_list<Value> posts, const Value& marquees = Value::array()) {
    return Value::dictionary({{"feedbacks", Value::array(posts)}, {"marquees", marquees}});
}

Value marquee(const std::string& type, const std::string& content, const std::string& waybill) {
    return Value::dictionary({{"_type", type}, {"content", content}, {"waybill", waybill}});
}

// The plate writes its first page to disk, so a page left by one test would make the next plate
// show it and ask nothing. The cache is therefore removed on both sides of a test.
class OurPlate : public SupportScreenFixture {
  protected:
    void SetUp() override {
        SupportScreenFixture::SetUp();
        // Runs after the base SetUp, and in TearDown before the base one, so the fixture's
        // surroundings stand whenever the path is worked out.
        removeCache();
    }
    void TearDown() override {
        removeCache();
        SupportScreenFixture::TearDown();
    }
    static void removeCache() {
        // The path comes back as a Value that need not be a string, hence the check. The result of
        // the removal is dropped because having no file to remove is an ordinary case.
        const Value path = CFileOperate().dataFilePath(Value(kFeedbackListCacheName));
        if (path.isString()) (void)FileManager::removeItem(path.asString());
    }
    std::shared_ptr<OurInfoPlateViewController> openPlate() {
        auto plate = OurInfoPlateViewController::init();
        push(plate);
        // Also passes when the stored page is used, since then no request is started and nothing
        // is loading.
        EXPECT_TRUE(until([&] { return !plate->isLoading(); }));
        settle();
        driver->settle();
        return plate;
    }
    // Reads the model's list and not the drawn cells, so posts outside the visible part count too.
    std::vector<std::string> titles(const OurInfoPlateViewController& plate) {
        std::vector<std::string> out;
        for (const auto& p : plate._feedListArray) out.push_back(p->title);
        return out;
    }
    // A finger pulls the list down (0) or up past its end (1) and lets go; the
    // pull views ask the page of the showing tab.
    void pull(OurInfoPlateViewController& plate, int type) {
        // The two tabs other than the feedback one share a single kind of request, so one
        // comparison is enough to know which count has to grow.
        const int api = plate._tableIndex == OurInfoPlateViewController::kFeedbackTab ? ApiType::FeedbackList
                                                                                        : ApiType::GuidePages;
        // Before the pull takes effect the plate is not loading either, so the wait below also
        // demands a request beyond this count.
        const auto before = server->requestsOfType(api).size();
        const double released = type == 0 ? pullDown(*plate._tableView, 80) : pullUp(*plate._tableView, 80);
        // NaN is the pull's way of saying that it could not be done; without this check the wait
        // would only end in a timeout that hides the cause.
        ASSERT_FALSE(std::isnan(released)) << "the list could be pulled";
        ASSERT_TRUE(until([&] { return server->requestsOfType(api).size() > before && !plate.isLoading(); }));
        settleScrolling(*plate._tableView);
        driver->settle();
    }
};

TEST_F(OurPlate, TheFirstPageIsKeptOnDiskAndTheCacheModesHoldAcrossARestart) {
    // Three marquees of different types come with a single post, so the row count and the marquee
    // text can be told apart below.
    server->answerOnce(ApiType::FeedbackList,
                       ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f1", "能否增加夜间模式")},
                                                             Value::array({marquee("LOTTERY", "台灯", "VK100"),
                                                                           marquee("OTHER", "x", "y"),
                                                                           marquee("EXCHANGE", "水杯", "VK200")}))));
    auto plate = openPlate();
    EXPECT_EQ(titles(*plate), (std::vector<std::string>{"能否增加夜间模式"}));
    EXPECT_EQ(plate->title(), "我们");
    // One post makes two rows: row 0 belongs to the marquee and the posts start at row 1.
    EXPECT_EQ(plate->numberOfRows(*plate->_tableView, 0), 2);
    EXPECT_EQ(plate->heightForRow(*plate->_tableView, {0, 0}), 24);
    ASSERT_TRUE(plate->_paomaLabel);
    // The text is strung together in the order of the answer, each piece ending in two spaces.
    // LOTTERY becomes 抽奖物品 and EXCHANGE 兑换物品, while the OTHER entry between them adds nothing.
    EXPECT_EQ(plate->_paomaLabel->text(), "抽奖物品: 台灯, VK100  兑换物品: 水杯, VK200  ");
    EXPECT_TRUE(driver->showsText("[建议]能否增加夜间模式"));
    shot("our-plate");
    const auto page = server->requestsOfType(ApiType::FeedbackList).front();
    EXPECT_EQ(page.field("sPage"), "1");
    EXPECT_EQ(page.field("pageSize"), "20");

    // A restart: the stored page shows and nothing is asked.
    navigation->popViewControllerAnimated(false);
    driver->settle();
    plate = openPlate();
    // Still the one request from the first opening, so the title checked next can only come from
    // the disk.
    EXPECT_EQ(server->requestsOfType(ApiType::FeedbackList).size(), 1u);
    EXPECT_EQ(titles(*plate), (std::vector<std::string>{"能否增加夜间模式"}));

    // A later page is never stored; a pull-down asks page 1 and stores it.
    server->answerOnce(ApiType::FeedbackList, ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f2", "第二页")})));
    // The pull past the end asks page 2 and appends its post to the list, where the pull-down
    // further on replaces the whole list.
    pull(*plate, 1);
    EXPECT_EQ(server->requestsOfType(ApiType::FeedbackList).back().field("sPage"), "2");
    EXPECT_EQ(titles(*plate), (std::vector<std::string>{"能否增加夜间模式", "第二页"}));
    server->answerOnce(ApiType::FeedbackList, ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f3", "刷新后")})));
    pull(*plate, 0);
    EXPECT_EQ(titles(*plate), (std::vector<std::string>{"刷新后"}));
    navigation->popViewControllerAnimated(false);
    driver->settle();
    plate = openPlate();
    EXPECT_EQ(titles(*plate), (std::vector<std::string>{"刷新后"})) << "the refresh replaced the stored page";
    // The three are the first page, page 2 and the refresh; neither of the two reopenings added
    // one.
    EXPECT_EQ(server->requestsOfType(ApiType::FeedbackList).size(), 3u);
    EXPECT_EQ(plate->heightForRow(*plate->_tableView, {0, 0}), 0) << "no marquees: the row is there with no height";
}

// The table and the web page leave 60 points at the bottom; the footer sits at
// the table's height under a short list and right below a long one.
TEST_F(OurPlate, ThePullViewsSitAboveAndBelowTheList) {
    server->answerOnce(ApiType::FeedbackList, ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f1", "反馈")})));
    auto plate = openPlate();
    const double tableHeight = plate->_tableView->frame().size.height;
    EXPECT_DOUBLE_EQ(tableHeight, plate->view()->bounds().size.height - 60);
    ASSERT_TRUE(plate->_headerView && plate->_footView);
    // One full table height above the origin, the header is out of sight until the list is pulled
    // down.
    EXPECT_DOUBLE_EQ(plate->_headerView->frame().origin.y, -tableHeight);
    EXPECT_DOUBLE_EQ(plate->_footView->frame().origin.y, tableHeight) << "a short list";
    // feedbackPage takes an initializer list, which a loop cannot fill, so this answer is put
    // together by hand.
    Value many = Value::array();
    for (int i = 0; i < 12; ++i) many.append(feedbackEntry("g" + std::to_string(i), "第" + std::to_string(i) + "条"));
    server->answerOnce(ApiType::FeedbackList,
                       ScriptedAnswer::envelope(Value::dictionary({{"feedbacks", many}, {"marquees", Value::array()}})));
    pull(*plate, 0);
    ASSERT_EQ(plate->_feedListArray.size(), 12u);
    const double content = plate->_tableView->contentSize().height;
    ASSERT_GT(content, 423);
    EXPECT_DOUBLE_EQ(plate->_footView->frame().origin.y, content) << "right below a long list";
    // A finger's pull-up, the page held on its way: "正在加载..." is drawn in
    // sight, right under the last row.
    auto held = std::make_shared<test::AnswerGate>();
    // The gate keeps the answer back, so the loading state lasts until held->open() and can be
    // looked at without a race.
    server->answerOnce(ApiType::FeedbackList,
                       ScriptedAnswer::envelope(Value::dictionary({{"feedbacks", Value::array()}, {"marquees", Value::array()}}))
                           .heldBy(held));
    settleScrolling(*plate->_tableView);
    // The pull is made directly and not through pull(), which waits for loading to end and could
    // not return while the gate is closed.
    ASSERT_FALSE(std::isnan(pullUp(*plate->_tableView, 80)));
    settleScrolling(*plate->_tableView);
    driver->settle();
    // Counting one held answer proves that the pull's request reached the server before the footer
    // is examined.
    ASSERT_TRUE(until([&] { return held->held() == 1; }));
    auto loading = driver->findByText("正在加载...");
    ASSERT_TRUE(loading) << "the footer's text is drawn";
    EXPECT_TRUE(driver->isVisible(*loading));
    // Row 12 is the twelfth post, because row 0 is the marquee's.
    auto last = plate->_tableView->cellForRow(IndexPath::forRow(12, 0));
    // The table, the text and the row lie in different views. Converting each with a null target
    // brings them into one coordinate space, where their edges can be compared.
    const Rect table = plate->_tableView->convertRectTo(plate->_tableView->bounds(), nullptr);
    const Rect text = loading->convertRectTo(loading->bounds(), nullptr);
    EXPECT_LE(text.maxY(), table.maxY()) << "inside the list's sight";
    ASSERT_TRUE(last) << "the last row in sight";
    const Rect row = last->convertRectTo(last->bounds(), nullptr);
    // One point of overlap is tolerated here, and the next line allows a gap of at most 40, so the
    // text must follow the row closely.
    EXPECT_GE(text.minY(), row.maxY() - 1) << "below the last row";
    EXPECT_LE(text.minY(), row.maxY() + 40) << "right below it";
    // The held request is let through and its loading awaited, so the test does not end with an
    // answer pending.
    held->open();
    ASSERT_TRUE(until([&] { return !plate->isLoading(); }));
}

TEST_F(OurPlate, FailuresEndLoadingAndKeepWhatWasShown) {
    // Each kind of failure gets a plate of its own and is used twice, first for the feedback page
    // and then for the guide tab.
    for (auto failure : {ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson(),
                         ScriptedAnswer::envelope(Value::dictionary(), 0, "失败")}) {
        server->answerOnce(ApiType::FeedbackList, failure);
        auto plate = openPlate();
        EXPECT_FALSE(overlayOn(*plate->view()));
        EXPECT_TRUE(plate->_feedListArray.empty());
        EXPECT_TRUE(driver->showsText("用户反馈")) << "the tabs show";
        server->answerOnce(ApiType::GuidePages, failure);
        ASSERT_TRUE(driver->tap("新手上路").ok());
        ASSERT_TRUE(until([&] { return !plate->isLoading(); }));
        // The counter stands at 2 after a failed page 1, the same value that
        // TabsAskOnceAndPageOnTheirOwn finds after a page 1 that came back.
        EXPECT_EQ(plate->_newPage, 2);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(OurPlate, TabsAskOnceAndPageOnTheirOwn) {
    server->answerOnce(ApiType::FeedbackList, ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f1", "反馈")})));
    auto plate = openPlate();
    const Value guide = Value::array({Value::dictionary({{"title", "如何分享"}, {"redirectUrl", server->baseUrl() + "/pages/guide.html"}})});
    // Set as a standing answer because several pages are asked; each of them brings the same
    // single guide.
    server->answer(ApiType::GuidePages, ScriptedAnswer::envelope(guide));
    ASSERT_TRUE(driver->tap("新手上路").ok());
    ASSERT_TRUE(until([&] { return plate->_newListArray.size() == 1; }));
    EXPECT_EQ(server->requestsOfType(ApiType::GuidePages).back().field("type"), "FRESHMAN");
    driver->settle();
    EXPECT_TRUE(driver->showsText("如何分享"));
    shot("our-plate-guide");
    pull(*plate, 1);
    pull(*plate, 1);
    std::vector<std::string> pages;
    for (const auto& r : server->requestsOfType(ApiType::GuidePages)) pages.push_back(r.field("sPage").value_or(""));
    // The counter moves on by one with each pull past the end. The numbers are gathered before the
    // pull-down, which would add another page 1.
    EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "3"}));
    pull(*plate, 0);
    // The refresh starts over: page 1 was asked, so 2 is next, and the list holds one guide again
    // and not those of all the pages.
    EXPECT_EQ(plate->_newPage, 2);
    EXPECT_EQ(plate->_newListArray.size(), 1u);

    ASSERT_TRUE(driver->tap("用户反馈").ok());
    ASSERT_TRUE(driver->tap("新手上路").ok());
    settle();
    // Three pages and one refresh make four, so going to the feedback tab and back added none.
    EXPECT_EQ(server->requestsOfType(ApiType::GuidePages).size(), 4u) << "a filled tab asks nothing";
    EXPECT_EQ(server->requestsOfType(ApiType::FeedbackList).size(), 1u);
    ASSERT_TRUE(driver->tap("关于我们").ok());
    // The third tab uses the same kind of request and differs by its type, so its first showing
    // brings the count to five.
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::GuidePages).size() == 5; }));
    EXPECT_EQ(server->requestsOfType(ApiType::GuidePages).back().field("type"), "ABOUTUS");
}

// A guide page reached by a finger (the 新手上路 tab, then its row) is drawn
// down to the screen's foot: the strip along the foot is the page's own
// ground, as drawn beside its heading, with no band of another colour.
TEST_F(OurPlate, AGuidePageFillsTheScreenToItsFoot) {
    server->answerOnce(ApiType::FeedbackList,
                       ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f1", "反馈")})));
    // A heading and one line leave the lower part of the screen empty, so whatever is drawn at the
    // foot is ground and not content.
    server->answerPath(
        "/pages/guide-short.html",
        ScriptedAnswer::html("<html><head><meta charset=\"utf-8\"><title>如何分享</title></head>"
                             "<body><h1>如何分享</h1><p>拍下物品，写几句它的故事。</p></body></html>"));
    auto plate = openPlate();
    const Value guide = Value::array({Value::dictionary(
        {{"title", "如何分享"}, {"redirectUrl", server->baseUrl() + "pages/guide-short.html"}})});
    server->answer(ApiType::GuidePages, ScriptedAnswer::envelope(guide));
    ASSERT_TRUE(driver->tap("新手上路").ok());
    ASSERT_TRUE(until([&] { return driver->showsText("如何分享"); }));
    driver->settle();
    ASSERT_TRUE(driver->tap("如何分享").ok());
    ASSERT_TRUE(until([&] { return top()->className() == "AboutUsWebViewController"; }));
    auto page = std::dynamic_pointer_cast<AboutUsWebViewController>(navigation->topViewController());
    ASSERT_TRUE(page && page->webView);
    // A page that has not begun to load is not loading either, so the title is needed as proof
    // that the document has arrived.
    ASSERT_TRUE(until([&] {
        return page->webView->pageTitle() == "如何分享" && !page->webView->isLoading();
    })) << "the page never loaded";
    settle();
    driver->settle();
    shot("guide-page");
    const Size screen = window->bounds().size;
    const double scale = 2;
    // The page's ground: the colour drawn most in the strip of its heading.
    const Rect headingStrip{0, 64, screen.width, 60};
    // The ground is measured from the drawn page and not written down as a colour, so the test
    // holds for whatever ground the page is given.
    const Bitmap heading = renderViewArea(*window, headingStrip, scale);
    std::map<std::uint32_t, int> counts;
    // Packs red, green and blue into one integer that can serve as a map key and be printed in
    // hex: 255, 128, 0 becomes ff8000. Alpha is left out, so two pixels that differ only there
    // count as equal.
    auto key = [](Rgba8 c) { return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b; };
    for (int y = 0; y < heading.height(); ++y)
        for (int x = 0; x < heading.width(); ++x) ++counts[key(heading.colorAt(x, y))];
    // Picks the entry with the highest count. The heading's strokes cover fewer pixels than the
    // space around them, so the winner is the ground.
    const std::uint32_t ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                     return a.second < b.second;
                                 })->first;
    // The strip along the foot, 70 points high: all the page's ground.
    const Bitmap foot = renderViewArea(*window, Rect{0, screen.height - 70, screen.width, 70}, scale);
    int otherRows = 0;
    // Begins as the ground and then keeps the differing colour found last, only so that the
    // failure message can name it.
    std::uint32_t seen = ground;
    for (int y = 0; y < foot.height(); ++y) {
        bool other = false;
        // Stops at the first differing pixel: a row counts once, however much of it is off.
        for (int x = 0; x < foot.width() && !other; ++x) {
            other = key(foot.colorAt(x, y)) != ground;
            if (other) seen = key(foot.colorAt(x, y));
        }
        otherRows += other ? 1 : 0;
    }
    // The colours are printed in hex to be read as usual colour codes; std::dec then ends that
    // mode for the rest of the message.
    EXPECT_EQ(otherRows, 0) << "rows of #" << std::hex << seen << " along the foot, the page's ground is #"
                            << ground << std::dec << " (pixels at " << scale << "x)";
}

// A guide page that cannot be reached, opened by a finger on its row, says
// so in words instead of standing blank; a page that loads says nothing.
TEST_F(OurPlate, AGuidePageThatCannotLoadSaysSo) {
    server->answerOnce(ApiType::FeedbackList,
                       ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f1", "反馈")})));
    server->answerPath(
        "/pages/guide-short.html",
        ScriptedAnswer::html("<html><head><meta charset=\"utf-8\"><title>如何分享</title></head>"
                             "<body><h1>如何分享</h1></body></html>"));
    struct Case {
        const char* row;
        std::string address;
        bool told;
    };
    // The page that loads comes first, so the message expected on the second cannot be left over
    // from an earlier failure. Its address starts from a base that refuses connections.
    const Case cases[] = {{"如何分享", server->baseUrl() + "pages/guide-short.html", false},
                          {"如何申请", test::refusingBaseUrl() + "pages/guide-apply.html", true}};
    auto plate = openPlate();
    Array guides;
    for (const Case& c : cases)
        guides.push_back(Value::dictionary({{"title", c.row}, {"redirectUrl", c.address}}));
    server->answer(ApiType::GuidePages, ScriptedAnswer::envelope(Value(guides)));
    ASSERT_TRUE(driver->tap("新手上路").ok());
    // Waits for the second row's text, which shows that the answer with both guides has been laid
    // out.
    ASSERT_TRUE(until([&] { return driver->showsText(cases[1].row); }));
    driver->settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        driver->waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver->tap(c.row).ok());
        ASSERT_TRUE(until([&] { return top()->className() == "AboutUsWebViewController"; }));
        auto page = std::dynamic_pointer_cast<AboutUsWebViewController>(navigation->topViewController());
        ASSERT_TRUE(page && page->webView);
        // Loading ends on success and on failure alike, so one wait serves both cases and only the
        // message tells them apart.
        ASSERT_TRUE(until([&] { return !page->webView->isLoading(); }));
        driver->runUntilIdle();
        EXPECT_EQ(driver->showsText("亲，网络不给力！"), c.told);
        driver->advance(3);
        ASSERT_TRUE(test::goBack(*driver, *navigation));
        driver->settle();
    }
}

TEST_F(OurPlate, FeedbackRowsShowTypeLevelAndTheMarqueeDetail) {
    // Three outcomes of the level's picture name: an empty level gives the newcomer's picture, 9
    // gives "99", and 12 gives no name at all.
    EXPECT_EQ(FeedBackTableViewCell::levelImageName(""), "user_level_grade_new");
    EXPECT_EQ(FeedBackTableViewCell::levelImageName("9"), "99");
    EXPECT_EQ(FeedBackTableViewCell::levelImageName("12"), "");
    // This post has an empty type, and its title has to show all the same.
    server->answerOnce(ApiType::FeedbackList,
                       ScriptedAnswer::envelope(feedbackPage({feedbackEntry("f1", "无类型", "")},
                                                             Value::array({marquee("OTHER", "笔", "VK9")}))));
    auto plate = openPlate();
    EXPECT_TRUE(driver->showsText("无类型"));
    // The marquee's text lets the touch through to the row's button.
    ASSERT_TRUE(driver->waitUntil([&] { return driver->isVisible(*plate->_paomaLabel); }));
    // Measured only after the label has come into sight, and tapped as a point in the window: the
    // row's button has to receive the touch, not the label.
    const Rect marqueeFrame = plate->_paomaLabel->convertRectTo(plate->_paomaLabel->bounds(), nullptr);
    ASSERT_TRUE(driver->tapAt(Point{marqueeFrame.midX(), marqueeFrame.midY()}).ok());
    ASSERT_TRUE(until([&] { return top()->className() == "PaomaViewController"; }));
    // A prize type other than the two known ones keeps its number in the detail but gets no prize
    // line, as the next check shows.
    EXPECT_TRUE(driver->showsText("单号 : VK9")) << "an unknown prize still has its row";
    EXPECT_FALSE(driver->showsText("奖品 : 笔  类型 : "));
    shot("paoma-detail");
}

// --- The post ---------------------------------------------------------------------------

Value postDetail(int pictures) {
    // The addresses are numbered from p0, and one without a slash is added at the end. So
    // postDetail(5) sends six addresses, of which the post may keep five.
    Array imgs;
    for (int i = 0; i < pictures; ++i) imgs.push_back(Value("http://pic.example/fb/p" + std::to_string(i) + ".png"));
    imgs.push_back(Value("nopath.png"));
    // Starts from the list's entry, so the detail carries the same author and type that the report
    // form later quotes.
    Value d = feedbackEntry("f1", "闪退");
    d.set("content", "打开就闪退");
    d.set("imgs", Value(imgs));
    return d;
}

// Type "FB" and key "f1" tie the comment to the post that openPost shows.
Value comment(const std::string& id, const std::string& user, const std::string& name, const std::string& content) {
    return Value::dictionary({{"id", id}, {"userid", user}, {"true_name", name}, {"content", content}, {"_type", "FB"},
                              {"key", "f1"}, {"createTm", "20240101100000000"}});
}

// Each test opens the same post f1 with a comment by someone else in row 0 and the member's own in
// row 1, as the two rows follow different rules for replying.
class FeedbackPost : public SupportScreenFixture {
  protected:
    std::shared_ptr<AboutUsDetailViewController> openPost(int pictures = 5) {
        // Both answers stay in force for the whole test, since the comments are asked a second
        // time after one is sent.
        server->answer(ApiType::FeedbackDetail, ScriptedAnswer::envelope(postDetail(pictures)));
        server->answer(ApiType::CommentList,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"comments", Value::array({comment("c1", "20002", "小王", "同样遇到"),
                                                       comment("c2", kMe, "小林", "我自己的")})},
                            {"commentCount", 2}})));
        // Only the id is set here; the title, pictures and author shown later come from the detail
        // answer.
        auto post = std::make_shared<aboutUsModel>();
        post->itemLocalID = "f1";
        auto screen = AboutUsDetailViewController::initwithModel(post);
        push(screen);
        EXPECT_TRUE(until([&] { return !screen->isLoading(); }));
        settle();
        driver->settle();
        return screen;
    }
    void send(AboutUsDetailViewController& screen, const std::string& typed) {
        comments_test::typeInBarAndSend(*driver, *screen.chatInputView, typed);
        driver->settle();
    }
    // A finger taps the row's "回复".
    void tapReply(AboutUsDetailViewController& screen, long row) {
        // The row is scrolled into sight first, so that there is a cell to cast and its button can
        // be reached by a tap.
        auto cell = std::dynamic_pointer_cast<aboutUsDetailCell>(scrollTableToRow(*screen.resolveBugTableView, {0, row}));
        ASSERT_TRUE(cell);
        driver->settle();
        const auto tapped = driver->tap(*cell->replyButton);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
    }
};

TEST_F(FeedbackPost, PicturesAreThreeInTheHeaderAndAllInTheViewer) {
    auto screen = openPost();
    EXPECT_EQ(server->requestsOfType(ApiType::FeedbackDetail).front().field("id"), "f1");
    EXPECT_EQ(server->requestsOfType(ApiType::CommentList).front().field("type"), "FB");
    EXPECT_EQ(server->requestsOfType(ApiType::CommentList).front().field("pageSize"), "10");
    ASSERT_EQ(screen->VCmodel->itemImagesModelArray.size(), 5u) << "an address without / is skipped";
    // Only the first three of the five pictures have a view in the header; the others are reached
    // by their index.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(screen->feedbackImageViews[i]->isHidden());
    // The full-size name is made by putting "w_" in front of the part after the last slash.
    // Without a slash there is no such part to mark, and the result is empty.
    EXPECT_EQ(aboutUsModel::fullSizeAddress("x/y.png"), std::optional<std::string>("x/w_y.png"));
    EXPECT_FALSE(aboutUsModel::fullSizeAddress("y.png"));
    EXPECT_TRUE(driver->showsText("[建议]闪退"));
    EXPECT_TRUE(driver->showsText("同样遇到"));
    shot("feedback-post");

    // Index 4 is the fifth picture, which has no view in the header, so the report must go by the
    // model's list. Its address arrives in the form as w_p4.png, the full-size one.
    screen->reportPicture(4);
    driver->settle();
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    ASSERT_TRUE(until([&] { return top()->className() == "ComplainViewController"; }));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    EXPECT_EQ(form->index, ComplainViewController::kPictureIndex);
    EXPECT_EQ(form->bcontent, "http://pic.example/fb/w_p4.png");
    EXPECT_EQ(form->type, "FB");
    EXPECT_EQ(form->buserid, "10001");
    // The reply carries the author's nickname only: the report quotes it.
    EXPECT_EQ(form->bturename, "小林");
}

TEST_F(FeedbackPost, ACommentAndAReplyCarryTheirPrefixAndTarget) {
    auto screen = openPost(0);
    server->answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary({{"actionProps", Value::array()}})));
    send(*screen, "顶");
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::PostComment).size() == 1; }));
    auto sent = server->requestsOfType(ApiType::PostComment).back();
    // A plain comment is sent with the bar's "回复:" in front, isApplied at 0 and the member's own
    // id as the target.
    EXPECT_EQ(sent.field("content"), "回复:顶");
    EXPECT_EQ(sent.field("isApplied"), "0");
    EXPECT_EQ(sent.field("toUserId"), kMe);
    EXPECT_EQ(sent.field("type"), "FB");
    EXPECT_EQ(sent.field("key"), "f1");
    ASSERT_TRUE(driver->waitForText("评论成功"));
    // The comments are asked again after a comment.
    ASSERT_TRUE(until([&] {
        return !screen->isLoading() && screen->numberOfRows(*screen->resolveBugTableView, 0) == 2;
    }));

    // The reply button puts the screen into reply mode, and the placeholder names whom the next
    // send will answer.
    tapReply(*screen, 0);
    EXPECT_EQ(screen->chatInputView->textView->placeholder(), "回复小王：");
    send(*screen, "谢谢");
    ASSERT_TRUE(until([&] { return server->requestsOfType(ApiType::PostComment).size() == 2; }));
    sent = server->requestsOfType(ApiType::PostComment).back();
    // The placeholder's text leads the content here too, while isApplied turns to 1 and the target
    // becomes the author of the comment in row 0.
    EXPECT_EQ(sent.field("content"), "回复小王：谢谢");
    EXPECT_EQ(sent.field("isApplied"), "1");
    EXPECT_EQ(sent.field("toUserId"), "20002");
    // Reply mode has to end with the successful send, or the next plain comment would still go to
    // 小王.
    ASSERT_TRUE(until([&] { return !screen->isReplyCommentByComment; }));
    EXPECT_EQ(screen->chatInputView->textView->placeholder(), "回复:");

    // The member's own comment cannot be answered, once the comments are back.
    ASSERT_TRUE(until([&] {
        return !screen->isLoading() && screen->numberOfRows(*screen->resolveBugTableView, 0) == 2;
    }));
    // Row 1 holds c2, whose user id is the member's.
    auto own = std::dynamic_pointer_cast<aboutUsDetailCell>(scrollTableToRow(*screen->resolveBugTableView, {0, 1}));
    ASSERT_TRUE(own);
    driver->settle();
    EXPECT_FALSE(driver->isVisible(*own->replyButton)) << "no 回复 on the member's own row";
    // Tapping the row is the second way to a reply, so it is tried as well as the missing button.
    tapRow(*screen->resolveBugTableView, {0, 1});
    driver->settle();
    EXPECT_FALSE(driving::topSheet()) << "nor a sheet offering it";
    EXPECT_FALSE(screen->isReplyCommentByComment);
}

TEST_F(FeedbackPost, LongCommentsAreCutToWholeCharacters) {
    // The cut is made while the parameters are built, so a bare model is enough and no screen is
    // opened.
    aboutUsModel post;
    post.itemLocalID = "f1";
    std::string long799;
    for (int i = 0; i < 799; ++i) long799 += "字";
    // The emoji would take units 800 and 801. It is dropped as a whole, and "..." follows the 799
    // characters. The empty second argument means that no comment is being answered.
    const Value p = post.commentParameters(long799 + "😀", Value());
    EXPECT_EQ(p["content"].stringValue(), long799 + "...") << "the emoji across the cut is left whole out";
    // A dictionary with a target id turns the same call into a reply, and a text this short is not
    // cut.
    EXPECT_EQ(post.commentParameters("短", Value::dictionary({{"toUserId", "7"}}))["isApplied"].stringValue(), "1");
}

TEST_F(FeedbackPost, ARefusedLoginGivesTheInputBackAndAFailedSendKeepsReplyMode) {
    auto screen = openPost(0);
    tapReply(*screen, 0);
    // The refusal is queued for one send only, and it meets a screen already in reply mode.
    server->answerOnce(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary(), 0, "评论太快"));
    send(*screen, "谢谢");
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "评论太快");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    // Unlike after a successful send, the mode stays on, so the member can try again without
    // choosing the comment anew.
    EXPECT_TRUE(screen->isReplyCommentByComment);
    EXPECT_TRUE(screen->chatInputView->sendButton->isEnabled());

    // From here the next send meets a member without a ticket and leads to the login screen.
    UserModel::sharedUser()->resetUserTicket();
    send(*screen, "再试");
    // The member leaves the login screen without logging in.
    ASSERT_TRUE(until([&] {
        // The login screen comes up at some point during the wait, so the condition itself looks
        // for it on each pass and dismisses it once it is there.
        if (auto login = UserModel::sharedUser()->presentedLoginViewController())
            login->dismissViewControllerAnimated(false);
        return screen->chatInputView->sendButton->isEnabled();
    }));
    // The one request is the refused reply from before; the attempt without a login sent nothing.
    EXPECT_EQ(server->requestsOfType(ApiType::PostComment).size(), 1u);
    EXPECT_TRUE(screen->chatInputView->sendButton->isEnabled()) << "the bar is usable again";
}

TEST_F(FeedbackPost, ACommentRowOffersReportAndReply) {
    auto screen = openPost(0);
    tapRow(*screen->resolveBugTableView, {0, 0});
    driver->settle();
    // The reply entry carries the commenter's name, so the sheet shows which comment the tap has
    // hit.
    EXPECT_EQ(driving::sheetButtonTitles(*driving::topSheet()), (std::vector<std::string>{"举报", "回复小王", "取消"}));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    ASSERT_TRUE(until([&] { return top()->className() == "ComplainViewController"; }));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    // For a comment the form gets the text and the comment's id, with index 0, where a reported
    // picture hands over its address and kPictureIndex.
    EXPECT_EQ(form->bcontent, "同样遇到");
    EXPECT_EQ(form->bconentid, "c1");
    EXPECT_EQ(form->buserid, "20002");
    EXPECT_EQ(form->index, 0);
    EXPECT_EQ(form->bturename, "小王");
    // The form holds two names: bturename is the commenter being reported, and turename the author
    // of the post under which the comment stands.
    EXPECT_EQ(form->turename, "小林") << "the post's author, by the nickname the reply carries";
}

}  // namespace
}  // namespace kv::support_test
