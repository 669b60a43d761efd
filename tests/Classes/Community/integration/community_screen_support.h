// The message-centre screens in tests: the friend screens' fixture (loopback
// service, member 10001 logged in, a shown window with a navigation stack and
// a finger on it) with the message centre's own screenshots and helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../../Friends/integration/friends_screen_support.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/UserDefaults.h"
#include "media/Bitmap.h"
#include "ui/Image.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace kv::community_test {

using friends_test::kMe;
using test::ScriptedAnswer;

class CommunityScreenFixture : public friends_test::FriendScreenFixture {
  protected:
    void shot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/community-" + name + ".png").ok());
    }
    // A pending team notification of a member.
    static void pendingPush(const std::string& owner, const std::string& id) {
        ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
            MessagePublicModel::tablePushName(),
            Value::dictionary({{"kvteamId", Value(id)}, {"isSendSucceed", Value(1L)}, {"masterUserId", Value(owner)}})));
    }
    static Value thread(const std::string& id, const std::string& name, const std::string& unread = "0",
                        const std::string& flag = "false") {
        return Value::dictionary({{"id", Value(id)},
                                  {"friendNickName", Value(name)},
                                  {"unReadCount", Value(unread)},
                                  {"flag", Value(flag)},
                                  {"lastMsg", Value("最近的信 " + id)},
                                  {"latestMessageCreateAt", Value("20240101120000000")}});
    }
    // The table's last row fully in sight: inside the table's frame, which
    // the view shows, and above the input bar (window coordinates).
    static ::testing::AssertionResult lastRowAboveBar(TableView& table, const View& bar) {
        const long rows = table.numberOfRows(0);
        if (rows == 0) return ::testing::AssertionFailure() << "no rows";
        const Rect row = table.convertRectTo(table.rectForRow({0, rows - 1}), nullptr);
        const Rect shown = table.superview()->convertRectTo(table.frame(), nullptr);
        const Rect barFrame = bar.superview()->convertRectTo(bar.frame(), nullptr);
        const Rect screen = table.window() ? table.window()->bounds() : Rect{};
        const double bottom = row.origin.y + row.size.height;
        if (bar.isHidden() || bottom <= barFrame.origin.y + 0.5) {
            if (bottom <= shown.origin.y + shown.size.height + 0.5 && row.origin.y >= shown.origin.y - 0.5 &&
                bottom <= screen.size.height + 0.5)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "last row " << row.origin.y << "-" << bottom << ", table "
                                             << shown.origin.y << "-" << shown.origin.y + shown.size.height
                                             << ", bar from " << barFrame.origin.y;
    }
    // The contrast ratio between a text as drawn on screen and what it is
    // drawn on: over the view's rectangle, the background is the most common
    // colour and the text the pixel that stands out most from it.
    double drawnContrast(const View& text) {
        const auto shot = driver->snapshot();
        if (!shot) return 0;
        const Bitmap& bitmap = shot->uprightBitmap();
        const double scale = shot->scale();
        const Rect r = text.superview()->convertRectTo(text.frame(), nullptr);
        auto luminance = [](Rgba8 c) {
            auto channel = [](double v) {
                v /= 255;
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
        };
        std::map<std::uint32_t, int> counts;
        std::vector<Rgba8> pixels;
        for (int y = static_cast<int>(r.origin.y * scale); y < static_cast<int>((r.origin.y + r.size.height) * scale); ++y)
            for (int x = static_cast<int>(r.origin.x * scale); x < static_cast<int>((r.origin.x + r.size.width) * scale);
                 ++x) {
                const Rgba8 c = bitmap.colorAt(x, y);
                pixels.push_back(c);
                ++counts[static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b];
            }
        if (counts.empty()) return 0;
        const auto background = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                    return a.second < b.second;
                                })->first;
        const double lb = luminance(Rgba8{static_cast<std::uint8_t>(background >> 16),
                                          static_cast<std::uint8_t>(background >> 8),
                                          static_cast<std::uint8_t>(background), 255});
        double best = 1;
        for (const auto& c : pixels) {
            const double l = luminance(c);
            best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
        }
        return best;
    }
    static Array threads(int count, int from = 1) {
        Array list;
        for (int i = 0; i < count; ++i) list.push_back(thread(std::to_string(from + i), "会员" + std::to_string(from + i)));
        return list;
    }
};

}  // namespace kv::community_test
