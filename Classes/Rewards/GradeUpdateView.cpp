/*
 * Puts a banner on the key window and feeds its flowers into a fall, one per timer tick.
 * updataGrade() places the views and queues the flowers in dataArry, makeSnow() takes the front
 * one on each tick, and snowFall() animates it. shown_ remembers the views so that viewHide() can
 * remove them.
 */
#include "Rewards/GradeUpdateView.h"

#include <random>

#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv {

namespace {

std::uint32_t random32() {
    static std::mt19937 engine{std::random_device{}()};
    return engine();
}

}  // namespace

std::vector<std::shared_ptr<ImageView>> GradeUpdate::loadImagesArray() {
    std::vector<std::shared_ptr<ImageView>> flowers;
    const auto width = static_cast<std::uint32_t>(Screen::size().width);
    for (int k = 0; k < 20; ++k) {
        // The width check keeps the remainder from dividing by zero. With y at -30 and a side of
        // at most 29, even the largest flower ends at -1, just above the screen.
        auto flower = std::make_shared<ImageView>(Image::named("grade_Flower"));
        const double side = static_cast<double>(random32() % 20 + 10);
        flower->setFrame({static_cast<double>(width ? random32() % width : 0), -30, side, side});
        flower->setAlpha(static_cast<double>(random32() % 10) / 10);
        flowers.push_back(std::move(flower));
    }
    return flowers;
}

std::shared_ptr<GradeUpdateView> GradeUpdateView::sharedInstance() {
    return SharedInstance<GradeUpdateView>::get();
}

// Without a key window nothing changes, and a banner already running goes on. A second banner
// leaves the first one's views in shown_, so one viewHide() clears both.
void GradeUpdateView::updataGrade() {
    auto window = Application::shared()->keyWindow();
    if (!window) return;
    // A second banner takes over: the first one's flowers stop starting.
    if (timer) timer->invalidate();
    const Size screen = Screen::size();
    v = std::make_shared<View>(Rect{0, 0, screen.width, screen.height});
    v->setBackgroundColor(Color::darkGray());
    v->setAlpha(0.6);
    v->setTag(kOverlayTag);
    window->addSubview(v);
    auto label = std::make_shared<Label>(Rect{screen.width / 2 - 50, screen.height / 2 - 35, 115, 40});
    label->setText("亲,恭喜你升级了!");
    label->setBackgroundColor(Color::clear());
    label->setTextColor(Color::white());
    label->sizeToFit();
    window->addSubview(label);
    shown_.push_back(v);
    shown_.push_back(label);
    dataArry = GradeUpdate::loadImagesArray();
    for (const auto& flower : dataArry) {
        window->addSubview(flower);
        shown_.push_back(flower);
    }
    i = 100;
    // The timer drives the shared instance, not this object, so call updataGrade() through
    // sharedInstance(). The weak pointer keeps the timer from owning the banner.
    std::weak_ptr<GradeUpdateView> weak = sharedInstance();
    timer = Timer::scheduled(kFlowerInterval, true, [weak](Timer&) {
        if (auto banner = weak.lock()) banner->makeSnow();
    });
}

void GradeUpdateView::makeSnow() {
    // Counted up before use, so the flowers get tags 101 to 120. Ticks after the last flower only
    // raise the number; the timer runs until viewHide() or a new banner stops it.
    ++i;
    if (dataArry.empty()) return;
    auto flower = dataArry.front();
    flower->setTag(i);
    dataArry.erase(dataArry.begin());
    snowFall(flower);
}

void GradeUpdateView::snowFall(const std::shared_ptr<ImageView>& flower) {
    std::weak_ptr<ImageView> weak = flower;
    const double bottom = Screen::size().height;
    View::animate(kFallSeconds, [weak, bottom] {
        if (auto f = weak.lock()) {
            Rect frame = f->frame();
            // Only y changes. The flower's top edge ends at the screen's bottom, so it leaves the
            // view completely.
            frame.origin.y = bottom;
            f->setFrame(frame);
        }
    });
}

// Can be called twice or with no banner up: the timer is checked, and views that are already gone
// fail to lock.
void GradeUpdateView::viewHide() {
    if (timer) timer->invalidate();
    timer.reset();
    // Only what a banner put there: other image views and labels on the window stay.
    for (const auto& weak : shown_)
        if (auto view = weak.lock()) view->removeFromSuperview();
    shown_.clear();
    dataArry.clear();
    v.reset();
}

std::shared_ptr<View> GradeUpdateView::overlay() const {
    return v;
}

}  // namespace kv
