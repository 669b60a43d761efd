/*
 * Turns the server's discovery list into records and shows a record as a table row. Each
 * dictionary in the answer becomes one DiscoveryModel, and the row's setItem takes such an entry,
 * picks the article or activity layout by its type, then fills and positions the views. The row
 * builds the views of both layouts once and afterwards only hides, shows and refills them, so a
 * reused row can change layout. DiscoverModel is a separate reading of the same list request, with
 * its own field names, and the row does not use it.
 */
#include "Home/DiscoveryModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Foundation/ApiTypes.h"
#include "Home/HomePlateModel.h"
#include "foundation/Text.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

// --- Record ----------------------------------------------------------------------------------------

std::shared_ptr<DiscoveryModel> DiscoveryModel::allocWithNetDict(const Value& element) {
    auto entry = std::make_shared<DiscoveryModel>();
    // The element has two halves: "detailInfo" describes the entry itself, "relateToInfo" further
    // down holds its counters.
    const Value& detail = element["detailInfo"];
    entry->type = detail["_type"].stringValue();
    entry->content = detail["content"].stringValue();
    entry->createTm = detail["createTm"].stringValue();
    const Value& act = detail["extraInfoInACT"];
    // Without a dictionary here the four activity texts stay empty, and convertToDictionary then
    // leaves their keys out.
    if (act.isDictionary()) {
        entry->activityHost = act["activityHost"].stringValue();
        entry->activityLocation = act["activityLocation"].stringValue();
        entry->activityTime = act["activityTime"].stringValue();
        entry->activityType = act["activityType"].stringValue();
    }
    // Normalised to an array, so setItem can ask for the first picture and convertToDictionary can
    // write the list without meeting another kind of value.
    entry->imgs = detail["imgs"].isArray() ? detail["imgs"] : Value::array();
    entry->isRedirect = detail["isRedirect"].stringValue();
    entry->redirectUrl = detail["redirectUrl"].stringValue();
    entry->source = detail["source"].stringValue();
    entry->state = detail["state"].stringValue();
    entry->title = detail["title"].stringValue();
    entry->activityId = detail["id"].stringValue();
    const Value& relate = element["relateToInfo"];
    if (relate.isDictionary()) {
        entry->relationNum = relate["relationNum"].stringValue();
        entry->commentNum = relate["commentNum"].stringValue();
    }
    return entry;
}

void DiscoveryModel::requestDiscoveryList(const std::string& minTm, Finish finish) {
    const Value parameters = Value::dictionary({{"pageSize", "20"}, {"minTm", minTm}});
    postHomeRequest(ApiType::DiscoveryList, parameters,
                    [finish = std::move(finish)](const Value& answer, const std::optional<Error>& error) {
        if (!finish) return;
        if (error) {
            // A failure is told apart by the error, not by the list: a successful answer with no
            // entries also gives an empty list, but with no error.
            finish({}, error);
            return;
        }
        std::vector<std::shared_ptr<DiscoveryModel>> list;
        const Value& infos = answer.valueForKeyPath("res.infos");
        if (infos.isArray()) {
            for (const Value& element : infos.asArray()) {
                // Elements that are not dictionaries are skipped, so the list can be shorter than
                // the answer's array and holds no null entries.
                if (element.isDictionary()) list.push_back(allocWithNetDict(element));
            }
        }
        finish(list, std::nullopt);
    });
}

// Texts that are empty get no key, so a reader cannot tell an absent field from an empty one. The
// id is written as "activityId", not as the "id" that allocWithNetDict reads, and the activity's
// facts sit at the top level.
Value DiscoveryModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    const std::pair<const char*, const std::string*> texts[] = {
        {"_type", &type},
        {"content", &content},
        {"createTm", &createTm},
        {"activityHost", &activityHost},
        {"activityLocation", &activityLocation},
        {"activityTime", &activityTime},
        {"activityType", &activityType},
        {"isRedirect", &isRedirect},
        {"redirectUrl", &redirectUrl},
        {"source", &source},
        {"state", &state},
        {"title", &title},
        {"activityId", &activityId},
        {"commentNum", &commentNum},
    };
    for (const auto& [key, field] : texts) {
        if (!field->empty()) dictionary.set(key, *field);
    }
    // An empty array is written as well; only an `imgs` that was never given an array is left out.
    if (imgs.isArray()) dictionary.set("imgs", imgs);
    return dictionary;
}

