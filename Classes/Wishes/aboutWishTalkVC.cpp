/*
 * Shows the page where a member gets to know a wisher before helping. viewDidLoad first builds the
 * bare views with aboutWishTalkVCNib, then fills them from receiveModel and places the badge and
 * level after the measured name, so setReceiveModel has to come before the view loads. The taps
 * read receiveModel again when they happen: one opens a prompt whose answer comes back through the
 * AlertViewDelegate methods and goes out as a letter about this wish, the others push the wisher's
 * home page or credit report.
 */
#include "Wishes/aboutWishTalkVC.h"

#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Items/ItemReadings.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/BasicUserModel.h"
#include "Shell/UserLevelGradeView.h"
#include "Shell/UserModel.h"
#include "Support/AcreditReportVC.h"
#include "Wishes/WishTableListModel.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {
const char* const kFont = "FZLTXHJW--GB1-0";
}

std::shared_ptr<aboutWishTalkVC> aboutWishTalkVC::initWithNibName() { return std::make_shared<aboutWishTalkVC>(); }

// Builds the fixed part of the page without any wish data. viewDidLoad dereferences these views
// without checking them, so it has to run before the page is filled.
void aboutWishTalkVC::aboutWishTalkVCNib() {
    View& root = *view();
    root.setBackgroundColor(Color::rgb(245, 240, 235));
    auto card = std::make_shared<View>(Rect{0, 20, 320, 120});
    card->setBackgroundColor(Color::white());
    root.addSubview(card);
    userHeadImage = std::make_shared<ImageView>(Rect{20, 40, 60, 60});
    root.addSubview(userHeadImage);
    userNameLaber = std::make_shared<Label>(Rect{95, 45, 120, 25});
    userNameLaber->setFont(Font::named(kFont, 15));
    root.addSubview(userNameLaber);
    addressLaber = std::make_shared<Label>(Rect{95, 75, 200, 20});
    addressLaber->setFont(Font::named(kFont, 13));
    addressLaber->setTextColor(Color::rgb(130, 130, 130));
    root.addSubview(addressLaber);
    auto homeHint = std::make_shared<Label>(Rect{220, 100, 90, 30});
    homeHint->setText("TA的主页 >");
    homeHint->setFont(Font::named(kFont, 13));
    homeHint->setTextColor(Color::rgb(232, 58, 22));
    homeHint->setTextAlignment(TextAlignment::Right);
    root.addSubview(homeHint);
    homeBtn = std::make_shared<Button>(Rect{0, 20, 320, 120});
    homeBtn->setBackgroundColor(Color::clear());
    homeBtn->setAccessibilityLabel("TA的主页");
    // Index 1 puts the clear button right above the white card and below the avatar and labels
    // added earlier. It spans the whole card, and the credit badge, added later, lies above it and
    // keeps its own tap.
    root.insertSubview(homeBtn, 1);
    fixedTopLaber = std::make_shared<Label>(Rect{20, 170, 280, 60});
    fixedTopLaber->setNumberOfLines(0);
    fixedTopLaber->setFont(Font::named(kFont, 14));
    fixedTopLaber->setTextColor(Color::rgb(90, 90, 90));
    fixedTopLaber->setText("帮助之前，先和心愿主人聊聊吧：问清想要的东西、新旧和交接方式，再决定是否帮助。");
    root.addSubview(fixedTopLaber);
    fixedDownLaber = std::make_shared<Label>(Rect{20, 240, 280, 40});
    fixedDownLaber->setNumberOfLines(0);
    fixedDownLaber->setFont(Font::named(kFont, 12));
    fixedDownLaber->setTextColor(Color::rgb(150, 150, 150));
    fixedDownLaber->setText("站内信会发到对方的消息中心，请文明交流。");
    root.addSubview(fixedDownLaber);
    nowTalkWithHerBtn = std::make_shared<Button>(Rect{60, 330, 200, 40});
    nowTalkWithHerBtn->setTag(kTalkButtonTag);
    nowTalkWithHerBtn->setTitle("给TA发站内信", ControlState::Normal);
    nowTalkWithHerBtn->setTitleColor(Color::white(), ControlState::Normal);
    nowTalkWithHerBtn->titleLabel()->setFont(Font::named(kFont, 16));
    root.addSubview(nowTalkWithHerBtn);
    // The origin is a placeholder: the final place depends on the name's width and on the badge,
    // which viewDidLoad works out.
    userLeverView = std::make_shared<UserLevelGradeView>(Rect{0, 0, 40, 16});
    root.addSubview(userLeverView);
}

