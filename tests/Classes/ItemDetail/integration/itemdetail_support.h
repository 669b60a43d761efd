// The item-detail screens against the loopback service: the comment screens'
// logged-in member (小林, 10001) and shown window, sample answers of a share
// detail and of applicant rows, and screenshots into the test output.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../../Comments/integration/loopback_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "media/Bitmap.h"
#include "ui/EmojiLabel.h"
#include "ui/Image.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "ui/AlertDriving.h"

namespace kv::itemdetail_test {

using test::ScriptedAnswer;

inline std::string repeat(const std::string& piece, int times) {
    std::string made;
    for (int i = 0; i < times; ++i) made += piece;
    return made;
}

class DetailFixture : public comments_test::LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        api.answer(ApiType::ShareComments,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    }
    // A comment page of `count` comments (more than a screen holds, or none),
    // each nested in its entry as the service sends a share's comments.
    void answerComments(int count) {
        Value comments = Value::array();
        for (int i = 1; i <= count; ++i)
            comments.append(Value::dictionary(
                {{"commentInfo", Value::dictionary({{"id", "c" + std::to_string(i)},
                                                    {"content", "第" + std::to_string(i) + "条评论"},
                                                    {"true_name", "阿梅"}, {"userid", "10002"},
                                                    {"createTm", "20241203150000000"}, {"_type", "SHA"}})}}));
        api.answer(ApiType::ShareComments,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", count}, {"comments", comments}})));
    }
    // Lets the manual clock run (animations, timers) in steps of 0.1 s, up to
    // `seconds`, until the condition holds; before each step the answers on
    // their way land, however slow the machine.
    bool afterClock(const std::function<bool()>& done, double seconds = 30) {
        for (double spent = 0; spent <= seconds; spent += 0.1) {
            EXPECT_TRUE(test::waitForAnswers(api));
            driver->runUntilIdle();
            if (done()) return true;
            RunLoop::main().advance(0.1);
        }
        driver->settle();
        return done();
    }
    // A phone without WeChat, QQ or Weibo, and a fresh detail cache.
    static void withoutSocialApps() {
        WeChatKit::shared()->setWXAppInstalled(false);
        QQKit::shared()->setQQInstalled(false);
        WeiboKit::shared()->setWeiboAppInstalled(false);
        if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
    }
    // A share detail's opening (its view loading and its first appearance)
    // sends one load: its answer lands, and no second load follows it.
    bool oneLoadLanded(std::size_t before) {
        if (!until([&] { return api.requestsOfType(ApiType::ShareDetail).size() >= before + 1; })) return false;
        EXPECT_TRUE(test::waitForAnswers(api));
        driver->settle();
        return api.requestsOfType(ApiType::ShareDetail).size() == before + 1;
    }
    // The comment bar's parts a member sees lying over one another ("A / B; "),
    // or nothing: its visible buttons and its text field, in window coordinates.
    std::string barOverlaps(ItemDetailViewController& screen) const {
        auto& bar = *screen.sendMessageView();
        std::vector<std::pair<std::string, Rect>> parts;
        for (const auto& part : driver->findAll(
                 [&](const View& v) { return dynamic_cast<const Button*>(&v) && v.isDescendantOf(&bar); })) {
            const std::string name = part->accessibilityLabel().empty() ? part->className() : part->accessibilityLabel();
            parts.emplace_back(name, part->convertRectTo(part->bounds(), nullptr));
        }
        auto field = screen.messageTextView();
        if (driver->isVisible(*field)) parts.emplace_back("field", field->convertRectTo(field->bounds(), nullptr));
        std::string found;
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j) {
                const Rect both = parts[i].second.intersection(parts[j].second);
                if (!both.isNull() && both.size.width > 0.5 && both.size.height > 0.5)
                    found += parts[i].first + " / " + parts[j].first + "; ";
            }
        return found;
    }
    // The pictures drawn in the story of the visible applicant or offer row
    // whose story holds `words`, in order, or nullopt when no such row shows;
    // a drawn "[face" token (a picture missing) counts as the name "[face".
    std::optional<std::vector<std::string>> storyPictures(const std::string& words) const {
        for (const auto& found : driver->findAll([](const View& v) { return dynamic_cast<const ApplyingUserListTableCell*>(&v); })) {
            auto& row = static_cast<ApplyingUserListTableCell&>(*found);
            if (row.storyView->text().find(words) == std::string::npos || !driver->isVisible(*row.storyView)) continue;
            const RichText drawn = row.storyView->richText();
            std::vector<std::string> pictures;
            for (const auto& token : row.storyView->tokens()) pictures.push_back(token.imageName);
            if (drawn.images.size() != pictures.size()) pictures.push_back("(not drawn)");
            for (const auto& image : drawn.images)
                if (!image.image) pictures.push_back("(no picture)");
            if (drawn.text.find("[face") != std::string::npos) pictures.push_back("[face");
            return pictures;
        }
        return std::nullopt;
    }
    // Whether a view shows the bundle's picture of that name, pixel for pixel.
    static bool showsPicture(const ImagePtr& shown, const std::string& name) {
        const ImagePtr named = Image::named(name);
        return shown && named && shown->uprightBitmap() == named->uprightBitmap();
    }
    void shot(const std::string& name) {
        std::filesystem::create_directories(test::outputDirectory() + "/item-detail");
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/item-detail/" + name + ".png").ok());
    }

