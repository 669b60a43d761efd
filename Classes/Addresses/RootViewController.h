// The waybill scanner as far as the hand-over lists open it: a titled screen
// that hands the first code read to its block and pops itself, until the
// addresses subsystem builds the camera screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"
#include "ui/NavigationController.h"

namespace kv {

class RootViewController : public TitledViewController {
  public:
    static std::shared_ptr<RootViewController> init() { return std::make_shared<RootViewController>(); }
    RootViewController() : TitledViewController("扫描运单") {}
    void setGetWayBillBlock(std::function<void(const std::string&)> block) { getWayBillBlock = std::move(block); }
    // A code was read: the block gets it, the scanner leaves.
    void didReadCode(const std::string& code) {
        if (getWayBillBlock) getWayBillBlock(code);
        if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    }

    std::function<void(const std::string&)> getWayBillBlock;
};

}  // namespace kv