void aboutWishTalkVC::viewDidLoad() {
    ViewController::viewDidLoad();
    aboutWishTalkVCNib();
    setTitle("先聊聊");
    // A blank record stands in when none was set, so the code below and the tap handlers can
    // dereference receiveModel.
    if (!receiveModel) receiveModel = WishTableListModel::init();
    // The page owns the buttons and the buttons hold these handlers, so a strong capture would
    // keep the page alive in a cycle. A tap after the page has gone finds a null pointer and does
    // nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::dynamic_pointer_cast<aboutWishTalkVC>(weak.lock()); };
    nowTalkWithHerBtn->setBackgroundImage(Image::named("shareDonationPariseBV"), ControlState::Normal);
    nowTalkWithHerBtn->addTarget([self](Control& sender) {
        if (auto s = self()) s->clickSendMessageButton(static_cast<View&>(sender).tag());
    }, ControlEvents::TouchUpInside);
    homeBtn->addTarget([self](Control&) {
        if (auto s = self()) s->cheakWishPersonHome();
    }, ControlEvents::TouchUpInside);

    setImageWithURL(userHeadImage, receiveModel->usr_img, Image::named("default_avatar"));
    userHeadImage->layer()->setCornerRadius(userHeadImage->frame().size.height / 2);
    userHeadImage->setClipsToBounds(true);
    addressLaber->setText("来自" + receiveModel->fromCity);
    userNameLaber->setText(receiveModel->true_name);
    // Shrinks the label to its text so that the badge follows the name closely. A name 30 points
    // wide ends at x = 95 + 30 = 125 and puts the badge at 127; the cap of 120 keeps the badge at
    // 217 or less.
    const Size name = measureText(receiveModel->true_name, userNameLaber->font(), {120, 25});
    Rect nameFrame = userNameLaber->frame();
    nameFrame.size.width = std::min(name.width, 120.0);
    userNameLaber->setFrame(nameFrame);
    creditBtn = UIViewDraw::buttonWithReputionPoint(Value(receiveModel->reputation),
                                                    Rect{nameFrame.maxX() + 2, nameFrame.origin.y + 4, 60, 16});
    creditBtn->addTarget([self](Control&) {
        if (auto s = self()) s->aboutCreditReport();
    }, ControlEvents::TouchUpInside);
    view()->addSubview(creditBtn);
    if (!receiveModel->userLevel.empty()) userLeverView->setUserLevel(items::readInteger(Value(receiveModel->userLevel)));
    // Measured from the badge's actual frame, so this has to follow the creation of creditBtn.
    Rect level = userLeverView->frame();
    level.origin = {creditBtn->frame().maxX() + 2, creditBtn->frame().origin.y};
    userLeverView->setFrame(level);
    // On a short screen the button moves from y 330 to 250 and the lower note from 240 to 200. The
    // note then ends at 240, still above the button.
    if (view()->bounds().size.height < 500) {
        for (auto [v, up] : {std::pair<View*, double>{nowTalkWithHerBtn.get(), 80}, {fixedTopLaber.get(), 40},
                             {fixedDownLaber.get(), 40}}) {
            Rect f = v->frame();
            f.origin.y -= up;
            v->setFrame(f);
        }
    }
}

void aboutWishTalkVC::clickSendMessageButton(long senderTag) {
    auto delegate = std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this());
    letterPrompt = std::make_shared<AlertView>("", "发送给：" + receiveModel->true_name, delegate, std::string("取消"),
                                               std::vector<std::string>{"发送"});
    letterPrompt->setTag(senderTag);
    letterPrompt->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    if (auto field = letterPrompt->textFieldAtIndex(0)) field->setPlaceholder("请输入消息内容");
    letterPrompt->show();
}

// The talk button gives the prompt tag 1, so its send button stays disabled until the field holds
// text.
bool aboutWishTalkVC::alertViewShouldEnableFirstOtherButton(AlertView& alert) {
    if (alert.tag() == 100) return true;
    auto field = alert.textFieldAtIndex(0);
    return field && !field->text().empty();
}

void aboutWishTalkVC::alertViewClickedButtonAtIndex(AlertView& alert, long buttonIndex) {
    letterPrompt.reset();
    if (buttonIndex == alert.cancelButtonIndex()) return;
    auto field = alert.textFieldAtIndex(0);
    // The letter is tied to the wish by "WISH" and its requestId. The callback captures nothing
    // from the page, so the result tip doesn't depend on the page still being open.
    UserModel::sendMessage(field ? field->text() : std::string(), receiveModel->userid, "", std::string("WISH"),
                           receiveModel->requestId, [](bool ok) {
                               Tool::showTipsOnViewWithText(ok ? "站内信已发送" : "站内信发送失败");
                           });
}

void aboutWishTalkVC::cheakWishPersonHome() {
    const auto& me = UserModel::sharedUser()->userId();
    // A member looking at their own wish goes nowhere. Without a user id the check is passed over
    // and the authorization step below decides.
    if (me && *me == receiveModel->userid) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The block may run later, so it keeps the record itself and opens the home page of the wisher
    // who was tapped, even if receiveModel is replaced meanwhile.
    auto wish = receiveModel;
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, wish](bool passed) {
        auto self = weak.lock();
        if (!self || !passed) return;
        auto member = std::make_shared<BasicUserModel>();
        member->setUserId(wish->userid);
        member->signature = wish->declaration;
        member->userImage = wish->usr_img;
        member->nickName = wish->true_name;
        member->setUserName(wish->true_name);
        if (auto* navigation = self->navigationController())
            navigation->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
    });
}

// Unlike the home page, the report opens without an authorization step or a check for the member's
// own wish.
void aboutWishTalkVC::aboutCreditReport() {
    auto report = AcreditReportVC::initWithNibName();
    report->setUserId(receiveModel->userid);
    if (auto* navigation = navigationController()) navigation->pushViewController(report, true);
}

}  // namespace kv