std::string DiscoveryModel::description() const { return convertToDictionary().description(); }

// --- Row ------------------------------------------------------------------------------------------

namespace {

const Color kGrey = Color::rgb(102, 102, 102);
const Color kRose = Color::rgb(199, 82, 103);

// The parent view and the returned pointer share the label, so the row can keep it as a member and
// change it later.
std::shared_ptr<Label> addLabel(View& into, const Rect& frame, const Font& font, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    into.addSubview(label);
    return label;
}

// Finds the picture's spinner by its tag or creates it on first use. A reused row therefore
// restarts the one it has instead of stacking another on each setItem. The tag must stay the same
// in the lookup and in setTag, or the lookup would miss it.
std::shared_ptr<ActivityIndicatorView> spinnerIn(ImageView& picture, Point centre) {
    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(picture.viewWithTag(7001));
    if (!spinner) {
        spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        spinner->setTag(7001);
        spinner->setFrame(Rect{0, 0, 15, 15});
        picture.addSubview(spinner);
    }
    spinner->setCenter(centre);
    spinner->setHidden(false);
    spinner->startAnimating();
    return spinner;
}

void loadFirstPicture(const std::shared_ptr<ImageView>& picture, const std::string& address, Point spinnerCentre) {
    // Held weakly: the picture owns the spinner as its subview, and a load that ends after the row
    // is gone finds nothing to stop.
    std::weak_ptr<ActivityIndicatorView> spinner = spinnerIn(*picture, spinnerCentre);
    // The default picture stands in until the load ends. The completion ignores its error, so the
    // spinner stops after a failed load just as after a good one.
    setImageWithURL(picture, address, Image::named("home_cell_image_default"), ImageLoadOptions::None, {},
                    [spinner](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                        if (auto shown = spinner.lock()) {
                            shown->stopAnimating();
                            shown->setHidden(true);
                        }
                    });
}

}  // namespace

// Places the name 3 points after the visible number, or after the label's edge when the number is
// too wide for it. With the label at 90 and 40 wide, a text of 25.6 gives 90 + 25.6 + 3 = 118.6,
// and a text of 52 gives 90 + 40 + 3 = 133.
double DiscoveryTableViewCell::counterNameX(double numberX, double numberLabelWidth, double textWidth) {
    // Only whole points are compared, so a text of 40.5 in a label of 40 counts as not smaller and
    // the label's width is used.
    const double width = std::trunc(textWidth) < std::trunc(numberLabelWidth) ? textWidth : numberLabelWidth;
    return numberX + width + 3;
}

// Both layouts are laid over each other from the same top left corner. Until showLayout has hidden
// one of them they overlap, so a new row needs setItem before it is shown.
DiscoveryTableViewCell::DiscoveryTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    View& box = *contentView();
    const std::string font = "FZLTXHJW--GB1-0";

    activityImage = std::make_shared<ImageView>(Rect{12, 15, 66, 96});
    // Filling keeps the picture's proportions and lets it spill over its frame; the clipping below
    // cuts that off, or it would cover the texts beside it.
    activityImage->setContentMode(ContentMode::ScaleAspectFill);
    activityImage->setClipsToBounds(true);
    box.addSubview(activityImage);
    activitytitleLabel = addLabel(box, Rect{90, 12, 218, 20}, Font::named(font, 15), Color::black());
    activityTimeLabel = addLabel(box, Rect{90, 36, 218, 16}, Font::system(12), kGrey);
    activityLocationLabel = addLabel(box, Rect{90, 54, 218, 16}, Font::system(12), kGrey);
    activityTypeLabel = addLabel(box, Rect{90, 72, 160, 16}, Font::system(12), kGrey);
    statesLabel = addLabel(box, Rect{250, 72, 58, 16}, Font::system(12), kGrey);
    statesLabel->setTextAlignment(TextAlignment::Right);
    relateNumLabel = addLabel(box, Rect{90, 93, 40, 20}, Font::boldSystem(16), kRose);
    relateNameLabel = addLabel(box, Rect{133, 93, 30, 20}, Font::system(12), kGrey);
    lineLabel = addLabel(box, Rect{166, 97, 1, 12}, Font::system(12), kGrey);
    commentLabel = addLabel(box, Rect{173, 93, 120, 20}, Font::system(16), kRose);

    infoImage = std::make_shared<ImageView>(Rect{12, 15, 80, 60});
    infoImage->setContentMode(ContentMode::ScaleAspectFill);
    infoImage->setClipsToBounds(true);
    box.addSubview(infoImage);
    infotitleLabel = addLabel(box, Rect{102, 12, 206, 20}, Font::named(font, 15), Color::black());
    infoContentLabel = addLabel(box, Rect{102, 34, 206, 48}, Font::system(13), kGrey);
    commentNunLabel = addLabel(box, Rect{102, 86, 120, 16}, Font::system(11), kGrey);
    // One point high and without text, this label serves as the line along the row's bottom edge.
    // setItem gives it its colour and showLayout moves it to the height of the current layout.
    sourceLabel = addLabel(box, Rect{0, kCellHeight - 1, 320, 1}, Font::system(11), kGrey);
}

