// The fans and follows lists, as far as the community feed opens them: a
// titled screen of its kind (0 fans, 1 follows). Opening it clears the follow
// notices and tells the feed.
#pragma once

#include <memory>

#include "Foundation/CFileOperate.h"
#include "Foundation/TitledViewController.h"
#include "foundation/NotificationCenter.h"

namespace kv {

class FansListViewController : public TitledViewController {
  public:
    static std::shared_ptr<FansListViewController> init() { return std::make_shared<FansListViewController>(); }
    FansListViewController() : TitledViewController("粉丝") {}
    void setListType(long type) {
        listType = type;
        setTitle(type == 1 ? "关注" : "粉丝");
    }
    void viewDidLoad() override {
        TitledViewController::viewDidLoad();
        CFileOperate().deleteFilePath(Value("followNumber.plist"));
        NotificationCenter::defaultCenter().post("followRefrashViewController");
    }
    long listType = 0;
};

}  // namespace kv
