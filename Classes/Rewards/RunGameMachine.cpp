/*
 * Draws a slot machine whose reels are clipped views, each three rows high, with a long strip of
 * icons reaching far above the visible part. reloadData builds the strips from the data source;
 * setSlotResults then chooses the icons to stop at, and startSliding moves the strips down to
 * them. When the slide ends, the icons that left at the bottom are put back on top, so a strip
 * never runs out. stripIcons_ mirrors the subview order of each strip and has to be changed in
 * step with it.
 */
#include "Rewards/RunGameMachine.h"

#include <cmath>

#include "ui/Animation.h"

namespace kv {

RunGameMachine::RunGameMachine(const Rect& frame) : View(frame) {
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setClipsToBounds(true);
    contentView_->setBackgroundColor(Color::rgb(250, 244, 232));
    addSubview(contentView_);
    coverView_ = std::make_shared<ImageView>(bounds());
    coverView_->setContentMode(ContentMode::Center);
    // The two image views lie above the reels, so they are taken out of touch handling to let
    // touches through.
    coverView_->setUserInteractionEnabled(false);
    addSubview(coverView_);
    backgroundView_ = std::make_shared<ImageView>(bounds());
    backgroundView_->setContentMode(ContentMode::Center);
    backgroundView_->setUserInteractionEnabled(false);
    addSubview(backgroundView_);
    setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin);
}

// Resizes only the content view. Reels already built keep their old size until reloadData runs
// again.
void RunGameMachine::setContentInset(const EdgeInsets& insets) {
    contentInset_ = insets;
    const Size size = bounds().size;
    contentView_->setFrame({insets.left, insets.top, size.width - insets.left - insets.right,
                            size.height - insets.top - insets.bottom});
}

void RunGameMachine::setDataSource(RunGameMachineDataSource* dataSource) {
    // Only the pointer is kept, so the source has to outlive its use here. With null, reloadData
    // returns at once and the existing reels stay.
    dataSource_ = dataSource;
    reloadData();
}

void RunGameMachine::reloadData() {
    if (!dataSource_) return;
    for (const auto& reel : reels_) reel->removeFromSuperview();
    reels_.clear();
    strips_.clear();
    stripIcons_.clear();
    const std::size_t n = dataSource_->numberOfSlotsInSlotMachine(*this);
    const double spacing = dataSource_->slotSpacingInSlotMachine(*this);
    const Size content = contentView_->bounds().size;
    double width = dataSource_->slotWidthInSlotMachine(*this);
    // A negative width asks for equal shares: a content width of 300 with 3 reels gives 100 each.
    // With no reels the width is 0, which avoids dividing by zero.
    if (width < 0) width = n ? content.width / static_cast<double>(n) : 0;
    const auto icons = dataSource_->iconsForSlotsInSlotMachine(*this);
    const std::size_t m = icons.size();
    const double row = content.height / 3;
    for (std::size_t i = 0; i < n; ++i) {
        const Rect frame{static_cast<double>(i) * (width + spacing), 0, width, content.height};
        auto reel = std::make_shared<View>(frame);
        reel->setClipsToBounds(true);
        auto strip = std::make_shared<View>(Rect{0, 0, width, content.height});
        std::vector<std::size_t> iconOf;
        // Later reels slide further, so they get longer strips: with m = 4, reel 0 has 16 icons
        // and reel 1 has 20. Without icons the loop does not run.
        for (std::size_t j = 0; m && j < (4 + i) * m; ++j) {
            // Icon j sits in row m + 1 - j, counted from the reel's top row 0. With m = 4, j = 4
            // lies in row 1, the middle, and shows icon 0, matching the starting result of 0.
            auto icon = std::make_shared<ImageView>(
                Rect{0, row * (static_cast<double>(m) + 1 - static_cast<double>(j)) + 5, width, row - 10});
            icon->setImage(icons[j % m]);
            // Each icon at its own scale, centred in its row.
            icon->setContentMode(ContentMode::Center);
            strip->addSubview(icon);
            iconOf.push_back(j % m);
        }
        reel->addSubview(strip);
        contentView_->addSubview(reel);
        reels_.push_back(reel);
        strips_.push_back(strip);
        stripIcons_.push_back(std::move(iconOf));
    }
}

void RunGameMachine::setSlotResults(std::vector<std::size_t> results) {
    // Results are frozen during a slide, because the completion block records slotResults_ as the
    // position reached.
    if (sliding_) return;
    if (slotResults_.empty() && currentResults_.empty()) currentResults_.assign(results.size(), 0);
    slotResults_ = std::move(results);
}

