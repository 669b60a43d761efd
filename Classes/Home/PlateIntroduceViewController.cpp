/*
 * Loads a channel's introduction and lays it out on a scroll view in two parts: the channel with
 * its moderators above, the recently active members below. Nothing but the empty scroll view
 * exists until the answer arrives; its handler fills the fields, then builds both parts from them.
 * The upper part must be built first, because it sets separatorY_, from which the lower one takes
 * its position. Button tags carry the list index, offset by 100 for moderators and 1000 for active
 * members, and both kinds of tap end in openMember, which pushes the member's page after
 * authorization.
 */
#include "Home/PlateIntroduceViewController.h"

#include "Foundation/NullHandle.h"
#include "Home/ShareInfonewViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"

namespace kv {
namespace {

const char kFont[] = "FZLTXHJW--GB1-0";
const Color kGrey = Color::white(128.0 / 255.0);

std::shared_ptr<Label> addLabel(View& into, const Rect& frame, double size, const Color& color,
                                const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kFont, size));
    label->setTextColor(color);
    label->setText(text);
    into.addSubview(label);
    return label;
}

std::string textAt(const Value& answer, const char* path) {
    return getRealString(answer.valueForKeyPath(path)).stringValue();
}

}  // namespace

std::shared_ptr<PlateIntroduceViewController> PlateIntroduceViewController::self() {
    return std::static_pointer_cast<PlateIntroduceViewController>(shared_from_this());
}

// Two buttons to a row, 140 apart, with rows 30 apart. Index 3 with the heading at 150 is column 1
// of row 1: x = 51 + 140 = 191, y = 150 + 30 = 180.
Rect PlateIntroduceViewController::boardManagerFrame(long index, double headingY) {
    return Rect{51.0 + 140 * static_cast<double>(index % 2), headingY + 30 * static_cast<double>(index / 2), 25, 25};
}

// Four to a row, with the first row at 30 to leave room for the heading. Index 5 is column 1 of
// row 1: x = 18 + 80 = 98, y = 30 + 90 = 120. In a view 320 wide a button is 320 / 4 - 20 = 60
// wide.
Rect PlateIntroduceViewController::activeMemberFrame(long index, double viewWidth) {
    return Rect{18.0 + 80 * static_cast<double>(index % 4), 30.0 + 90 * static_cast<double>(index / 4),
                viewWidth / 4 - 20, 95};
}

// Three managers with the heading at 150 put the last button at y 180 with its bottom at 205, so
// the line is at 215. With none it is at 150 + 34 + 10 = 194.
double PlateIntroduceViewController::separatorY(double heading, long managers) {
    // Without board managers the heading's own bottom stands for the last button's.
    if (managers <= 0) return heading + 34 + 10;
    return boardManagerFrame(managers - 1, heading).maxY() + 10;
}

void PlateIntroduceViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("详情介绍");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // Created before the request starts, since the answer's handler adds the parts to it.
    scrollView = std::make_shared<ScrollView>(view()->bounds());
    scrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    getChannleIntroduceInformation();
    view()->addSubview(scrollView);
}

void PlateIntroduceViewController::getChannleIntroduceInformation() {
    ProgressOverlay::showAddedTo(*view(), true);
    // The page may be closed while the request runs; the weak pointer keeps the request from
    // holding it alive, and a late answer is dropped.
    std::weak_ptr<PlateIntroduceViewController> weak = self();
    UserModel::sharedUser()->getChannleIntroduceInformation(channelID, [weak](bool ok, const Value& answer) {
        auto page = weak.lock();
        if (!page) return;
        // Hidden before the result is looked at, so the overlay goes away on failure too.
        ProgressOverlay::hideFor(*page->view(), true);
        if (!ok) {
            // On failure the answer itself is the message text.
            Toast::show(*page->view(), answer.stringValue(), 1.5);
            return;
        }
        const Value& active = answer.valueForKeyPath("res.activeUsers");
        // Anything but an array becomes an empty list, so the layout code can count and index
        // without checking again.
        page->activeUsers = active.isArray() ? active : Value::array();
        page->boardManagers = Value::array();
        const Value& managers = answer.valueForKeyPath("res.boardManagerInfo");
        if (managers.isArray()) {
            // The inner user record is what gets stored, which is why the button code reads
            // "nickName", "userId" and "img" directly from an entry.
            for (const Value& manager : managers.asArray()) page->boardManagers.append(manager["simpleUserInfo"]);
        }
        page->channelName = textAt(answer, "res.channelInfo.name");
        page->channelDetail = textAt(answer, "res.channelInfo.detailInfo");
        page->channelImg = textAt(answer, "res.channelInfo.innerImg");
        page->otNum = Value(getRealString(answer.valueForKeyPath("res.otNum")).stringValue()).intValue();
        page->expNum = Value(getRealString(answer.valueForKeyPath("res.expNum")).stringValue()).intValue();
        // This order matters: plateView() sets separatorY_, and activeView() reads it for its own
        // frame.
        auto plate = page->plateView();
        auto active_ = page->activeView();
        page->scrollView->addSubview(plate);
        page->scrollView->addSubview(active_);
        // The active part starts under the separator, so its bottom is the page's.
        page->scrollView->setContentSize(Size{page->view()->bounds().size.width, active_->frame().maxY()});
    });
}

