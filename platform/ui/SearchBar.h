// The search bar and the search display that goes with it. The bar is a
// rounded text field with a placeholder and, while it is being edited, a
// "取消" button; its delegate may refuse an edit (should-change) and hears
// every change of the text. The display controller belongs to one screen
// (its contents controller): while the bar is edited it dims that screen's
// list, and once there is text it lays a results table over the list,
// asking its delegate whether to reload it for each new text. "取消" ends the
// search: the text is cleared, the results table and the dim go, and the
// keyboard goes down. The field's return key reads "Search"; with a display it
// ends typing and leaves the results where they are.
#pragma once

#include <memory>
#include <string>

#include "foundation/Text.h"
#include "ui/TextField.h"
#include "ui/View.h"

namespace kv {

class Button;
class SearchBar;
class SearchDisplayController;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class ViewController;

// Every method is optional.
class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    // `range` in UTF-16 units of the current text.
    virtual bool searchBarShouldChangeTextInRange(SearchBar&, Range /*range*/, const std::string& /*text*/) {
        return true;
    }
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*searchText*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

class SearchBar : public View, private TextFieldDelegate {
  public:
    static constexpr double kHeight = 44;

    SearchBar();
    explicit SearchBar(const Rect& frame);
    ~SearchBar() override;

    const std::string& text() const;
    // By code: the delegate hears no change.
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    // Held without ownership; the owner clears it before it goes.
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }
    SearchBarDelegate* delegate() const { return delegate_; }

    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    const std::shared_ptr<TextField>& textField() const { return field_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancel_; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    void layoutSubviews() override;

  private:
    friend class SearchDisplayController;
    void setUp();
    void cancelTapped();
    bool textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    bool textFieldShouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement) override;
    bool textFieldShouldReturn(TextField&) override;

    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    SearchBarDelegate* delegate_ = nullptr;
    SearchDisplayController* display_ = nullptr;
    bool showsCancel_ = false;
};

// Every method is optional.
class SearchDisplayDelegate {
  public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
    // True reloads the results table for the new text.
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                        const std::string& /*searchString*/) {
        return true;
    }
};

class SearchDisplayController {
  public:
    // The bar stays the caller's (usually a table's header); the results
    // table goes into the contents controller's view while there is text.
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar, ViewController& contentsController);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    const std::shared_ptr<SearchBar>& searchBar() const { return bar_; }
    // Held without ownership, like a table's.
    void setDelegate(SearchDisplayDelegate* delegate) { delegate_ = delegate; }
    void setSearchResultsDataSource(TableViewDataSource* dataSource);
    void setSearchResultsDelegate(TableViewDelegate* delegate);
    const std::shared_ptr<TableView>& searchResultsTableView() const { return results_; }
    // Whether the results table is on screen now.
    bool showsResults() const;

    bool isActive() const { return active_; }
    // Ending the search clears the text and puts the keyboard down.
    void setActive(bool active, bool animated = false);

  private:
    friend class SearchBar;
    void textChanged();
    void place();

    std::shared_ptr<SearchBar> bar_;
    std::weak_ptr<ViewController> contents_;
    SearchDisplayDelegate* delegate_ = nullptr;
    std::shared_ptr<TableView> results_;
    std::shared_ptr<View> dim_;
    bool active_ = false;
};

}  // namespace kv
