/*
 * Loads the share masters of one channel and lays them out as tiles inside a single table row.
 * When the view loads, the screen asks the record class for the list, which turns the answer's
 * dictionaries into models and hands them back through one callback. The screen keeps them in
 * masters, and the row's height, its tiles and the taps all work from that vector by index. The
 * plate model has to be set before the view loads, because its channel id goes into the request. A
 * tile's tag is its index plus 1000, and pushInfoAction turns it back into a master.
 */
#include "Home/ShareMasterViewController.h"

#include <algorithm>

#include "Foundation/ApiTypes.h"
#include "Home/HomePlateModel.h"
#include "Home/PlateChannelModel.h"
#include "Items/ItemReadings.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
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
#include "ui/TableViewCell.h"
#include "ui/Toast.h"

namespace kv {

// --- Record ---------------------------------------------------------------------------------------

std::shared_ptr<ShareMasterModel> ShareMasterModel::allocWithNetDict(const Value& element) {
    // Each field is an optional text, so the screen supplies an empty string with value_or
    // wherever a value is missing.
    auto master = std::make_shared<ShareMasterModel>();
    master->fromCity = items::readText(element["fromCity"]);
    master->isFriend = items::readText(element["isFriend"]);
    master->nickName = items::readText(element["nickName"]);
    master->rank = items::readText(element["rank"]);
    master->userCount = items::readText(element["userCount"]);
    master->userId = items::readText(element["userId"]);
    master->usr_img = items::readText(element["usr_img"]);
    return master;
}

void ShareMasterModel::requestShareMasterInfo(const std::string& userId, const std::string& channelId,
                                              Finish finish) {
    // The ticket is sent as empty text when the user model has none, so the request goes out
    // either way.
    const Value parameters = Value::dictionary({{"userId", userId},
                                                {"ticket", UserModel::sharedUser()->ticket().value_or("")},
                                                {"channelId", channelId}});
    postHomeRequest(ApiType::ChannelMasters, parameters,
                    [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
                        // An empty finish ends here, before the answer is read.
                        if (!finish) return;
                        if (error) {
                            finish({}, error);
                            return;
                        }
                        std::vector<std::shared_ptr<ShareMasterModel>> list;
                        const Value& res = answer["res"];
                        // An answer whose "res" is not an array counts as success with no masters:
                        // finish gets an empty list and no error.
                        if (res.isArray()) {
                            for (const Value& element : res.asArray()) {
                                // Entries that are not dictionaries are skipped, so the list can
                                // be shorter than the array while keeping its order.
                                if (element.isDictionary()) list.push_back(allocWithNetDict(element));
                            }
                        }
                        finish(list, std::nullopt);
                    });
}

Value ShareMasterModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    // The table pairs each key with a pointer to its field, so nothing is copied until a value is
    // stored. A new field needs its entry here to appear in the dictionary and in description().
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"fromCity", &fromCity}, {"isFriend", &isFriend}, {"level", &level},     {"nickName", &nickName},
        {"rank", &rank},         {"userId", &userId},     {"usr_img", &usr_img}, {"userCount", &userCount},
    };
    for (const auto& [key, field] : fields) {
        // The first star follows the pointer, the second opens the optional. An unset field leaves
        // its key out, while one set to empty text keeps it.
        if (*field) dictionary.set(key, **field);
    }
    return dictionary;
}

std::string ShareMasterModel::description() const { return convertToDictionary().description(); }

// --- Screen ---------------------------------------------------------------------------------------

namespace {

const char kFont[] = "FZLTXHJW--GB1-0";

std::shared_ptr<Label> addLabel(View& into, const Rect& frame, double size, const Color& color,
                                const std::string& text, TextAlignment alignment = TextAlignment::Left) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::named(kFont, size));
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setText(text);
    into.addSubview(label);
    return label;
}

// "分享数 N": the words dark grey, the number black and larger on the small tiles.
AttributedText countText(const std::string& count, double wordSize, double numberSize) {
    AttributedText text("分享数 " + count);
    // Ranges count UTF-16 units: the three words' characters take 0 to 2, and the rest starts at
    // the space. For the count "12" the length is 6 and the second range is {3, 3}; with an empty
    // count it is still {3, 1}, covering the space, so the length never goes below zero.
    const std::size_t length = utf16Length(text.text);
    text.addColor(Range{0, 3}, Color::rgb(76, 76, 76)).addFont(Range{0, 3}, Font::named(kFont, wordSize));
    text.addColor(Range{3, length - 3}, Color::black()).addFont(Range{3, length - 3}, Font::named(kFont, numberSize));
    return text;
}

}  // namespace

