// The comment screens against the loopback service and picture store: a
// whole logged-in member (小林, 10001), the session cache the app makes at
// launch, a wait that runs the loop until the screen got its answers, and
// the tips and the input bar as a finger meets them, and the photos that
// went to the store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/StoreServer.h"
#include "../../../support/Waiting.h"
#include "../comments_support.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Shell/UserModel.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "net/UploadClient.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"

namespace kv::comments_test {

class LoopbackFixture : public ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(api.start());
        ASSERT_TRUE(store.start());
        NetController::setApiBaseAddress(api.baseUrl());
        UploadClient::setUploadAddress(store.uploadUrl());
        factory = CFactoryClass::init();
        auto user = UserModel::sharedUser();
        user->setUserId(std::string("10001"));
        user->setTicket(std::string("ticket-10001"));
        // A whole member: a missing name or chat address would reload the stored one.
        user->setUserName(std::string("13800000000"));
        user->xmppServerAddress = "127.0.0.1:9";
        user->true_name = "小林";
    }
    void TearDown() override {
        ScreenFixture::TearDown();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        UploadClient::setUploadAddress("");
    }
    // Runs the loop (20 s at most) until the condition holds, then settles.
    bool until(const std::function<bool()>& done) {
        const bool ok = RunLoop::main().runUntil(
            [&] {
                driver->runUntilIdle();
                return done();
            },
            20);
        driver->settle();
        return ok;
    }

    // Whether a tip with that text shows on the view now.
    static bool toastSays(View& view, const std::string& text) {
        for (const auto& toast : Toast::toastsOn(view))
            if (toast->text() == text) return true;
        return false;
    }
    // Types into the screen's bar, whose field has the keyboard, and taps "发送".
    void typeAndSend(SendMessageBaseViewController& screen, const std::string& text) {
        ASSERT_TRUE(screen.messageTextView()->internalTextView()->isFirstResponder());
        ASSERT_TRUE(test::writeOnKeys(*driver, text));
        const auto sent = driver->tap(*screen.sendMessageBtn());
        ASSERT_TRUE(sent.ok()) << sent.error().localizedDescription;
    }

    test::ApiServer api;
    test::StoreServer store;
    std::shared_ptr<CFactoryClass> factory;
};

// The campaign C100 of 绿色公益, open, with two comments, as its page loads it.
// One comment of a share's list, as the service sends it.
inline Value shareCommentEntry(const std::string& id, const std::string& userId, const std::string& name,
                               const std::string& content) {
    return Value::dictionary({{"commentInfo", Value::dictionary({{"content", content},
                                                                {"commentType", "NORMAL"},
                                                                {"createTm", "20241203100000000"},
                                                                {"userid", userId},
                                                                {"true_name", name},
                                                                {"id", id}})},
                              {"originComment", Value::array()}});
}

inline Value campaignWithTwoComments() {
    return Value::dictionary(
        {{"requestInfo", Value::dictionary({{"id", "C100"}, {"title", "给山区孩子送冬衣"}, {"state", "1"},
                                            {"imgs", Value::array()}})},
         {"userInfo", Value::dictionary({{"userid", "30001"}, {"true_name", "绿色公益"}, {"usr_img", ""}})},
         {"reqAction", Value::dictionary({{"isPraise", "0"}, {"praiseNum", 3}, {"commentNum", 2}})}});
}

// The first photo's delete of two tapped twice at one point: a double tap
// deletes that photo alone; the member's next tap meets the next photo's
// delete and deletes it too. The same picture picked twice is two photos
// all the same.
struct PhotoDeleteTaps {
    const char* name;
    std::size_t pictures[2];  // the album's pictures picked, in order
    double apart;             // between the two taps
    std::size_t left;         // photos left
};
inline constexpr PhotoDeleteTaps kPhotoDeleteTaps[] = {
    {"two pictures, a double tap", {0, 1}, Driver::kDoubleTapPace, 1},
    {"the same picture twice, a double tap", {0, 0}, Driver::kDoubleTapPace, 1},
    {"two pictures, the member's next tap", {0, 1}, Driver::kMemberPace, 0},
    {"the same picture twice, the member's next tap", {0, 0}, Driver::kMemberPace, 0},
};

// Inside a photo's delete, a few points in from its corner over the photo:
// where a finger lands on it, off its centre.
inline Point onDelete(const View& remove) {
    const Rect frame = remove.convertRectTo(remove.bounds(), nullptr);
    return {frame.minX() + 4, frame.maxY() - 4};
}

// The pictures the store took since `from`, by their sizes.
inline std::vector<Size> storedPictureSizes(const test::StoreServer& store, std::size_t from) {
    std::vector<Size> sizes;
    const auto stored = store.storedObjects();
    for (std::size_t i = from; i < stored.size(); ++i) {
        const auto& bytes = stored[i].content;
        auto picture = Image::fromData(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        sizes.push_back(picture ? picture->size() : Size{});
    }
    return sizes;
}

// How many addresses a comma-joined "imgUrl" names (none when it is absent).
inline std::size_t urlCount(const std::optional<std::string>& urls) {
    return urls && !urls->empty() ? split(*urls, ",").size() : 0;
}

}  // namespace kv::comments_test
