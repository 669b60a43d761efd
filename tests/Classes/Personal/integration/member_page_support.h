// Another member's home page as the Personal tests open it: the logged-in
// member 10001, a shown window whose navigation controller the page is pushed
// on, a finger on it, and the page request's answer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../support/StackWindow.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Personal/OtherUsersHomeVC.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace kv::test {

inline Value memberPage(bool friendFlag, const std::string& type = "PERSON") {
    return parseJSON(R"({"donationNum":"6","appNum":"3","reputation":"92","isFriend":")" +
                     std::string(friendFlag ? "true" : "false") + R"(","userType":")" + type +
                     R"(","userInfo":{"true_name":"阿梅","usr_img":""},"shopUrl":"http://shop.test/ a b",
                       "simpleSHAInfo":[{"icon":"","donationId":"2001"},{"icon":"","donationId":"2005","donationType":"8"}]})")
        .value();
}

class MemberPage : public test::ApiClientFixture, protected test::StackWindow {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        logIn("10001", "T-10001");
        showStack();
    }
    void TearDown() override {
        closeStack();
        ApiClientFixture::TearDown();
    }
    std::shared_ptr<OtherUsersHomeVC> open(const std::string& userId) {
        auto member = std::make_shared<UserModel>();
        member->setUserId(userId);
        member->setUserName("1380000" + userId);
        auto page = OtherUsersHomeVC::initWithUserModel(member);
        navigation->pushViewController(page, false);
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return page->loaded;
        }));
        driver->settle();
        return page;
    }
    // The page's own "发站内信" in its bar (the page's lists hold others).
    std::shared_ptr<View> letterButton(const OtherUsersHomeVC& page) const {
        std::shared_ptr<View> letter;
        for (const auto& v : driver->findAllByText("发站内信"))
            if (v->isDescendantOf(page.buttonView.get())) letter = v;
        return letter;
    }
};

}  // namespace kv::test
