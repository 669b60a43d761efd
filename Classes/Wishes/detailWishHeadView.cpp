/*
 * Builds the header's views once, then fills and re-measures them for the record it is given.
 * Construction only creates views; the factory adds the taps afterwards, because they need a
 * shared owner they can hold weakly. Setting a record stores it, writes the texts and ends in the
 * layout pass, which stacks name, story, pictures and strip and leaves the total in headViewSize
 * for the owner to apply. The stored record also answers the full-screen viewer, so the viewer and
 * the thumbnails read the same list. Taps leave through the delegate or the callback members, each
 * tested first because it may be unset.
 */
#include "Wishes/detailWishHeadView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/UIViewDraw.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/WishViews.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const char* const kFont = "FZLTXHJW--GB1-0";

using wishviews::label;

// Interaction is switched on together with the recognizer, so a view that ignores touches by
// default still gets the tap. The recognizer owns the action, so whatever the action captures
// lives as long as the recognizer does.
void onTap(View& view, std::function<void()> action) {
    view.setUserInteractionEnabled(true);
    view.addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([action = std::move(action)](GestureRecognizer&) { action(); }));
}

std::shared_ptr<ImageView> separator(View& parent, double y) {
    auto line = std::make_shared<ImageView>(Image::named("wishDetailsepLine"));
    line->setFrame(Rect{0, y, detailWishHeadView::kWidth, 1});
    parent.addSubview(line);
    return line;
}

}  // namespace

std::shared_ptr<detailWishHeadView> detailWishHeadView::initWithFrame(const Rect& frame) {
    auto header = std::make_shared<detailWishHeadView>(frame);
    // Each tap action is attached once, however often a record is set.
    std::weak_ptr<View> weak = header;
    // Locked anew at each tap and null once the header is gone. A strong capture would be a cycle:
    // header, subview, recognizer, action, header. The static cast holds because the weak pointer
    // was made from this very header.
    auto self = [weak] { return std::static_pointer_cast<detailWishHeadView>(weak.lock()); };
    onTap(*header->headimage, [self] {
        if (auto h = self(); h && h->wishDetailDdelegate) h->wishDetailDdelegate->pushUserDetailView();
    });
    // helperTappable_ is read at the time of the tap, not here, because setReceiveModel changes it
    // with the record's state.
    onTap(*header->helpPersonHeadImage, [self] {
        if (auto h = self(); h && h->helperTappable_ && h->cheakOtherUserHome) h->cheakOtherUserHome();
    });
    onTap(*header->helpDetailCover, [self] {
        if (auto h = self(); h && h->comfirmSendBean) h->comfirmSendBean();
    });
    long index = 0;
    // Each action copies its own index, 0, 1 or 2. It equals the position in pictureAddresses,
    // since the layout puts address i into view i, so the viewer opens on the picture that was
    // tapped.
    for (const auto& picture : {header->wishImageView1, header->wishImageView2, header->wishImageView3}) {
        onTap(*picture, [self, index] {
            if (auto h = self()) h->openViewer(index);
        });
        ++index;
    }
    return header;
}