// Every view but the bottom line belongs to exactly one of the two lists, and each call sets both,
// so nothing of the previous layout remains on a reused row. A new view has to join the list of
// its layout.
void DiscoveryTableViewCell::showLayout(bool article) {
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{
             activityImage, activitytitleLabel, activityTimeLabel, activityLocationLabel, activityTypeLabel,
             statesLabel, relateNumLabel, relateNameLabel, lineLabel, commentLabel}) {
        view->setHidden(article);
    }
    for (const auto& view :
         std::initializer_list<std::shared_ptr<View>>{infoImage, infotitleLabel, infoContentLabel, commentNunLabel}) {
        view->setHidden(!article);
    }
    // The height comes from heightForType, which the table's delegate uses as well, so line and
    // row end agree: y is 109 for an article (110 - 1) and 125 for an activity (126 - 1).
    sourceLabel->setFrame(Rect{0, heightForType(article ? "1" : "2") - 1, 320, 1});
}

// Fills the labels of both layouts whichever is visible; showLayout alone decides what is seen.
// Only the picture is loaded for the visible layout.
void DiscoveryTableViewCell::setItem(const std::shared_ptr<DiscoveryModel>& entry) {
    item = entry;
    if (!entry) return;
    const bool article = entry->type == "1";
    showLayout(article);
    setBackgroundColor(Color::white());

    activityTimeLabel->setText("时间 " + entry->activityTime);
    activityLocationLabel->setText("地点 " + entry->activityLocation);
    activityTypeLabel->setText("类型 " + entry->activityType);
    if (entry->state == "ON") statesLabel->setText("进行中");
    if (entry->state == "OFF") statesLabel->setText("已下架");
    if (entry->state == "OVER") statesLabel->setText("已结束");

    // The index is spelled as a size_t because a bare 0 is also a null pointer constant and could
    // be taken for a text key. An entry without pictures yields an empty address.
    const std::string first = entry->imgs.isArray() && !entry->imgs.empty()
                                  ? entry->imgs[std::size_t{0}].stringValue()
                                  : std::string();
    if (article) {
        // The spinner's point is the middle of the picture in its own coordinates: 40, 30 for 80
        // by 60 here, and 33, 48 for 66 by 96 below. Changing a picture's size means changing its
        // point.
        loadFirstPicture(infoImage, first, Point{40, 30});
    } else {
        loadFirstPicture(activityImage, first, Point{33, 48});
    }
    sourceLabel->setBackgroundColor(Color::rgb(225, 225, 225));
    lineLabel->setBackgroundColor(Color::rgb(200, 200, 200));

    if (!entry->relationNum.empty()) relateNumLabel->setText(entry->relationNum);
    // Measured after the number is set, since the positions below follow from the width of the
    // text now in the label.
    const double textWidth = measureText(relateNumLabel->text(), relateNumLabel->font()).width;
    const Rect number = relateNumLabel->frame();
    const double x = counterNameX(number.origin.x, number.size.width, textWidth);
    relateNameLabel->setFrame(Rect{x, relateNameLabel->frame().origin.y, relateNameLabel->frame().size.width,
                                   relateNameLabel->frame().size.height});
    relateNameLabel->setText("收藏");
    // The offsets repeat the spacing of the constructor: with x at its largest, 133, the divider
    // is at 166 and the comments at 173. A shorter number moves all three to the left together.
    lineLabel->setFrame(Rect{x + 33, lineLabel->frame().origin.y, 1, lineLabel->frame().size.height});
    commentLabel->setFrame(Rect{x + 40, commentLabel->frame().origin.y, commentLabel->frame().size.width,
                                commentLabel->frame().size.height});
    // The count large and coloured, "评论" small and black.
    AttributedText comments(entry->commentNum + " 评论");
    // Counted in UTF-16 units, in which each of the two last characters is one unit. "12 评论" has
    // length 5, so the range 0 to 2 covers "12 " in rose and the range from 3 covers the word in
    // black. The fixed ending keeps the length at 3 or more, so subtracting 2 cannot wrap below
    // zero, even without a count.
    const std::size_t length = utf16Length(comments.text);
    comments.addColor(Range{0, length - 2}, kRose).addFont(Range{0, length - 2}, Font::system(16));
    comments.addColor(Range{length - 2, 2}, Color::black()).addFont(Range{length - 2, 2}, Font::system(12));
    commentLabel->setAttributedText(comments);

    infotitleLabel->setText(entry->title);
    activitytitleLabel->setText(entry->title);
    infoContentLabel->setText(entry->content);
    infoContentLabel->setLineBreakMode(LineBreakMode::WordWrap);
    // Zero lifts the limit on lines, so the text wraps for as long as the label's height of 48 has
    // room.
    infoContentLabel->setNumberOfLines(0);
    commentNunLabel->setText(entry->commentNum);
}

