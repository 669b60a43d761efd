// 阿芳's letters as the sample member reaches them over the tabs (消息,
// 站内信, her thread), and her newest bubble a finger can reach there.
#pragma once

#include <memory>

#include "../../../support/FingerRoad.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Community/MessageDetailViewController.h"
#include "ui/ImageView.h"

namespace kv::test {

class FangThreadTest : public SandboxAppTest {
  protected:
    // Her thread on top of the messages tab, once `letters` letters came; null when it never opened.
    std::shared_ptr<MessageDetailViewController> openFangsThread(std::size_t letters = 1) {
        Driver& driver = finger();
        EXPECT_TRUE(tapThrough(driver, {"消息", "站内信", "阿芳"}));
        auto screen = waitForTop<MessageDetailViewController>();
        if (screen) driver.waitUntil([&] { return screen->dataArray.size() >= letters; });
        driver.settle();
        return screen;
    }
    // Her newest letter's bubble that a finger can take; null when none can.
    std::shared_ptr<ImageView> herNewestBubble(MessageDetailViewController& screen) {
        for (long row = static_cast<long>(screen.dataArray.size()) - 1; row >= 0; --row) {
            auto cell = std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(
                screen.messageTableView()->cellForRow({0, row}));
            if (cell && !cell->otherBubbleView->isHidden() && finger().canTakeFinger(*cell->otherBubbleView).ok())
                return cell->otherBubbleView;
        }
        return nullptr;
    }
};

}  // namespace kv::test