// Most frames here are provisional: layoutSubviewsFrame later moves the name, story, pictures and
// strip. Avatar, city and time keep theirs. The constructor adds no taps, since no shared pointer
// to the header exists yet.
detailWishHeadView::detailWishHeadView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    headimage = std::make_shared<ImageView>(Rect{10, 10, 37, 37});
    headimage->setImage(Image::named("default_avatar"));
    // Half of the side of 37, which makes the avatar round; the mask is needed so that the picture
    // itself is cut to that shape.
    headimage->layer()->setCornerRadius(18.5);
    headimage->layer()->setMasksToBounds(true);
    addSubview(headimage);
    trueNameLaber = label(*this, Rect{54, 10, 120, 20}, Font::boldSystem(14), Color::rgb(51, 51, 51));
    addressLaber = label(*this, Rect{54, 31, 150, 16}, Font::named(kFont, 12), Color::rgb(150, 150, 150));
    // Keeps 12 points free at the right: in a width of 320 the label runs from 178 to 308.
    wishTimeLaber = label(*this, Rect{frame.size.width - 12 - 130, 12, 130, 16}, Font::named(kFont, 12),
                          Color::rgb(150, 150, 150));
    wishTimeLaber->setTextAlignment(TextAlignment::Right);
    declareLaber = label(*this, Rect{15, 56, frame.size.width - 30, 20}, Font::named(kFont, 14), Color::rgb(51, 51, 51));
    // Zero lifts the line limit, so the story wraps to the height the layout measures for it.
    declareLaber->setNumberOfLines(0);
    long tag = 1;
    // The loop takes the members' addresses because it assigns them. The pictures start hidden and
    // are shown by the layout when the record has an address for them.
    for (auto* picture : {&wishImageView1, &wishImageView2, &wishImageView3}) {
        *picture = std::make_shared<ImageView>(Rect{0, 0, kPictureSide, kPictureSide});
        (*picture)->setTag(tag++);
        (*picture)->setContentMode(ContentMode::ScaleAspectFill);
        (*picture)->setClipsToBounds(true);
        (*picture)->setHidden(true);
        addSubview(*picture);
    }
    contantView = std::make_shared<View>(Rect{0, 80, kWidth, kStripHeight});
    contantView->setBackgroundColor(Color::white());
    separator(*contantView, 0);
    separator(*contantView, kStripHeight - 1);
    wishBeanLaber = label(*contantView, Rect{10, 5, 150, 30}, Font::boldSystem(16), Color::rgb(199, 82, 103));
    wishBeanLaber->setText("悬赏豆:");
    // Ends at 266, ten points before the helper's avatar, which starts at 276.
    helpState = label(*contantView, Rect{kWidth - 54 - 80, 8, 80, 24}, Font::named(kFont, 14), Color::rgb(102, 102, 102));
    helpState->setTextAlignment(TextAlignment::Right);
    helpState->setHidden(true);
    helpPersonHeadImage = std::make_shared<ImageView>(Rect{kWidth - 20 - 24, 8, 24, 24});
    helpPersonHeadImage->layer()->setCornerRadius(12);
    helpPersonHeadImage->layer()->setMasksToBounds(true);
    helpPersonHeadImage->setHidden(true);
    contantView->addSubview(helpPersonHeadImage);
    helpDetailCover = std::make_shared<ImageView>(Image::named("wishDetailStateHover"));
    helpDetailCover->setFrame(contantView->bounds());
    helpDetailCover->setHidden(true);
    // Added after the other parts of the strip, so that it lies above them and takes the taps
    // while it is shown.
    contantView->addSubview(helpDetailCover);
    addSubview(contantView);
}

// A null record is stored too: the viewer then finds no pictures, while the labels keep their
// texts and no layout runs.
void detailWishHeadView::setReceiveModel(const std::shared_ptr<WishTableListModel>& record) {
    receiveModel = record;
    if (!record) return;
    setImageWithURL(headimage, record->usr_img, Image::named("default_avatar"));
    trueNameLaber->setText(record->true_name);
    // The badge is made from the reputation, so each record gets a new one; without the removal
    // the old badge would stay underneath. Its x of 0 is provisional, since the layout puts it
    // beside the name.
    if (reputationBtn) reputationBtn->removeFromSuperview();
    reputationBtn = UIViewDraw::buttonWithReputionPoint(Value(record->reputation), Rect{0, 10, 60, 16});
    std::weak_ptr<View> weak = weak_from_this();
    reputationBtn->addTarget(
        [weak](Control&) {
            auto h = std::static_pointer_cast<detailWishHeadView>(weak.lock());
            if (h && h->reputionBtnClick) h->reputionBtnClick();
        },
        ControlEvents::TouchUpInside);
    addSubview(reputationBtn);
    addressLaber->setText(record->fromCity);
    wishTimeLaber->setText(ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(record->updateTm)).value_or(""));
    declareLaber->setText(record->story);
    wishBeanLaber->setText(kv::format("悬赏豆:%@颗", record->rewardBean));

    const long state = items::readInteger(Value(record->state));
    if (state == 10 || state == 2) {
        // Without a helper record the address is empty and the default avatar stands in.
        const std::string helper = record->helpInfoModel ? items::orEmpty(record->helpInfoModel->usr_img) : "";
        setImageWithURL(helpPersonHeadImage, helper, Image::named("default_avatar"));
        helpPersonHeadImage->setHidden(false);
        helpState->setHidden(false);
    }
    if (state == 10) {
        // In state 10 the record can keep the helper's avatar from answering taps through
        // falseHeadImageShow; state 2 ignores that flag.
        helperTappable_ = !record->falseHeadImageShow;
        helpState->setText("帮助中");
        // In state 10 only the wisher gets the cover, and with it the tap that calls
        // comfirmSendBean.
        helpDetailCover->setHidden(!record->isWishedByCurrentUser());
    } else if (state == 2) {
        helperTappable_ = true;
        helpState->setText("已帮助");
        helpDetailCover->setHidden(true);
    }
    // Has to come last: it measures the texts just set and places the badge just made.
    layoutSubviewsFrame();
}

