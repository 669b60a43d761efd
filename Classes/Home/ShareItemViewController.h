// The home column editor, shown modally: the chosen columns as draggable
// tiles above the hint "点击增删 拖拽排序", the others below. A tap moves a
// tile to the other grid, a drag reorders or carries it across; the first
// chosen column is fixed. The back button stores both lists in the column
// files, tells the delegate and closes. Tiles are told apart by identity.
#pragma once

#include <memory>
#include <vector>

#include "Foundation/CUIDragButton.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class Label;

class IAddViewDelegate {
  public:
    virtual ~IAddViewDelegate() = default;
    virtual void setSelectArray(const Value& selected, const Value& unselected) = 0;
};

// Three tag lists: the fixed ones, the ones a member may move, the member's
// own. Nothing creates it.
struct HomeItemModel {
    Value unchangedTagArr = Value::array();
    Value canChangedTagArr = Value::array();
    Value userDIYTagArr = Value::array();
};

class ShareItemViewController : public ViewController, public UIDragButtonDelegate {
  public:
    static std::shared_ptr<ShareItemViewController> init() { return std::make_shared<ShareItemViewController>(); }

    // Grid geometry: the boundary for U chosen tiles (121, 162, 203, ...), and
    // the 72 x 40 place of tile i above or below it.
    static double downLineY(std::size_t upperCount);
    static Rect upperPlace(std::size_t index);
    static Rect lowerPlace(std::size_t index, double lineY);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void addItems();
    void addMidLabel();
    void checkButtonPress(CUIDragButton& tile);
    void cancelButtonPress();

    void arrangeUpButtonsWithButton(CUIDragButton& button, bool add) override;
    void arrangeDownButtonsWithButton(CUIDragButton& button, bool add) override;
    void setDownButtonsFrameWithAnimate(bool animate, CUIDragButton& withoutShakingButton) override;
    void checkLocationOfOthersWithButton(CUIDragButton& button) override;
    void removeShakingButton(CUIDragButton& button, bool fromUpButtons) override;
    void setUpButtonsFrameWithAnimate(bool animate, CUIDragButton* withoutShakingButton);
    void setDownButtonsFrame(bool animate, CUIDragButton* withoutShakingButton);

    Value upArray = Value::array();
    Value downArray = Value::array();
    IAddViewDelegate* delegate = nullptr;
    std::vector<std::shared_ptr<CUIDragButton>> upButtons;
    std::vector<std::shared_ptr<CUIDragButton>> downButtons;
    double lineY = 121;
    std::shared_ptr<Label> midLabel;

  private:
    std::shared_ptr<CUIDragButton> makeTile(const Value& entry, const Rect& frame, bool fixed);
    static void layOut(std::vector<std::shared_ptr<CUIDragButton>>& tiles, bool upper, double lineY, bool animate,
                       CUIDragButton* shaking);
};

}  // namespace kv
