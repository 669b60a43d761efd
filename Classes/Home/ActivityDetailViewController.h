// The "活动详情" screen of a discovery activity: title, cover, time, place,
// organiser and kind, the introduction around a further picture, the
// collect button, "我要参加" opening the activity's web address, and the
// comment count in the bar opening the entry's comments. It loads the
// detail itself from the entry's `activityId`; a failed load shows the error.
#pragma once

#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class Button;
class DiscoveryDetailModel;
class DiscoveryModel;
class ScrollView;

class ActivityDetailViewController : public ViewController {
  public:
    static std::shared_ptr<ActivityDetailViewController> init() {
        return std::make_shared<ActivityDetailViewController>();
    }
    ActivityDetailViewController() { setTitle("活动详情"); }

    void setDiscoveryModel(std::shared_ptr<DiscoveryModel> entry) { discoveryModel = std::move(entry); }
    void viewDidLoad() override;

    // The content's height for its introduction heights and number of info pictures.
    static double contentHeight(double introduction, double closing, std::size_t infoPictures);
    // Where the closing text starts.
    static double closingTextY(double introduction, std::size_t infoPictures);
    // "收藏" unless the entry is collected ("true").
    static std::string relationTitle(const std::string& isRelation);
    // API type 54 (collect) unless the entry is collected ("true"): then 55.
    static int relationRequestType(const std::string& isRelation);

    std::shared_ptr<BarButtonItem> rightBarButtonItem();
    void commBtnBarAction();
    void drawMainView();
    void drawTapBtn();
    void relationBtnAction();
    void enjoyBtnAction();
    void pushBigImage();

    std::shared_ptr<DiscoveryModel> discoveryModel;
    std::shared_ptr<DiscoveryDetailModel> detailModel;
    std::shared_ptr<Button> relationBtn;
    std::shared_ptr<ScrollView> mainScrollView;

  private:
    std::shared_ptr<ActivityDetailViewController> self();
    InFlightGuard relationGuard_;
    std::shared_ptr<BarButtonItem> rightBarButtonItem_;
};

// The particulars of an activity with one request for its detail (API type
// 134 with the caller's parameters); nothing shows it.
class CtivityParticularsModel {
  public:
    // `block` runs once: (no, the failure as a value) or (yes, the answer).
    static void requestCtivityParticulars(const Value& parameters, std::function<void(bool ok, const Value& result)> block);

    std::string ctivityType, ctivityContent, ctivityCreateAt, ctivityActivityHost, ctivityActivityLocation;
    std::string ctivityActivityTime, ctivityaAtivityType, ctivityId, ctivityImgUrl, ctivityIsRedirect;
    std::string ctivityRedirectUrl, ctivitySource, ctivityTitle;
    Value ctivityExtraInfoInACT;
};

}  // namespace kv