// Works from top to bottom, each frame resting on the one before. A story measured at 33.4 high
// starts at 56, is rounded up to 34 and ends at 90. With two pictures these sit at y 105, x 15 and
// 119, and end at 195; the strip starts at 201 and the header is 241 high. Without pictures the
// strip starts at 90 and the header is 130 high.
void detailWishHeadView::layoutSubviewsFrame() {
    const Size name = measureText(trueNameLaber->text(), trueNameLaber->font(), {120, 25});
    // The cap leaves room for the badge: a name 80 wide puts it at x 136, the longest name at 176.
    trueNameLaber->setFrame(Rect{54, 10, std::min(name.width, 120.0), 20});
    if (reputationBtn) {
        Rect badge = reputationBtn->frame();
        badge.origin = {trueNameLaber->frame().maxX() + 2, 12};
        reputationBtn->setFrame(badge);
    }
    const double textWidth = frame().size.width - 30;
    const Size story = measureText(declareLaber->text(), declareLaber->font(), {textWidth, 1000});
    declareLaber->setFrame(Rect{15, headimage->frame().maxY() + 9, textWidth, std::ceil(story.height)});
    const auto pictures = receiveModel ? receiveModel->pictureAddresses() : std::vector<std::string>{};
    double stripY = declareLaber->frame().maxY();
    long i = 0;
    for (const auto& view : {wishImageView1, wishImageView2, wishImageView3}) {
        // A view without an address is hidden again, which matters when a later record has fewer
        // pictures than the last one.
        const bool shown = static_cast<std::size_t>(i) < pictures.size();
        view->setHidden(!shown);
        if (shown) {
            view->setFrame(Rect{declareLaber->frame().origin.x + (kPictureSide + 14) * static_cast<double>(i),
                                declareLaber->frame().maxY() + 15, kPictureSide, kPictureSide});
            setImageWithURL(view, pictures[static_cast<std::size_t>(i)], Image::named("home_cell_image_default"));
            stripY = view->frame().maxY() + 6;
        }
        ++i;
    }
    contantView->setFrame(Rect{0, stripY, kWidth, kStripHeight});
    // Only the size is reported; the header's own frame stays as it was until the owner applies
    // it.
    headViewSize = Size{kWidth, contantView->frame().maxY()};
}

// Needs a header held by a shared pointer, as initWithFrame returns it; shared_from_this would
// throw otherwise.
void detailWishHeadView::openViewer(long index) {
    auto viewer = LumenImageViewer::init();
    viewer->imageDatasource = std::static_pointer_cast<detailWishHeadView>(shared_from_this());
    viewer->initialIndex = index;
    viewer->presentFromRootViewController();
}

long detailWishHeadView::numberImagesForImageViewer(LumenImageViewer&) {
    return receiveModel ? static_cast<long>(receiveModel->pictureAddresses().size()) : 0;
}

// An index outside the list gives an empty string, which imageDefaultAtIndex takes as its sign to
// show the logo.
std::string detailWishHeadView::imageURLAtIndex(long index, LumenImageViewer&) {
    const auto pictures = receiveModel ? receiveModel->pictureAddresses() : std::vector<std::string>{};
    if (index < 0 || static_cast<std::size_t>(index) >= pictures.size()) return {};
    return pictures[static_cast<std::size_t>(index)];
}

ImagePtr detailWishHeadView::imageDefaultAtIndex(long index, LumenImageViewer& viewer) {
    // An address names no bundle picture; a missing entry shows the share logo.
    if (imageURLAtIndex(index, viewer).empty()) return Image::named("logo_default_share");
    return nullptr;
}

// Two indexes meet here: index is the picture's place in the record, buttonIndex the button chosen
// on the sheet, where only 0 goes on to the form.
void detailWishHeadView::menuButtonDidTappedAtIndex(long index, View* currentShowView) {
    std::weak_ptr<View> weak = weak_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        "您正在举报当前图片", "取消",
        [currentShowView](const std::shared_ptr<ActionSheet>& sheet) {
            if (currentShowView) sheet->showInView(*currentShowView);
        },
        [weak, index](long buttonIndex, const std::string&) {
            auto h = std::static_pointer_cast<detailWishHeadView>(weak.lock());
            if (!h || buttonIndex != 0) return;
            auto form = ComplainViewController::init();
            form->type = "WISH";
            form->turename = "";
            // The list is read when the button is pressed, so the index is checked again; if it no
            // longer fits, the form opens without a picture address.
            const auto pictures = h->receiveModel ? h->receiveModel->pictureAddresses() : std::vector<std::string>{};
            if (index >= 0 && static_cast<std::size_t>(index) < pictures.size())
                form->bcontent = pictures[static_cast<std::size_t>(index)];
            form->index = ComplainViewController::kPictureIndex;
            if (h->wishDetailDdelegate) h->wishDetailDdelegate->pushInformViewControll(form);
            NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
        },
        "举报");
}

}  // namespace kv
