// The share comment row: photo frames by size, and the heights the list
// reserves from the record alone (own rows have no reply button).
#include <gtest/gtest.h>

#include "Comments/ShareDonationCommentTableViewCell.h"
#include "Shell/UserModel.h"
#include "ui/Image.h"

namespace kv {
namespace {

// Sizes go in as text, so the cases below can pass an empty, zero or negative width. With no
// localImage set, those two strings are all there is to size the frame by.
std::shared_ptr<SizeImageModel> atService(const std::string& w, const std::string& h) {
    auto photo = std::make_shared<SizeImageModel>();
    photo->isFromNet = true;
    photo->imageUrl = "http://127.0.0.1:9/p/w_a.jpg";
    photo->imageWidth = w;
    photo->imageHeight = h;
    return photo;
}

// Builds a plain comment and fills in only userCommentModel. No answered comment is ever set,
// which the reply check further down relies on.
std::shared_ptr<CompleteCommentModel> row(const std::string& writer, std::vector<std::shared_ptr<SizeImageModel>> photos,
                                          const std::string& text = "") {
    auto comment = std::make_shared<CommentModel>();
    comment->userID = writer;
    comment->user_content = text;
    comment->commentType = "NORMAL";
    comment->imgInfo = std::move(photos);
    auto entry = std::make_shared<CompleteCommentModel>();
    entry->userCommentModel = comment;
    return entry;
}

TEST(ShareCommentCell, PhotoFramesByWidth) {
    struct Case {
        std::string w, h;
        bool big;
        Size size;
    };
    // A width of 300 or more gives a frame 272 wide with the height in proportion: 800 * 272 /
    // 1088 = 200 and 600 * 272 / 300 = 544. The 200 by 100 photo is halved instead. A width that
    // is not positive gives no ratio, so the frame is 55 square, as it is whenever big is false.
    const Case cases[] = {
        {"1088", "800", true, {272, 200}},
        {"544", "400", true, {272, 200}},
        {"300", "600", true, {272, 544}},
        {"200", "100", true, {100, 50}},
        {"0", "400", true, {55, 55}},   // no width is an unknown size
        {"-5", "400", true, {55, 55}},
        {"", "", true, {55, 55}},
        {"1088", "800", false, {55, 55}},
    };
    for (const auto& c : cases) {
        const Size size = ShareDonationCommentTableViewCell::photoSize(*atService(c.w, c.h), c.big);
        EXPECT_DOUBLE_EQ(size.width, c.size.width) << c.w;
        EXPECT_DOUBLE_EQ(size.height, c.size.height) << c.w;
    }
    // A local picture has no width or height text, so the frame comes from the image itself: 300 *
    // 272 / 600 = 136.
    SizeImageModel local;
    local.localImage = Image::withColor(Color::black(), {600, 300});
    const Size size = ShareDonationCommentTableViewCell::photoSize(local, true);
    EXPECT_DOUBLE_EQ(size.width, 272);
    EXPECT_DOUBLE_EQ(size.height, 136);
}

TEST(ShareCommentCell, HeightsOfOwnAndOthersRows) {
    // The signed-in user decides which rows are own ones: writer 10001 matches and 10002 does not.
    // It has to be set before the first height is asked for.
    UserModel::sharedUser()->setUserId(std::string("10001"));
    UserModel::sharedUser()->setUserName(std::string("13800000000"));
    ShareDonationCommentTableViewCell cell;
    struct Case {
        const char* name;
        std::shared_ptr<CompleteCommentModel> row;
        double height;
    };
    // The first row adds up to 31 + 205 + 34 = 270, and the same photo in an own row to 243. Two
    // photos take 58, as much as one of unknown width, so the big frame is for a single photo of
    // known size.
    const Case cases[] = {
        // 31, the single photo 200 high + 5, then the reply button (+34) or not (+7).
        {"one big photo, others'", row("10002", {atService("1088", "800")}), 31 + 205 + 34},
        {"one big photo, own", row("10001", {atService("1088", "800")}), 31 + 205 + 7},
        {"unknown width", row("10002", {atService("0", "800")}), 31 + 58 + 34},
        {"two photos", row("10002", {atService("1088", "800"), atService("10", "10")}), 31 + 58 + 34},
        {"nothing", row("10002", {}), 31 + 34},
    };
    // One cell answers for all the rows in turn, so a height carried over from the previous record
    // would show here.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(cell.cellHeightForModel(c.row, {0, 0}), c.height) << c.name;
    EXPECT_DOUBLE_EQ(cell.cellHeightForModel(nullptr, {0, 0}), 0);
    // A reply whose answered comment is missing is a plain comment.
    auto reply = row("10002", {});
    // The type alone must not add height: the result equals that of the row with nothing in it.
    reply->userCommentModel->commentType = "REPLY";
    EXPECT_DOUBLE_EQ(cell.cellHeightForModel(reply, {0, 0}), 31 + 34);
    // An application with no text shows no "申请".
    auto apply = row("10002", {});
    // The prefix and its line break appear only in front of text, so an empty application stays an
    // empty string.
    apply->userCommentModel->commentType = "APPLY";
    EXPECT_EQ(commentDisplayText(*apply->userCommentModel), "");
    apply->userCommentModel->user_content = "想要";
    EXPECT_EQ(commentDisplayText(*apply->userCommentModel), "申请\n想要");
}

}  // namespace
}  // namespace kv
