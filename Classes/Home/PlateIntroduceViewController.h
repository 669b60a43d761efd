// The "详情介绍" page of a channel: its picture, name and description, its
// counts of item and experience shares, its board managers two to a row and
// the members recently active in it four to a row; a tap on a member opens
// that member's share circle after the login gate.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class ImageView;
class ScrollView;
class View;

class PlateIntroduceViewController : public ViewController {
  public:
    static std::shared_ptr<PlateIntroduceViewController> init() {
        return std::make_shared<PlateIntroduceViewController>();
    }
    PlateIntroduceViewController() { setTitle("详情介绍"); }

    std::string channelID;
    void setChannelID(std::string id) { channelID = std::move(id); }

    // Layout, in points of the information part (heading at `headingY`) or the active part.
    static Rect boardManagerFrame(long index, double headingY);
    static Rect activeMemberFrame(long index, double viewWidth);
    // The separator's y: under the last board manager, or under the heading when there is none.
    static double separatorY(double headingY, long managers);
    static double headingY(double descriptionHeight) { return descriptionHeight + 65 + 12; }

    void viewDidLoad() override;
    void getChannleIntroduceInformation();
    std::shared_ptr<View> plateView();
    std::shared_ptr<View> activeView();
    void pushBoardManagerInfoAction(long tag);
    void pushActiveInfoAction(long tag);

    std::shared_ptr<ScrollView> scrollView;
    Value activeUsers = Value::array();
    Value boardManagers = Value::array();
    std::string channelName, channelDetail, channelImg;
    long otNum = 0, expNum = 0;

  private:
    std::shared_ptr<PlateIntroduceViewController> self();
    void openMember(const Value& member);
    std::shared_ptr<View> plateView_, activeView_;
    double separatorY_ = 0;
};

}  // namespace kv
