// The first-start channel chooser of the channel page: a window of its own
// over everything, with a grid of channel icons, the name and description of
// the channel under the finger and a confirm button that stores the choice
// and loads that channel.
#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Home/HomePlateModel.h"
#include "Home/SharePlateViewController.h"
#include "Shell/AppDelegate.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TextLayout.h"
#include "ui/Window.h"

namespace kv {
namespace {

constexpr const char* kFontName = "FZLTXHJW--GB1-0";
const Color kAccent = Color::rgb(232, 58, 22);

}  // namespace

double SharePlateViewController::getHeightWithString(const std::string& text, double width,
                                                     const std::string& fontName, double size) {
    return measureText(text, Font::named(fontName, size), Size{width, kTextUnbounded}).height;
}

void SharePlateViewController::showChooseView() {
    _window = std::make_shared<Window>(Screen::bounds());
    _window->setBackgroundColor(kAccent);
    _window->makeKeyAndVisible();
    drawMainView();
}

void SharePlateViewController::chooserAnswered() {
    // A chooser brought up before its channels came shows them as they come
    // (or tells that they did not), instead of standing empty.
    if (!_window) return;
    for (const auto& subview : std::vector<std::shared_ptr<View>>(_window->subviews())) subview->removeFromSuperview();
    drawMainView();
}

void SharePlateViewController::drawMainView() {
    const double viewWidth = view()->bounds().size.width;
    const double viewHeight = view()->bounds().size.height;
    auto heading = std::make_shared<Label>(Rect{0, 35, 320, 15});
    heading->setBackgroundColor(Color::clear());
    heading->setTextAlignment(TextAlignment::Center);
    heading->setTextColor(Color::rgb(128, 0, 0));
    heading->setText("进入你感兴趣的分类吧");
    _window->addSubview(heading);

    // Without the channel list there is nothing to choose: the failure is
    // told, and no empty grid or blank name stands for the missing channels;
    // the panel stays as the confirm button's ground (it then only closes).
    const bool told = _channelsFailed && _dataArray.empty();
    if (told) Tool::showTipsOnViewWithText(kGeneralErrorText);
    if (_plateTable) {
        _plateTable->setDataSource(nullptr);
        _plateTable->setDelegate(nullptr);
    }
    _plateTable = std::make_shared<TableView>(Rect{0, 65, viewWidth, 200}, TableViewStyle::Plain);
    _plateTable->setBackgroundColor(Color::clear());
    _plateTable->setSeparatorStyle(TableViewSeparatorStyle::None);
    _plateTable->setShowsVerticalScrollIndicator(false);
    _plateTable->setDataSource(this);
    _plateTable->setDelegate(this);
    if (!told) _window->addSubview(_plateTable);

    auto panel = std::make_shared<View>(Rect{0, 260, 320, viewHeight});
    panel->setBackgroundColor(Color::rgb(245, 240, 235));
    _window->addSubview(panel);

    // An empty channel list leaves the labels empty; the confirm button then only closes.
    const auto first = _dataArray.empty() ? nullptr : _dataArray.front();
    const std::string name = first ? first->name.value_or("") : std::string();
    const std::string detail = first ? first->detailInfo.value_or("") : std::string();
    _chooseTitle = std::make_shared<Label>(Rect{25, 15, 260, 20});
    _chooseTitle->setBackgroundColor(Color::clear());
    _chooseTitle->setTextColor(Color::black());
    _chooseTitle->setFont(Font::boldSystem(16));
    _chooseTitle->setText(name);
    if (!told) panel->addSubview(_chooseTitle);
    _introduceLabel =
        std::make_shared<Label>(Rect{25, 40, 270, getHeightWithString(detail, 270, kFontName, 14)});
    _introduceLabel->setBackgroundColor(Color::clear());
    _introduceLabel->setTextColor(Color::black());
    _introduceLabel->setFont(Font::named(kFontName, 14));
    _introduceLabel->setNumberOfLines(0);
    _introduceLabel->setLineBreakMode(LineBreakMode::WordWrap);
    _introduceLabel->setText(detail);
    if (!told) panel->addSubview(_introduceLabel);

    auto sure = std::make_shared<Button>(Rect{14, _window->bounds().size.height - 80, 290, 40});
    sure->setBackgroundColor(Color::clear());
    sure->setTitle("确定");
    sure->setTitleColor(kAccent);
    sure->titleLabel()->setFont(Font::named(kFontName, 18));
    sure->layer()->setCornerRadius(6);
    sure->layer()->setBorderWidth(1);
    sure->layer()->setBorderColor(kAccent);
    sure->addTarget(weakCall(*this, &SharePlateViewController::sureBtnAction), ControlEvents::TouchUpInside);
    _window->addSubview(sure);
}

std::shared_ptr<TableViewCell> SharePlateViewController::chooserRow(TableView& table) {
    auto cell = table.dequeueReusableCell("HomePlateTable");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTable");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    for (const auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews()))
        subview->removeFromSuperview();
    std::weak_ptr<SharePlateViewController> weak =
        std::static_pointer_cast<SharePlateViewController>(shared_from_this());
    static constexpr double kColumnX[] = {34, 125, 220};
    for (std::size_t i = 0; i < _dataArray.size(); ++i) {
        auto button =
            std::make_shared<Button>(Rect{kColumnX[i % 3], 15 + 84 * static_cast<double>(i / 3), 55, 55});
        button->layer()->setCornerRadius(27.5);
        button->setClipsToBounds(true);
        button->setBackgroundColor(Color::clear());
        const std::string placeholder = _imageArray.empty()
                                            ? std::string("img_home_plate55")
                                            : _imageArray[std::min(i, _imageArray.size() - 1)];
        setImageWithURL(button, _dataArray[i]->icon.value_or(""), ControlState::Normal,
                        Image::named(placeholder));
        const bool highlighted = _isSelected && static_cast<long>(i) == _choosePage;
        button->setHighlighted(highlighted);
        if (highlighted) {
            button->layer()->setBorderWidth(3);
            button->layer()->setBorderColor(Color::white());
        }
        button->setTag(1000 + static_cast<long>(i));
        button->setAccessibilityLabel(_dataArray[i]->name.value_or(""));
        // Each icon stands for its channel: the one beside it is another.
        button->setItem("channel:" + _dataArray[i]->channelId.value_or(_dataArray[i]->code.value_or("")));
        button->addTarget(
            [weak](Control& sender) {
                if (auto page = weak.lock()) page->choosePlateAction(sender.tag());
            },
            ControlEvents::TouchUpInside);
        cell->contentView()->addSubview(button);
    }
    return cell;
}

void SharePlateViewController::choosePlateAction(long tag) {
    const long index = tag - 1000;
    if (index < 0 || static_cast<std::size_t>(index) >= _dataArray.size()) return;
    _chooseNum = index;
    const auto& plate = *_dataArray[static_cast<std::size_t>(index)];
    const std::string detail = plate.detailInfo.value_or("");
    _introduceLabel->setText(detail);
    // Each description gets the height it needs, not the first channel's.
    Rect frame = _introduceLabel->frame();
    frame.size.height = getHeightWithString(detail, 270, kFontName, 14);
    _introduceLabel->setFrame(frame);
    _chooseTitle->setText(plate.name.value_or(""));
    _isSelected = true;
    _choosePage = index;
    _plateTable->reloadData();
}

void SharePlateViewController::sureBtnAction() {
    if (_window) {
        // Hidden and let go, the app's own window takes the keys again.
        _window->setHidden(true);
        _window.reset();
        if (auto main = AppDelegate::shared()->window) main->makeKeyWindow();
    }
    if (_dataArray.empty()) return;
    const std::size_t index =
        std::min(static_cast<std::size_t>(std::max(0L, _chooseNum)), _dataArray.size() - 1);
    const ChannelChoice choice = ChannelChoice::fromRecord(*_dataArray[index]);
    choice.store();
    setTitle("首页");
    ProgressOverlay::showAddedTo(*view(), true);
    loadChannel(choice.channelCode, choice.channelId, LoadStart::ChooserConfirm);
}

}  // namespace kv