std::shared_ptr<View> PlateIntroduceViewController::plateView() {
    // Built once and then kept, so the channel's fields and the managers must be filled before the
    // first call.
    if (plateView_) return plateView_;
    const double width = view()->bounds().size.width;
    plateView_ = std::make_shared<View>();
    View& part = *plateView_;

    auto picture = std::make_shared<ImageView>(Rect{18, 10, 65, 65});
    picture->layer()->setCornerRadius(32);
    picture->setClipsToBounds(true);
    setImageWithURL(picture, channelImg, Image::named("img_master_big"));
    part.addSubview(picture);
    addLabel(part, Rect{95, 8, 180, 36}, 18, Color::black(), channelName);
    const std::string items = format("物品分享数(%ld)", otNum);
    addLabel(part, Rect{95, 33, 160, 40}, 12, kGrey, items);
    // The second count follows the first one's text, so long counts never overlap.
    const double itemsWidth = measureText(items, Font::named(kFont, 12)).width;
    // The text is measured in the same font and size as its label. If it is 90 wide, the second
    // count starts at 95 + 90 + 20 = 205.
    addLabel(part, Rect{95 + itemsWidth + 20, 33, 160, 40}, 12, kGrey, format("经验分享数(%ld)", expNum));
    const double descriptionHeight =
        ShareInfonewViewController::getHeightWithString(channelDetail, 300, Font::named(kFont, 12)) + 10;
    auto description = addLabel(part, Rect{18, 76, width - 35, descriptionHeight}, 13, kGrey, channelDetail);
    description->setNumberOfLines(0);
    description->setLineBreakMode(LineBreakMode::WordWrap);

    const double heading = headingY(descriptionHeight);
    addLabel(part, Rect{18, heading, 34, 34}, 13, Color::black(), "版主");
    const long managers = static_cast<long>(boardManagers.size());
    for (long i = 0; i < managers; ++i) {
        const Value& member = boardManagers[static_cast<std::size_t>(i)];
        const Rect frame = boardManagerFrame(i, heading);
        auto button = std::make_shared<Button>(frame);
        button->setTag(100 + i);
        button->layer()->setCornerRadius(12);
        button->setClipsToBounds(true);
        button->setAdjustsImageWhenHighlighted(false);
        button->setAccessibilityLabel(member["nickName"].stringValue());
        button->setItem("member:" + member["userId"].stringValue());
        setBackgroundImageWithURL(button, member["img"].stringValue(), ControlState::Normal,
                                  Image::named("img_master_big"));
        // The page owns this part and the part owns the button, so a strong pointer in the handler
        // would close a cycle and keep the page alive.
        std::weak_ptr<PlateIntroduceViewController> weak = self();
        button->addTarget([weak, i](auto&&...) { if (auto page = weak.lock()) page->pushBoardManagerInfoAction(100 + i); },
                          ControlEvents::TouchUpInside);
        part.addSubview(button);
        addLabel(part, Rect{frame.maxX() + 9, frame.origin.y - 4, 80, 34}, 13, kGrey, member["nickName"].stringValue());
    }
    // Kept in a field because activeView() needs it after this method has returned.
    separatorY_ = separatorY(heading, managers);
    auto line = std::make_shared<ImageView>(Rect{10, separatorY_, width - 20, 1});
    line->setImage(Image::named("IMG_introduce_line"));
    line->setBackgroundColor(Color::rgb(225, 220, 215));
    part.addSubview(line);
    // The part ends at the last manager's button, or at the heading's bottom when there are none;
    // the separator's gap of 10 is not counted in.
    const double bottom = managers > 0 ? boardManagerFrame(managers - 1, heading).maxY() : heading + 34;
    plateView_->setFrame(Rect{0, 0, width, bottom});
    return plateView_;
}

