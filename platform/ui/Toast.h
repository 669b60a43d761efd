// The short message: a text in a dark rounded box at the top, centre or
// bottom of a view (a window or a cell alike) for a number of seconds, then it
// fades away and leaves the view. Optionally with a spinner above the text; an
// activity toast (spinner only) stays until hidden. Touches pass through it.
// A toast is a tip: it takes the place of one in sight with its words.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Tip.h"
#include "ui/View.h"

namespace kv {

class ActivityIndicatorView;
class Label;

enum class ToastPosition { Top, Center, Bottom };

class Toast : public View, public Tip {
    struct Private {};

  public:
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kDefaultDuration = 3.0;

    // "top", "center" (or "centre"), "bottom"; nothing for other names.
    static std::optional<ToastPosition> positionNamed(std::string_view name);

    // Shown at once; gone kFadeDuration + duration + kFadeDuration later.
    static std::shared_ptr<Toast> show(View& view, std::string text, double duration = kDefaultDuration,
                                       ToastPosition position = ToastPosition::Bottom,
                                       bool withActivity = false);
    // A spinner alone, until hideActivity; one per view.
    static std::shared_ptr<Toast> showActivity(View& view, ToastPosition position = ToastPosition::Center);
    static void hideActivity(View& view);
    // The toasts on a view now.
    static std::vector<std::shared_ptr<Toast>> toastsOn(View& view);

    Toast(Private, std::string text, bool withActivity);
    ~Toast() override;

    const std::string& text() const { return text_; }
    ToastPosition position() const { return position_; }
    bool isActivity() const { return activityOnly_; }

    std::string tipWords() const override { return activityOnly_ ? std::string() : text_; }
    bool giveWay() override;

  private:
    void place(View& view, ToastPosition position);
    void fadeOut();

    std::string text_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    ToastPosition position_ = ToastPosition::Bottom;
    bool activityOnly_ = false;
};

}  // namespace kv
