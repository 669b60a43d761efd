// The full-screen picture pager of an article: one page per picture with its
// caption under it, titled with the shown page over the number of pages.
// Type "0" (the activity detail, whose first picture is its head picture)
// leaves the first picture out.
#pragma once

#include <memory>
#include <string>

#include "Home/DiscoveryDetailModel.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace kv {

class DiscovryDetailImageViewController : public ViewController, public ScrollViewDelegate {
  public:
    static std::shared_ptr<DiscovryDetailImageViewController> init() {
        return std::make_shared<DiscovryDetailImageViewController>();
    }
    ~DiscovryDetailImageViewController() override;

    void setDetailModel(std::shared_ptr<DiscoveryDetailModel> model) { detailModel = std::move(model); }
    // A missing type is ignored.
    void settype(const std::optional<std::string>& type) {
        if (type) type_ = *type;
    }
    void viewDidLoad() override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    long pageCount() const { return static_cast<long>(pages_.size()); }

    std::shared_ptr<DiscoveryDetailModel> detailModel;
    std::shared_ptr<ScrollView> pager;

  private:
    std::string type_;
    Array pages_;
    std::vector<std::shared_ptr<ScrollView>> inner_;
};

}  // namespace kv