std::shared_ptr<View> PlateIntroduceViewController::activeView() {
    const double width = view()->bounds().size.width;
    // The buttons are made once, while the frame below is worked out on each call from the current
    // separatorY_.
    if (!activeView_) {
        activeView_ = std::make_shared<View>();
        addLabel(*activeView_, Rect{18, 0, width, 30}, 13, kGrey, "最近活跃用户");
        for (std::size_t i = 0; i < activeUsers.size(); ++i) {
            const Value& member = activeUsers[i];
            auto button = std::make_shared<Button>(activeMemberFrame(static_cast<long>(i), width));
            button->setTag(1000 + static_cast<long>(i));
            button->setAccessibilityLabel(member["nickName"].stringValue());
            button->setItem("member:" + member["userId"].stringValue());
            auto avatar = std::make_shared<ImageView>(Rect{0, 0, 45, 45});
            avatar->layer()->setCornerRadius(22);
            avatar->setClipsToBounds(true);
            setImageWithURL(avatar, member["img"].stringValue(), Image::named("img_master_big"));
            button->addSubview(avatar);
            // The offset centres the name under the avatar: in a view 320 wide the label is 80
            // wide from -18, so its middle is at 22, against 22.5 for the avatar.
            auto name = addLabel(*button, Rect{-18, 55, width / 4, 20}, 12, Color::black(), member["nickName"].stringValue());
            name->setTextAlignment(TextAlignment::Center);
            std::weak_ptr<PlateIntroduceViewController> weak = self();
            const long tag = 1000 + static_cast<long>(i);
            button->addTarget([weak, tag](auto&&...) { if (auto page = weak.lock()) page->pushActiveInfoAction(tag); },
                              ControlEvents::TouchUpInside);
            activeView_->addSubview(button);
        }
    }
    // Without users the heading's 30 is the whole height. Five users put the last one at index 4,
    // in the second row: 120 + 95 = 215.
    const double bottom =
        activeUsers.empty() ? 30 : activeMemberFrame(static_cast<long>(activeUsers.size()) - 1, width).maxY();
    activeView_->setFrame(Rect{0, separatorY_ + 8, width, bottom});
    return activeView_;
}

void PlateIntroduceViewController::openMember(const Value& member) {
    std::weak_ptr<PlateIntroduceViewController> weak = self();
    // Shared by all copies of the callback, so that the member's page is pushed at most once even
    // if the callback runs again. The member is captured by value and doesn't depend on the page's
    // lists staying unchanged.
    auto opened = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, member, opened](bool ok) {
            auto page = weak.lock();
            // A refused run returns before the flag is set, so a later successful one can still
            // open the page.
            if (!ok || !page || *opened) return;
            *opened = true;
            auto circle = OtherCommuntiyViewController::init();
            circle->otherUserId = member["userId"].stringValue();
            circle->otherNickName = member["nickName"].stringValue();
            if (auto* navigation = page->navigationController()) navigation->pushViewController(circle, true);
        },
        view());
}

void PlateIntroduceViewController::pushBoardManagerInfoAction(long tag) {
    // Undoes the offset given in plateView(): tag 102 is manager 2. A tag outside the list is
    // ignored, and the sign is tested first because a negative index would turn huge in the cast.
    const long index = tag - 100;
    if (index < 0 || static_cast<std::size_t>(index) >= boardManagers.size()) return;
    openMember(boardManagers[static_cast<std::size_t>(index)]);
}

void PlateIntroduceViewController::pushActiveInfoAction(long tag) {
    // The same check with the offset from activeView(): tag 1003 is active member 3.
    const long index = tag - 1000;
    if (index < 0 || static_cast<std::size_t>(index) >= activeUsers.size()) return;
    openMember(activeUsers[static_cast<std::size_t>(index)]);
}

}  // namespace kv
