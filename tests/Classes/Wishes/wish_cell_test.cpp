// The wish row: what it shows for a record (credit band, state and helper,
// the campaign button, the reward's "颗" after the number), and the comment
// row's counters.
#include <gtest/gtest.h>

#include "Foundation/ItemTableViewCell.h"
#include "Shell/UserLevelGradeView.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/WishTableListTableViewCell.h"
#include "Wishes/detailWishTableViewCell.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/TextLayout.h"

namespace kv {
namespace {

// Fills wish rows and comment rows straight from records built in memory, with no service or
// window, and reads back their texts, colours, pictures and positions. The helper here fixes the
// name, reward and counters, which reappear in the expected texts, while the tests vary state,
// reputation and type. Each record goes into a newly made cell, so nothing drawn for one case can
// leak into the next. Expected positions are computed from measured text, so they follow the fonts
// in use.
std::shared_ptr<WishTableListModel> wish(const std::string& state, const std::string& reputation, const std::string& type = "1") {
    auto w = WishTableListModel::init();
    w->requestId = "5001";
    w->state = state;
    w->reputation = reputation;
    w->type = type;
    w->true_name = "阿梅";
    w->rewardBean = "5";
    w->commentNum = "2";
    w->praiseNum = "7";
    return w;
}

TEST(WishCell, CreditBandsFollowTheReputation) {
    struct Case {
        const char* reputation;
        const char* image;
        Color title;
    };
    // The values sit on the edges of the bands: 49 and 50 get different pictures, as do 79 and 80,
    // while 90 and 100 share one. Text that is no number, such as "abc", is drawn like the lowest
    // band.
    const Case cases[] = {{"49", "creditPointRank_50", Color::rgb(129, 18, 162)},
                          {"50", "creditPointRank_60", Color::rgb(198, 44, 44)},
                          {"79", "creditPointRank_80", Color::rgb(234, 139, 157)},
                          {"80", "creditPointRank_90", Color::rgb(255, 208, 0)},
                          {"90", "creditPointRank_100", Color::rgb(134, 158, 41)},
                          {"100", "creditPointRank_100", Color::rgb(134, 158, 41)},
                          {"abc", "creditPointRank_50", Color::rgb(129, 18, 162)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reputation);
        auto cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
        cell->setItem(wish("1", c.reputation));
        // The title repeats the reputation as it came, so even "abc" is shown, although its band
        // is chosen as for a low number.
        EXPECT_EQ(cell->reptionBtn->titleForState(ControlState::Normal), std::string("信用: ") + c.reputation + "'");
        EXPECT_EQ(cell->reptionBtn->titleColorForState(ControlState::Normal), c.title);
        const ImagePtr band = Image::named(c.image);
        // Without this stop, a missing picture could leave null on both sides and let the
        // comparison below pass.
        ASSERT_TRUE(band);
        EXPECT_EQ(cell->reptionBtn->backgroundColor().patternImage(), band);
        // 10 points after the name's text, at the top of the row.
        EXPECT_DOUBLE_EQ(cell->reptionBtn->frame().origin.y, 8);
        // Measured from the end of the name's text, not of its label: a name starting at 60 and 28
        // wide would put the button at 98.
        EXPECT_DOUBLE_EQ(cell->reptionBtn->frame().origin.x,
                         cell->nameLabel->frame().origin.x + measureText("阿梅", cell->nameLabel->font()).width + 10);
    }
}

TEST(WishCell, StateHelperAndCampaignButton) {
    struct Case {
        const char* state;
        const char* type;
        const char* text;
        bool helperShown;
        bool campaignButton;
    };
    // State alone decides text and helper: only "1" hides the helper, and "2" and "3" read the
    // same. Type alone decides the campaign button, so it shows for type "2" in each state tried.
    for (const Case& c : {Case{"1", "1", "去帮助他", false, false}, Case{"10", "1", "帮助中", true, false},
                          Case{"2", "1", "已实现", true, false}, Case{"3", "1", "已实现", true, false},
                          Case{"1", "2", "去帮助他", false, true}, Case{"10", "2", "帮助中", true, true},
                          Case{"2", "2", "已实现", true, true}}) {
        SCOPED_TRACE(std::string(c.state) + "/" + c.type);
        auto cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
        cell->setItem(wish(c.state, "88", c.type));
        EXPECT_EQ(cell->stateLabel->text(), c.text);
        EXPECT_FALSE(cell->stateLabel->isHidden()) << "every row shows its state";
        EXPECT_EQ(!cell->applyImage->isHidden(), c.helperShown);
        EXPECT_EQ(!cell->ributionBtn->isHidden(), c.campaignButton);
        EXPECT_EQ(cell->commentLabel->text(), "2人评论");
        EXPECT_EQ(cell->prias_label->text(), "7赞");
    }
}

TEST(WishCell, TheBeanWordFollowsTheNumber) {
    auto cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
    cell->setItem(wish("1", "88"));
    EXPECT_EQ(cell->beanNameLabel->text(), "悬赏豆:");
    EXPECT_EQ(cell->beanNumLabel->text(), "5");
    // The right end of the drawn digits; the label's own frame may be wider. The word follows 3
    // points later.
    const double end = cell->beanNumLabel->frame().origin.x + measureText("5", cell->beanNumLabel->font()).width;
    EXPECT_DOUBLE_EQ(cell->beanKeLabel->frame().origin.x, end + 3);
    // A record without a level only moves the badge; one with a reputation sits after the credit button.
    EXPECT_GT(cell->userLevelGradeView->frame().origin.x, cell->reptionBtn->frame().maxX());
}

TEST(WishCommentRow, CountersWithAndWithoutComments) {
    auto row = detailWishTableViewCell::detailWishTableViewCellNib();
    auto record = wish("1", "88");
    // The flag is text, not a bool. "true" turns "赞" into "已赞"; the second record leaves it unset
    // and keeps the plain word.
    record->isParise = "true";
    row->setItemModel(record);
    // The record's commentNum is "2", yet without any comments attached the row shows 0, and hides
    // the avatar.
    EXPECT_EQ(row->conmenTotalLaber->text(), "评论: 0");
    EXPECT_EQ(row->conmenPariseLaber->text(), "已赞:(7)");
    EXPECT_TRUE(row->avatarView->isHidden());
    auto commented = wish("1", "88");
    // One comment is attached but the row shows 2: the list only decides whether there is
    // something to show, the number comes from commentNum.
    commented->comments = Value::array({Value::dictionary({{"content", "好"}})});
    auto second = detailWishTableViewCell::detailWishTableViewCellNib();
    second->setItemModel(commented);
    EXPECT_EQ(second->conmenTotalLaber->text(), "评论:2");
    EXPECT_EQ(second->conmenPariseLaber->text(), "赞:(7)");
    EXPECT_FALSE(second->avatarView->isHidden());
    // The reply marker: a prefix and a reply, or the whole text.
    struct Case {
        const char* text;
        const char* markup;
    };
    // Exactly one marker splits the text into a grey prefix and a dark reply, and the marker
    // itself disappears. Two markers make three pieces, so the whole text stays in one colour with
    // its markers, as does text without any.
    for (const Case& c : {Case{"回复小周：[^_^]谢谢", "<font size=14 color='#AAAAAA'>回复小周：</font><font size=14 color='#333333'>谢谢</font>"},
                          Case{"a[^_^]b[^_^]c", "<font size=14 color='#333333'>a[^_^]b[^_^]c</font>"},
                          Case{"加油", "<font size=14 color='#333333'>加油</font>"}})
        EXPECT_EQ(detailWishTableViewCell::markupForComment(c.text), c.markup);
}

}  // namespace
}  // namespace kv
