// The spinning-wheel picker: components (columns) of rows whose titles come
// from a delegate. Drawn as on the phone: the selected row sits in a band in
// the middle between two hairlines, and the rows above and below fade and
// shrink with their distance. A finger drags a column up or down and lets go;
// the wheel settles on a whole row and the delegate hears the new selection
// once. `DatePicker` is built on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace kv {

class PanGestureRecognizer;
class PickerView;

class PickerViewDataSource {
  public:
    virtual ~PickerViewDataSource() = default;
    virtual long numberOfComponentsInPickerView(PickerView&) = 0;
    virtual long numberOfRowsInComponent(PickerView&, long component) = 0;
};

// Every method is optional.
class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView&, long /*row*/, long /*component*/) { return {}; }
    // 0: the components share the width equally.
    virtual double widthForComponent(PickerView&, long /*component*/) { return 0; }
    virtual void didSelectRow(PickerView&, long /*row*/, long /*component*/) {}
};

class PickerView : public View {
  public:
    static constexpr double kDefaultHeight = 216;
    static constexpr double kRowHeight = 32;

    PickerView();
    explicit PickerView(const Rect& frame);
    ~PickerView() override;

    // Held weakly.
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);

    long numberOfComponents() const { return static_cast<long>(selected_.size()); }
    long numberOfRowsInComponent(long component) const;
    // Asks the data source again; selections stay, cut to the new row counts.
    void reloadAllComponents();
    void reloadComponent(long component);
    // By code: no delegate call. Out-of-range rows are clamped.
    void selectRow(long row, long component, bool animated);
    // -1 for a component that does not exist or has no rows.
    long selectedRowInComponent(long component) const;
    // The title a row shows.
    std::string titleForRow(long row, long component) const;

    bool showsSelectionIndicator = true;

    // The column a point (in the picker's coordinates) falls in; -1 outside.
    long componentAtPoint(Point p) const;
    // The centre of a component's selection band, in the picker's coordinates.
    Point centerOfComponent(long component) const;

    void draw(cairo_t* cr, const Rect& dirty) override;

  protected:
    // What a finger's settled spin selected (after the change is made).
    virtual void userDidSelectRow(long row, long component);

  private:
    void setUp();
    void panned(PanGestureRecognizer& pan);
    std::vector<Rect> componentRects() const;

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<long> rows_;
    std::vector<long> selected_;
    long dragComponent_ = -1;
    long dragStartRow_ = 0;
    double dragOffset_ = 0;  // rows, fractional, while a finger holds a wheel
};

}  // namespace kv