void RunGameMachine::startSliding() {
    if (sliding_ || !dataSource_) return;
    sliding_ = true;
    if (delegate_) delegate_->slotMachineWillStartSliding(*this);
    const std::size_t m = dataSource_->iconsForSlotsInSlotMachine(*this).size();
    const double row = rowHeight();
    if (currentResults_.size() < strips_.size()) currentResults_.resize(strips_.size(), 0);
    std::vector<std::size_t> units(strips_.size(), 0);
    std::vector<Point> ends(strips_.size());
    std::weak_ptr<View> weak = shared_from_this();
    AnimationTransaction::begin();
    AnimationTransaction::setAnimationTimingFunction(TimingFunction::easeInEaseOut());
    AnimationTransaction::setDisableActions(true);
    std::vector<std::shared_ptr<BasicAnimation>> slides;
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        const std::size_t c = i < slotResults_.size() ? slotResults_[i] % (m ? m : 1) : 0;
        const std::size_t d = currentResults_[i];
        // Whole turns plus the step from the old icon to the new one. With m = 4, c = 1 and d = 3,
        // reel 0 moves 4 + 1 - 3 = 2 rows and reel 1 moves 6. The count stays positive as long as
        // d is below m.
        units[i] = m * (i + 1) + c - d;
        const Point from = strips_[i]->layer()->position();
        ends[i] = {from.x, from.y + static_cast<double>(units[i]) * row};
        auto slide = BasicAnimation::make("position");
        slide->fromValue = from;
        slide->toValue = ends[i];
        // Time grows with distance, so with equal results the reels stop one after another from
        // the first to the last.
        slide->duration = static_cast<double>(units[i]) * singleUnitDuration;
        // Together with the next line this holds the strip at its end point until the completion
        // block sets the real position; otherwise it would jump back.
        slide->fillMode = FillMode::Forwards;
        slide->removedOnCompletion = false;
        slides.push_back(slide);
    }
    AnimationTransaction::setCompletionBlock([weak, units, ends, m, row] {
        auto machine = std::static_pointer_cast<RunGameMachine>(weak.lock());
        if (!machine) return;
        machine->sliding_ = false;
        if (machine->delegate_) machine->delegate_->slotMachineDidEndSliding(*machine);
        for (std::size_t i = 0; i < machine->strips_.size(); ++i) {
            auto& strip = *machine->strips_[i];
            strip.layer()->removeAnimation("slideAnimation");
            strip.setCenter(ends[i]);
            // The icons that slid out below go to the top: one whole strip higher.
            const double loop = static_cast<double>((4 + i) * m) * row;
            auto& icons = machine->stripIcons_[i];
            // The front subview is the lowest icon. With m = 4, reel 0 lifts it by 16 rows, right
            // above the current top, and appends it, which keeps the order from bottom to top.
            for (std::size_t k = 0; k < units[i] && !strip.subviews().empty(); ++k) {
                auto icon = strip.subviews().front();
                Rect frame = icon->frame();
                frame.origin.y -= loop;
                icon->removeFromSuperview();
                icon->setFrame(frame);
                strip.addSubview(icon);
                // Rotated along with the subviews, so that middleIcon can use one index for both.
                icons.push_back(icons.front());
                icons.erase(icons.begin());
            }
        }
        // The results reached become the starting point, d, of the next slide.
        machine->currentResults_ = machine->slotResults_;
        machine->currentResults_.resize(machine->strips_.size(), 0);
    });
    for (std::size_t i = 0; i < strips_.size(); ++i) strips_[i]->layer()->addAnimation(slides[i], "slideAnimation");
    AnimationTransaction::commit();
}

std::size_t RunGameMachine::middleIcon(std::size_t reel) const {
    if (reel >= strips_.size()) return 0;
    const auto& strip = *strips_[reel];
    const double row = rowHeight();
    // The middle row spans [row, 2 row) in the reel; find the icon whose top sits there.
    for (std::size_t k = 0; k < strip.subviews().size(); ++k) {
        const Rect frame = strip.subviews()[k]->frame();
        const double top = strip.frame().origin.y + frame.origin.y;
        // Icons start 5 below the top of their row, so with rows of 50 this looks for a top of 55,
        // give or take half a point for rounding.
        if (std::fabs(top - (row + 5)) < 0.5) return stripIcons_[reel][k];
    }
    // The largest size_t means that no icon rests in the middle row, while a reel out of range
    // gives 0.
    return static_cast<std::size_t>(-1);
}

}  // namespace kv