    // A share detail answer: 阿梅's share 2001 unless told otherwise.
    struct Share {
        std::string state = "1";
        std::string appState = "0";
        std::string kind = "GOODS";
        std::string donationType = "1";
        std::string owner = "10002";
        std::string applyNum = "2";
        std::string maxAppCount = "3";
        std::string auctionEnd;
        std::string praise = "0";
        long praiseNum = 8;
        std::string title = "九成新<儿童>自行车";
    };
    static Value detail(const Share& s) {
        return Value::dictionary(
            {{"applyState", s.appState},
             {"channelName", "亲子"},
             {"appSuccessNum", "0"},
             {"applyNum", s.applyNum},
             {"isRelation", "0"},
             {"isPraise", s.praise},
             {"praiseNum", s.praiseNum},
             {"auctionEndTime", s.auctionEnd},
             {"participateNum", "4"},
             {"rejectShipmentsCount", "1"},
             {"shareInfo", Value::dictionary({{"id", "2001"},
                                              {"title", s.title},
                                              {"story", "孩子长大了，<b>送给</b>需要的小朋友。"},
                                              {"sectionName", "童车玩具"},
                                              {"shareType", s.kind},
                                              {"updateTm", "20241201103000000"},
                                              {"donationCount", "1"},
                                              {"maxAppCount", s.maxAppCount},
                                              {"cityName", "上海市"},
                                              {"state", s.state},
                                              {"donationType", s.donationType},
                                              {"degree", "九成新"},
                                              {"imgs", Value::array()}})},
             {"donatorInfo", Value::dictionary({{"nickName", s.owner == "10001" ? "小林" : "阿梅"},
                                                {"userId", s.owner},
                                                {"stars", "4.5"}})}});
    }
    void answerDetail(const Share& s) { api.answer(ApiType::ShareDetail, ScriptedAnswer::envelope(detail(s))); }

    // One applicant row of an applicant page.
    static Value applicant(const std::string& id, const std::string& name, const std::string& state = "1",
                           const std::string& story = "准备明年考研。") {
        return Value::dictionary({{"nick_name", name},
                                  {"userId", "u" + id},
                                  {"story", story},
                                  {"shaReason", "送给认真的人"},
                                  {"createTm", "20241203150000000"},
                                  {"state", state},
                                  {"requestId", id},
                                  {"extAppUserInfo", Value::dictionary({{"stars", "4"}})},
                                  {"detailAddress", Value::dictionary({{"cityName", "上海市"}})}});
    }
    static ScriptedAnswer applicantPage(const Value& rows) {
        return ScriptedAnswer::envelope(Value::dictionary({{"requestList", rows}}));
    }
};

}  // namespace kv::itemdetail_test
