// The slot machine of the bean lottery: a row of vertical reels of icons
// behind a frame picture. Given one stop index per reel it spins every reel
// at once so that each reel's middle row ends on that icon; reel i slides
// M × (i + 1) + stop − shown rows, so the reels stop from left to right, and
// the icons slid past move to the top, so a reel is an endless loop.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"

namespace kv {

class RunGameMachine;

class RunGameMachineDataSource {
  public:
    virtual ~RunGameMachineDataSource() = default;
    virtual std::size_t numberOfSlotsInSlotMachine(RunGameMachine& machine) = 0;
    virtual std::vector<ImagePtr> iconsForSlotsInSlotMachine(RunGameMachine& machine) = 0;
    // Without an answer: the content width shared by the reels, no gap.
    virtual double slotWidthInSlotMachine(RunGameMachine&) { return -1; }
    virtual double slotSpacingInSlotMachine(RunGameMachine&) { return 0; }
};

class RunGameMachineDelegate {
  public:
    virtual ~RunGameMachineDelegate() = default;
    virtual void slotMachineWillStartSliding(RunGameMachine&) {}
    virtual void slotMachineDidEndSliding(RunGameMachine&) {}
};

class RunGameMachine : public View {
  public:
    explicit RunGameMachine(const Rect& frame);

    const EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& insets);
    void setBackgroundImage(ImagePtr image) { backgroundView_->setImage(std::move(image)); }
    void setCoverImage(ImagePtr image) { coverView_->setImage(std::move(image)); }
    void setDataSource(RunGameMachineDataSource* dataSource);
    RunGameMachineDataSource* dataSource() const { return dataSource_; }
    void setDelegate(RunGameMachineDelegate* delegate) { delegate_ = delegate; }
    RunGameMachineDelegate* delegate() const { return delegate_; }
    double singleUnitDuration = 0.14;

    void reloadData();
    // Ignored while this machine spins.
    void setSlotResults(std::vector<std::size_t> results);
    const std::vector<std::size_t>& slotResults() const { return slotResults_; }
    void startSliding();
    bool isSliding() const { return sliding_; }

    // The icon index each reel shows in its middle row now.
    const std::vector<std::size_t>& currentResults() const { return currentResults_; }
    // The icon index shown in the middle row of reel i, read from where its icons stand.
    std::size_t middleIcon(std::size_t reel) const;
    const std::vector<std::shared_ptr<View>>& strips() const { return strips_; }
    double rowHeight() const { return contentView_->bounds().size.height / 3; }

  private:
    std::shared_ptr<View> contentView_;
    std::shared_ptr<ImageView> coverView_;
    std::shared_ptr<ImageView> backgroundView_;
    EdgeInsets contentInset_{};
    RunGameMachineDataSource* dataSource_ = nullptr;
    RunGameMachineDelegate* delegate_ = nullptr;
    std::vector<std::shared_ptr<View>> reels_;
    std::vector<std::shared_ptr<View>> strips_;
    std::vector<std::vector<std::size_t>> stripIcons_;  // per reel, the icon index of each strip subview
    std::vector<std::size_t> slotResults_;
    std::vector<std::size_t> currentResults_;
    // Per machine: one machine's spin does not hold up another's.
    bool sliding_ = false;
};

}  // namespace kv
