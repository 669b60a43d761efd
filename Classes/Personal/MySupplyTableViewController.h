// "我的申请": the shares the member applied for, ten a page, each with its
// application's state and the one step the member can take: a letter to the
// sharer, or the evaluation of the finished deal.
#pragma once

#include <memory>
#include <string>

#include "Personal/PersonalPagedList.h"

namespace kv {

class MySupplyTableViewController : public PersonalPagedList {
  public:
    static std::shared_ptr<MySupplyTableViewController> initWithStyle(TableViewStyle style) {
        return std::make_shared<MySupplyTableViewController>(style);
    }
    using PersonalPagedList::PersonalPagedList;

    void viewDidLoad() override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return ShareListTableViewCell::kHeight; }

    // "联系分享人": the letter prompt to the sharer.
    void connectUserWithNickName(const std::string& nickName, const std::string& userId) override;

  protected:
    void requestPage(const std::string& page, MyshareAndSupplyModel::ListBlock finish) override;
    std::string pageName() const override { return "MySupplyTableViewController"; }
    bool evaluatesAsSharer() const override { return false; }
    double noDataLift() const override { return 0; }
};

}  // namespace kv
