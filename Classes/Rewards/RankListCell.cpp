/*
 * Builds a leader board row from one layout routine with three variants, and draws a number out of
 * digit pictures. The constructor lays the Member design; lay may then run again on the same cell
 * to turn it into another, each time making new views and pointing the members at them. Whoever
 * fills the cell must therefore do so after lay. rowHeight answers from heights taken once from
 * built cells, so a table can ask often. RankingView stands apart and redraws its digits whenever
 * setRanking is called.
 */
#include "Rewards/RankListCell.h"

#include <cstdlib>
#include <vector>

#include "Rewards/RewardsLook.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

RankListCell::RankListCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    lay(Design::Member);
}

std::shared_ptr<RankListCell> RankListCell::make(Design design) {
    auto cell = std::make_shared<RankListCell>(TableViewCellStyle::Default, kReuseIdentifier);
    // The constructor has laid Member already, so only the other two designs are laid again.
    if (design != Design::Member) cell->lay(design);
    return cell;
}

void RankListCell::lay(Design design) {
    design_ = design;
    const bool own = design == Design::Own;
    const double height = design == Design::Own ? 72 : 60;
    auto& content = rewards::clearedRow(*this, height, own);
    // Views added later lie above earlier ones: the background goes in first, and the avatar
    // button after the picture it covers.
    auto add = [&](auto view) {
        content.addSubview(view);
        return view;
    };
    cellBgImgView = add(std::make_shared<ImageView>(Rect{0, 0, 320, height}));
    sortNumLbl = add(rewards::label({8, height / 2 - 10, 30, 20}, 15, Color::rgb(120, 120, 120)));
    sortNumLbl->setTextAlignment(TextAlignment::Center);
    // The number and both badge views share the same 30 points of width; the design picks the
    // badge view, and the filling code shows either that or the number.
    rankOtherPersonImage = add(std::make_shared<ImageView>(Rect{8, height / 2 - 15, 30, 30}));
    rankOtherSelfImage = add(std::make_shared<ImageView>(Rect{8, height / 2 - 15, 30, 30}));
    rankOtherPersonImage->setHidden(own);
    rankOtherSelfImage->setHidden(!own);
    personImageView = add(std::make_shared<ImageView>(Rect{44, height / 2 - 23, 46, 46}));
    personImageView->setHidden(!own);
    personSelfImageView = add(std::make_shared<ImageView>(Rect{44, height / 2 - 23, 46, 46}));
    userImgView = add(std::make_shared<ImageView>(Rect{46, height / 2 - 21, 42, 42}));
    imageViewButton = add(std::make_shared<Button>(Rect{46, height / 2 - 21, 42, 42}));
    imageViewButton->setHidden(own);
    userNameLbl = add(rewards::label({98, own ? 16.0 : 10.0, 120, 21}, 16, Color::rgb(51, 51, 51)));
    isFriendImageView = add(std::make_shared<ImageView>(Rect{220, own ? 18.0 : 12.0, 16, 16}));
    isFriendImageView->setImage(Image::named("rankListFriend"));
    isFriendImageView->setHidden(true);
    fromWhereLaber = add(rewards::label({98, 34, 120, 18}, 12, Color::rgb(150, 150, 150)));
    fromWhereLaber->setHidden(own);
    sendNumLbl = add(rewards::label({210, height / 2 - 11, 90, 22}, 15, rewards::red()));
    displayDischargeCabonLaber = add(rewards::label({290, height / 2 - 8, 26, 16}, 10, Color::white()));
    displayDischargeCabonLaber->setText("减碳");
    displayDischargeCabonLaber->setHidden(!own);
    displayLaber = add(rewards::label({314, 0, 3, height}, 10, Color::white()));
    loadMoreButton = add(std::make_shared<Button>(Rect{0, 0, 320, height}));
    loadMoreButton->setHidden(true);
    // The whole cell is hidden, not its parts, so code that reuses it for a real row has to show
    // it again.
    if (design == Design::Placeholder) setHidden(true);
}

double RankListCell::measuredRowHeight(Design design) {
    return make(design)->frame().size.height;
}

double RankListCell::rowHeight(Design design) {
    // Building a cell for every height asked dominated scrolling a long
    // board (see bench/): each design is measured once.
    static const double member = measuredRowHeight(Design::Member);
    static const double own = measuredRowHeight(Design::Own);
    static const double placeholder = measuredRowHeight(Design::Placeholder);
    switch (design) {
        case Design::Member: return member;
        case Design::Own: return own;
        case Design::Placeholder: return placeholder;
    }
    return member;
}

void RankingView::setRanking(int ranking) {
    ranking_ = ranking;
    for (const auto& old : std::vector<std::shared_ptr<View>>(subviews()))
        if (std::dynamic_pointer_cast<ImageView>(old)) old->removeFromSuperview();
    std::vector<int> digits;  // least significant first
    // The sign is dropped, and 0 gives no digits at all: no pictures and a frame of zero size.
    for (int value = std::abs(ranking); value > 0; value /= 10) digits.push_back(value % 10);
    double lastX = 0;
    double lastHeight = 0;
    int secondLine = 0;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        // Digits were collected from the right, so 123 is stored as 3, 2, 1 and read backwards
        // here.
        auto image = Image::named("rank" + std::to_string(digits[digits.size() - 1 - k]));
        const Size size = image ? image->size() : Size{10, 20};
        double x = static_cast<double>(k) * size.width + (digits.size() < 4 ? 5 : -10);
        double y = 0;
        lastX = x;
        // With pictures 10 wide, an eight-digit number starts at -10; its seventh digit stands at
        // 50 and stays, while the eighth would stand at 60 and goes to -10 on a second row 20
        // lower.
        if (x > 50) {
            x = secondLine++ * size.width - 10;
            y = 20;
        }
        auto digit = std::make_shared<ImageView>(Rect{x, y, size.width, size.height});
        digit->setImage(image);
        addSubview(digit);
        lastHeight = size.height;
    }
    const double originX = digits.size() == 1 ? 33 : digits.size() == 2 ? 25 : 23;
    setFrame({originX, 17, digits.empty() ? 0 : lastX, digits.empty() ? 0 : lastHeight});
    setBackgroundColor(Color::clear());
}

}  // namespace kv
