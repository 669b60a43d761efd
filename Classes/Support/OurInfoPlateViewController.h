// The "我们" plate, the service's own channel: the members' feedback posts
// (API 156, whose first page is kept on disk), the newcomer guide and the
// about-us pages (API 157) under three tabs; a marquee of the latest prizes
// with its detail list; a guide or about page in a web page; and a button
// that lets a member write a feedback post.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/CPullFooterViewController.h"
#include "Foundation/CPullHeaderViewController.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"

namespace kv {

class Button;
class ImageView;
class Label;
class PaomaLabel;

// The disk file of the feedback list's first page.
inline constexpr const char kFeedbackListCacheName[] = "反馈列表缓存";

// One feedback post of the list.
struct AboutUsListModel {
    std::string _type, createTm, feedId, title, iconImg, nickName, userId, level, commentNum;
    // The prizes of the marquee; every record of a page carries the same list.
    Value marquees = Value::array();

    static std::shared_ptr<AboutUsListModel> allocWithDict(const Value& entry, const Value& marquees);
    Value convertToDictionary() const;
    // The list a reply envelope holds.
    static std::vector<std::shared_ptr<AboutUsListModel>> listOfReply(const Value& reply);
    // page "1" for the first; cacheMode "0" shows the stored first page when
    // there is one (else asks and stores), "1" asks and never stores, "2"
    // asks and stores. `finish` runs once: the list and yes, or nothing and
    // no when the request failed.
    using Finish = std::function<void(const std::vector<std::shared_ptr<AboutUsListModel>>& list, bool ok)>;
    static void requestFeedbackInfo(const std::string& page, const std::string& cacheMode, Finish finish);
    // The marquee's text: lottery and exchange prizes with their waybills.
    static std::string marqueeText(const Value& marquees);
};

// One newcomer-guide or about-us page.
struct TemplatesInUsModel {
    std::string title, redirectUrl;
    Value convertToDictionary() const;
    using Finish = std::function<void(const std::vector<std::shared_ptr<TemplatesInUsModel>>& list, bool ok)>;
    // type "FRESHMAN" or "ABOUTUS"; `finish` runs once, with no on a failure.
    static void requestTemplatesInUsInfo(const std::string& page, const std::string& type, Finish finish);
};

class FeedBackTableViewCell : public TableViewCell {
  public:
    static constexpr double kRowHeight = 76;
    explicit FeedBackTableViewCell(const std::string& reuseIdentifier);
    void setItem(const std::shared_ptr<AboutUsListModel>& item);
    // The level badge's picture; empty outside 0 to 9.
    static std::string levelImageName(const std::string& level);

    std::shared_ptr<AboutUsListModel> item;
    std::shared_ptr<ImageView> _plateImageView;
    std::shared_ptr<Label> _titleLabel, _nameLabel, _timeLabel, _commentLabel;
    std::shared_ptr<ImageView> _levelImage;
};

class OurInfoPlateViewController : public ViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate,
                                   public QuvoRefreshTableHeaderDelegate,
                                   public LoadMoreTableFooterDelegate {
  public:
    enum Tab : long { kFeedbackTab = 0, kNewcomerTab = 1, kAboutTab = 2 };
    static std::shared_ptr<OurInfoPlateViewController> init() {
        return std::make_shared<OurInfoPlateViewController>();
    }
    ~OurInfoPlateViewController() override;

    std::vector<std::shared_ptr<AboutUsListModel>> _feedListArray;
    std::vector<std::shared_ptr<TemplatesInUsModel>> _newListArray;
    std::vector<std::shared_ptr<TemplatesInUsModel>> _aboutListArray;
    long _feedPage = 2, _newPage = 2, _aboutPage = 2;
    long _tableIndex = kFeedbackTab;
    std::shared_ptr<TableView> _tableView;
    std::shared_ptr<View> _headView;
    std::shared_ptr<ImageView> _iconImage;
    std::shared_ptr<Label> _firstLabel, _secondLabel, _thirdLabel;
    std::shared_ptr<PaomaLabel> _paomaLabel;
    // The pull-down header and pull-up footer on the table, made anew when placed.
    std::shared_ptr<CPullHeaderViewController> _headerView;
    std::shared_ptr<CPullFooterViewController> _footView;
    bool isLoading() const { return pending_ > 0; }

    void viewDidLoad() override;
    void shareBarAction();
    std::shared_ptr<View> tableViewHeaderViewWithOur();
    void selectTab(long tab);
    void refrashWishList();
    void loadMoreWishList();
    void paomaBtnAction();

    // The pull views: a fresh header above the table's content, a fresh
    // footer where `setFrameAboutFooterView` (first placing) or
    // `setFrameAboutFooterViewMore` (after a page) puts it: below content
    // taller than 423 points (120 lower the first time), else at the table's height.
    void setHeaderViewLoading(TableView& table);
    void setFooterViewLoading(TableView& table);
    void setFooterViewLoadingMore(TableView& table);
    double setFrameAboutFooterView(TableView& table) const;
    double setFrameAboutFooterViewMore(TableView& table) const;
    // Both pull views end their loading.
    void doneLoadingTableViewData();
    void quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController&) override { refrashWishList(); }
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) override { loadMoreWishList(); }

    long numberOfRows(TableView&, long) override;
    // The marquee row, a feedback by its id, a guide page by its title and address.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;

  private:
    // Asks a page of a tab; `replace` puts it in place of the tab's list.
    // `installed` runs once the answer is in the tab's list.
    void requestTab(long tab, long page, const std::string& cacheMode, bool replace,
                    std::function<void(OurInfoPlateViewController&)> installed);
    void placeFooter(TableView& table, double y);
    int pending_ = 0;
};

// The prizes of the marquee, one row each.
class PaomaViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
  public:
    ~PaomaViewController() override;
    std::shared_ptr<AboutUsListModel> paomaModel;
    void setPaomaModel(std::shared_ptr<AboutUsListModel> model) { paomaModel = std::move(model); }
    std::shared_ptr<TableView> tableView;
    void viewDidLoad() override;
    long numberOfRows(TableView&, long) override;
    // A prize by its kind, name and waybill.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override { return 51; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
};

// A guide or about page; a page that cannot be reached is told in a tip.
class AboutUsWebViewController : public ViewController, public WebViewDelegate {
  public:
    ~AboutUsWebViewController() override;
    void getModelUrl(const std::string& url) { _modelUrl = url; }
    std::string _modelUrl;
    std::shared_ptr<WebView> webView;
    void viewDidLoad() override;
    void webViewDidFailLoadWithError(WebView& webView, const Error& error) override;
};

}  // namespace kv
