// The support screens in tests: the friend screens' fixture (loopback
// service, member 10001 logged in, a navigation stack in a shown window and a
// finger), with the screenshots named for this folder.
#pragma once

#include <string>

#include "../../Friends/integration/friends_screen_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/USerDefalut.h"
#include "Support/ComplainDetailViewController.h"
#include "ui/AlertDriving.h"
#include "ui/ListDriving.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv::support_test {

using test::ScriptedAnswer;
using friends_test::kMe;

class SupportScreenFixture : public friends_test::FriendScreenFixture {
  protected:
    void shot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/support-" + name + ".png").ok());
    }
    // Pushes the screen and waits until `type` was asked `count` times in all.
    void open(const std::shared_ptr<ViewController>& screen, int type, std::size_t count = 1) {
        push(screen);
        ASSERT_TRUE(until([&] { return server->requestsOfType(type).size() >= count; }));
        settle();
        driver->settle();
    }
    // No screen opens the reason-text report on a member; it comes up as an
    // opener would push it, titled by the reason picked.
    std::shared_ptr<ComplainDetailViewController> pushReasonReport(const std::string& reason) {
        auto form = ComplainDetailViewController::initWithNibName();
        form->titlestr = reason;
        form->type = "USER";
        form->key = "0";
        form->buserid = "20002";
        form->bcontent = "用户举报";
        push(form);
        return form;
    }
    bool overlayOn(View& view) { return ProgressOverlay::overlayFor(view) != nullptr; }
    ViewController* top() { return navigation->topViewController().get(); }
    // A finger taps the row, scrolled into sight first.
    void tapRow(TableView& table, const IndexPath& row) {
        auto cell = scrollTableToRow(table, row);
        ASSERT_TRUE(cell) << "row " << row.row;
        driver->settle();
        const auto tapped = driver->tap(*cell);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    }
};

}  // namespace kv::support_test
