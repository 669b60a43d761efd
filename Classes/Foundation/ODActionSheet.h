// The paged icon share sheet: an action sheet whose top holds a paging strip
// of icon cells (social platforms, the address book) with captions, above the
// sheet's ordinary buttons. A delegate gives the icons and hears the tapped one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ActionSheet.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"

namespace kv {

class TapGestureRecognizer;

// What every icon cell carries: the index the caller gives it.
struct IconCellIndex {
    virtual ~IconCellIndex() = default;
    long index = 0;
};

class ODActionSheetDelegate {
  public:
    virtual ~ODActionSheetDelegate() = default;
    virtual std::int32_t numberOfItemsInActionSheet() = 0;
    // A view that is also an IconCellIndex (both cell classes are).
    virtual std::shared_ptr<View> cellForActionAtIndex(long index) = 0;
    virtual void DidTapOnItemAtIndex(long index) = 0;
};

class ODActionSheet : public ActionSheet, public ScrollViewDelegate {
  public:
    static constexpr long kHeadlineTag = 10;

    explicit ODActionSheet(std::string title, std::optional<std::string> cancelButtonTitle = std::nullopt,
                           std::optional<std::string> destructiveButtonTitle = std::nullopt,
                           std::vector<std::string> otherButtonTitles = {});
    ~ODActionSheet() override;

    // First layout: three icons a row, nine a page, a page control from ten icons on.
    static std::shared_ptr<ODActionSheet> initwithIconSheetDelegate(
        ODActionSheetDelegate* delegate, std::int32_t itemCount,
        std::optional<std::string> destructiveButtonTitle, std::optional<std::string> cancelButtonTitle,
        std::optional<std::string> otherButtonTitles);
    static std::shared_ptr<ODActionSheet> initwithIconSheetDelegate(ODActionSheetDelegate* delegate,
                                                                    std::int32_t itemCount);
    // Newer layout: five icons a row and a headline; `kindWord` "inteStr"
    // selects the invitation headline (it is not a button).
    static std::shared_ptr<ODActionSheet> initwithNewIconSheetDelegate(
        ODActionSheetDelegate* delegate, std::int32_t itemCount, const std::string& kindWord,
        std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitles);
    static std::shared_ptr<ODActionSheet> initWithFrame(const Rect& frame);

    // Show through the platform, then lay the icons out anew.
    void showInView(View& view);
    void showNewInView(View& view);

    bool isSuccessShare() const { return isSuccessShare_; }
    void setIsSuccessShare(bool on);

    void changePage(Control& sender);
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void actionForItem(GestureRecognizer& recognizer);

    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }
    const std::vector<std::shared_ptr<View>>& items() const { return items_; }
    ODActionSheetDelegate* IconDelegate() const { return iconDelegate_; }
    void setIconDelegate(ODActionSheetDelegate* delegate) { iconDelegate_ = delegate; }

    void reloadData();
    void reloadNewData();

  private:
    // Removes the old cells, asks for the count; 0 when there is nothing to lay out.
    std::int32_t clearAndCount();
    void placeCell(long i, Point centre);
    void setUpStrip(const Rect& frame, const Color& background);

    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<PageControl> pageControl_;
    std::vector<std::shared_ptr<View>> items_;
    ODActionSheetDelegate* iconDelegate_ = nullptr;
    bool isSuccessShare_ = false;
};

// The standard icon cell: a 32-point icon over a caption, filled in by the delegate.
class ODActionSheetCell : public View, public IconCellIndex {
  public:
    static std::shared_ptr<ODActionSheetCell> init();
    std::shared_ptr<ImageView> iconView;
    std::shared_ptr<Label> titleLabel;
};

// The taller icon cell, built filled; screens use it in their own panels too.
class AlerkCellView : public View, public IconCellIndex {
  public:
    static std::shared_ptr<AlerkCellView> initWithImageName(const std::string& imageName,
                                                            const std::string& laberName, const Rect& frame);
    std::shared_ptr<ImageView> iconView;
    std::shared_ptr<Label> titleLabel;
};

}  // namespace kv
