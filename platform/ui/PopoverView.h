// A small dark list that points at a spot of the screen: rows of text, of
// picture and text, or of the caller's own views. A tapped row is reported to
// the delegate (the caller closes the list); a tap anywhere else closes it.
// Every close tells the delegate once. It can also show a picture with a
// message in place of the rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class Backdrop;
class PopoverView;

// Held without ownership: the owner clears the delegate before it goes.
class PopoverViewDelegate {
  public:
    virtual ~PopoverViewDelegate() = default;
    virtual void popoverViewDidSelectItemAtIndex(PopoverView&, long /*index*/) {}
    virtual void popoverViewDidDismiss(PopoverView&) {}
};

class PopoverView : public View {
    struct Private {};

  public:
    static constexpr double kFadeDuration = 0.2;

    // `point` is in `inView`'s coordinates; the list opens below it when the
    // point is in the upper half of the window, above it otherwise. `images`,
    // when given, go left of the titles of the same index.
    static std::shared_ptr<PopoverView> showAtPoint(Point point, View& inView,
                                                    std::vector<std::string> titles,
                                                    PopoverViewDelegate* delegate = nullptr,
                                                    std::vector<ImagePtr> images = {});
    static std::shared_ptr<PopoverView> showAtPoint(Point point, View& inView,
                                                    std::vector<std::shared_ptr<View>> views,
                                                    PopoverViewDelegate* delegate = nullptr);

    explicit PopoverView(Private);
    ~PopoverView() override;

    // Replaces the rows with a picture over a message.
    void showImage(ImagePtr image, std::string message);
    void dismiss(bool animated = true);
    bool isVisible() const { return visible_; }
    // The rows' controls, by index.
    const std::vector<std::shared_ptr<View>>& rows() const { return rows_; }

    PopoverViewDelegate* delegate() const { return delegate_; }
    void setDelegate(PopoverViewDelegate* delegate) { delegate_ = delegate; }

    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    void present(Point windowPoint, View& inView, std::vector<std::shared_ptr<View>> content);
    void arrange(std::vector<std::shared_ptr<View>> content);
    void finish();

    PopoverViewDelegate* delegate_ = nullptr;
    std::weak_ptr<Backdrop> backdrop_;
    std::vector<std::shared_ptr<View>> rows_;
    Point anchor_;  // the pointed-at spot, in the backdrop's coordinates
    bool below_ = true;
    bool visible_ = false;
    bool closing_ = false;
};

}  // namespace kv