ShareMasterViewController::~ShareMasterViewController() {
    // The table holds plain pointers to this screen and is shared, so it may outlive it; both are
    // cleared first. Without a loaded view there is no table to clear.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

Rect ShareMasterViewController::tileFrame(long index) {
    // The first three tiles form one block: the large one down to 190 on the left, two small ones
    // stacked to its right.
    if (index == 0) return Rect{25, 10, 179.5, 180};
    if (index == 1) return Rect{205, 10, 90, 89.5};
    if (index == 2) return Rect{205, 100, 90, 89.5};
    static const double kColumns[] = {25, 115.5, 205.5};
    // From index 3 on the tiles run in three columns, and the integer division gives the row.
    // Index 3 lands at y 190.5, just under the block; index 7 takes column 1 and row 2, so x 115.5
    // and y 280.5.
    return Rect{kColumns[index % 3], 100.5 + 90 * static_cast<double>(index / 3), 89.5, 89.5};
}

double ShareMasterViewController::rowHeight(long masters) {
    if (masters <= 0) return 500;
    // The last tile is always in the lowest row, so its bottom edge sets the height. Twelve
    // masters end at 460, which with the margin of 10 stays under 500; the thirteenth ends at 550
    // and gives 560.
    return std::max(500.0, tileFrame(masters - 1).maxY() + 10);
}

void ShareMasterViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("分享达人");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setBackgroundColor(Color::clear());
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    ProgressOverlay::showAddedTo(*view(), true);
    // The request may outlast the screen, so the callback holds it weakly and does nothing once it
    // is gone. shared_from_this needs the screen to be owned by a shared pointer, as init() makes
    // it.
    std::weak_ptr<ViewController> weak = shared_from_this();
    const std::string channelId = plateModel ? plateModel->channelId.value_or("") : std::string();
    ShareMasterModel::requestShareMasterInfo(
        UserModel::sharedUser()->userId().value_or(""), channelId,
        [weak](const auto& list, const std::optional<Error>& error) {
            auto screen = std::dynamic_pointer_cast<ShareMasterViewController>(weak.lock());
            if (!screen) return;
            // The overlay goes before the error check, so it is taken down on failure as well as
            // on success.
            ProgressOverlay::hideFor(*screen->view(), true);
            if (error) {
                Toast::show(*screen->view(), error->localizedDescription, 1.5);
                return;
            }
            // The answer is appended to masters, and the reload that follows rebuilds the row and
            // its height from the grown vector.
            screen->masters.insert(screen->masters.end(), list.begin(), list.end());
            screen->tableView->reloadData();
        });
}

std::shared_ptr<TableViewCell> ShareMasterViewController::cellForRow(TableView& table, const IndexPath&) {
    auto cell = table.dequeueReusableCell("ShareMasterTable");
    if (!cell) {
        // Style and background are set once, at creation; a reused cell keeps them and only its
        // tiles are rebuilt.
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "ShareMasterTable");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
    }
    // The tiles of an earlier fill go first.
    for (const auto& old : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews())) old->removeFromSuperview();
    std::weak_ptr<ViewController> weak = shared_from_this();
    for (std::size_t i = 0; i < masters.size(); ++i) {
        const ShareMasterModel& master = *masters[i];
        const long index = static_cast<long>(i);
        const bool large = index == 0;
        auto tile = std::make_shared<Button>(tileFrame(index));
        tile->setTag(1000 + index);
        tile->setAccessibilityLabel(master.nickName.value_or(""));
        tile->setItem("master:" + master.userId.value_or(""));
        tile->setBackgroundColor(large || index % 2 == 0 ? Color::rgb(244, 221, 213) : Color::rgb(243, 213, 203));
        // Small tiles alternate by parity, but indexes 1 and 2 sit one above the other beside the
        // large tile and both take the darker shade. From index 3 on, odd is darker and even
        // lighter.
        if (index == 1 || index == 2) tile->setBackgroundColor(Color::rgb(243, 213, 203));
        // The handler keeps the index by value and the screen weakly, so a tile does not keep its
        // screen alive.
        tile->addTarget([weak, index](auto&&...) {
            if (auto screen = std::dynamic_pointer_cast<ShareMasterViewController>(weak.lock())) {
                screen->pushInfoAction(1000 + index);
            }
        }, ControlEvents::TouchUpInside);
        auto avatar = std::make_shared<ImageView>(large ? Rect{55.5, 32, 65, 65} : Rect{23, 10, 44, 44});
        // About half the avatar's side (65 or 44), which together with the clipping makes the
        // picture round.
        avatar->layer()->setCornerRadius(large ? 32 : 22);
        avatar->setClipsToBounds(true);
        setImageWithURL(avatar, master.usr_img.value_or(""), Image::named(large ? "img_master_big" : "img_master_small"));
        tile->addSubview(avatar);
        const std::string count = master.userCount.value_or("");
        // The large tile carries a badge where the small ones print the rank.
        if (large) {
            auto badge = std::make_shared<ImageView>(Rect{99, 17, 25, 25});
            badge->setImage(Image::named("img_share_master"));
            tile->addSubview(badge);
            addLabel(*tile, Rect{25, 117, 130, 18}, 17, Color::rgb(233, 62, 22), master.nickName.value_or(""),
                     TextAlignment::Center);
            addLabel(*tile, Rect{25, 145, 140, 27}, 17, Color::black(), "", TextAlignment::Right)
                ->setAttributedText(countText(count, 17, 17));
        } else {
            addLabel(*tile, Rect{6, 6, 30, 13}, 12, Color::rgb(76, 76, 76), master.rank.value_or(""));
            addLabel(*tile, Rect{10, 59, 70, 15}, 9, Color::rgb(232, 58, 22), master.nickName.value_or(""),
                     TextAlignment::Center);
            addLabel(*tile, Rect{20, 70, 64, 16}, 9, Color::black(), "", TextAlignment::Right)
                ->setAttributedText(countText(count, 9, 15));
        }
        cell->contentView()->addSubview(tile);
    }
    return cell;
}

void ShareMasterViewController::pushInfoAction(long tag) {
    const long index = tag - 1000;
    // A tag outside the current list opens nothing, which also keeps the cast to an unsigned index
    // valid.
    if (index < 0 || static_cast<std::size_t>(index) >= masters.size()) return;
    const ShareMasterModel& master = *masters[static_cast<std::size_t>(index)];
    auto circle = OtherCommuntiyViewController::init();
    circle->otherUserId = master.userId.value_or("");
    circle->otherNickName = master.nickName.value_or("");
    // Outside a navigation stack the prepared screen is simply dropped.
    if (auto* navigation = navigationController()) navigation->pushViewController(circle, true);
}

}  // namespace kv
