// The evaluation form of one deal as far as the personal pages open it: the
// record of the deal to evaluate and a titled screen keeping it with the
// refresh block it calls after a successful evaluation, until the comments
// subsystem builds the form.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/TitledViewController.h"

namespace kv {

class WaitforCommentModel {
  public:
    static std::shared_ptr<WaitforCommentModel> init() { return std::make_shared<WaitforCommentModel>(); }
    std::string img;
    std::string modelTitle;
    std::string donationId;
    std::string applyId;
    // "0" from the sharer's lists, "1" from the applicant's.
    std::string commmentType;
    // True when the sharer evaluates.
    bool isShareComment = false;
};

class WaitforCommentDetailViewController : public TitledViewController {
  public:
    static std::shared_ptr<WaitforCommentDetailViewController> initWithModel(
        std::shared_ptr<WaitforCommentModel> model) {
        auto screen = std::make_shared<WaitforCommentDetailViewController>();
        screen->model = std::move(model);
        return screen;
    }
    WaitforCommentDetailViewController() : TitledViewController("评价") {}
    void setRefreshData(std::function<void()> block) { refreshData = std::move(block); }

    std::shared_ptr<WaitforCommentModel> model;
    std::function<void()> refreshData;
};

}  // namespace kv