// --- The flatter record ---------------------------------------------------------------------------

std::shared_ptr<DiscoverModel> DiscoverModel::allocWithNetDict(const Value& element) {
    auto entry = std::make_shared<DiscoverModel>();
    entry->discoverType = element["_type"].stringValue();
    entry->discoverContent = element["content"].stringValue();
    entry->discoverCreateAt = element["createTm"].stringValue();
    // Here the type decides, not the presence of the dictionary: the activity fields of any other
    // type stay empty even if the element carries them.
    if (entry->discoverType == "2") {
        const Value& act = element["extraInfoInACT"];
        entry->discoverActivityType = act["activityType"].stringValue();
        entry->discoverActivityTime = act["activityTime"].stringValue();
        entry->discoverActivityLocation = act["activityLocation"].stringValue();
        entry->discoverActivityHost = act["activityHost"].stringValue();
    }
    entry->discoverId = element["id"].stringValue();
    // Kept as it arrived, without the array check that DiscoveryModel makes, so a reader has to
    // test its kind.
    entry->discoverImgUrl = element["imgs"];
    entry->discoverIsRedirect = element["isRedirect"].stringValue();
    entry->discoverRedirectUrl = element["redirectUrl"].stringValue();
    entry->discoverSource = element["source"].stringValue();
    entry->discoverState = element["state"].stringValue();
    entry->discoverTitle = element["title"].stringValue();
    entry->discoverTm = element["tm"].stringValue();
    // Of the related counters only this one is kept, as plain text rather than as the dictionary
    // the field's name suggests.
    entry->discoverRelateToInfo = element["relateToInfo"]["relationNum"].stringValue();
    return entry;
}

void DiscoverModel::requestDiscover(const Value& parameters, Block block) {
    postChannelRequest(ApiType::DiscoveryList, parameters, [block = std::move(block)](const Value& answer, bool ok) {
        if (!block) return;
        if (!ok) {
            block({}, false);
            return;
        }
        std::vector<std::shared_ptr<DiscoverModel>> list;
        // The entries are expected directly under this key, each with its fields at its own top
        // level, unlike the "infos" elements that DiscoveryModel unpacks.
        const Value& entries = answer.valueForKeyPath("res.detailInfo");
        if (entries.isArray()) {
            for (const Value& element : entries.asArray()) {
                if (element.isDictionary()) list.push_back(allocWithNetDict(element));
            }
        }
        // A successful answer without an array still reports true, with an empty list; false is
        // left to failed requests.
        block(list, true);
    });
}

}  // namespace kv
