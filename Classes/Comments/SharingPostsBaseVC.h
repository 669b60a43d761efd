// What the community feed and a member's share circle share: the posts in
// pages of five with pull-down refresh and pull-up paging, the post rows
// (the item box by kind, praise and comment bars, praisers and comments with
// emoticons, delete on one's own posts, share out when QQ or WeChat is on the
// device) and every action on a post: praise and its withdrawal (one request a
// post at a time, never below none), comments and answers, delete, share out,
// opening the item by kind and opening a praiser's or commenter's circle.
// Actions are bound to the post record itself, never to a row number.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Comments/SharingCommunityModel.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "ui/Label.h"
#include "ui/TableView.h"

namespace kv {

class ShareView;

// How a screen draws its posts.
struct SharingPostLayout {
    // The poster's avatar and name above the item box; the box then tells the
    // item's story, otherwise the post's own text.
    bool posterLine = false;
    // How much lower than on a bare row the box and the bars sit.
    double offset = 0;
    // A member without posts.
    double emptyHeight = 350;
    // A post without praisers and comments.
    double bareHeight = 172;
    double forwardY = 0;
};

class SharingPostsBaseVC : public BaseCommentKeyBoardVC,
                           protected TableViewDataSource,
                           protected TableViewDelegate,
                           protected PullingDelegateProtocol {
  public:
    using Post = std::shared_ptr<SharingCommunityModel>;
    static constexpr double kPullDelay = 2.0;
    static constexpr long kPageSize = 5;

    SharingPostsBaseVC();
    ~SharingPostsBaseVC() override;

    // Loads.
    void refreshView();
    void getNextPageView();

    // The row height of a post drawn with a layout.
    static double rowHeight(const SharingCommunityModel& post, const SharingPostLayout& layout);

    // Actions on a post.
    void heartBtnPressed(const Post& post);
    void deleteheartBtnPressed(const Post& post);
    void commentBtnPressed(const Post& post);
    void commentBtnAction(const Post& post, std::size_t comment);
    bool sendMessageBtnDidTapped() override;
    void deleteBtnAction(const Post& post);
    void forwardBtnAction(const Post& post);
    void DidTapOnItemAtIndex(long index);
    void pushBtnAction(const Post& post);
    void headImageAction(const Post& post);
    // Pushes the share circle of a member.
    void openCircle(const std::string& userId, const std::string& name);

    const std::vector<Post>& sharingList() const { return sharingList_; }
    const std::shared_ptr<TableView>& tableView() const { return shareTableView_; }
    bool isPraisePending(const SharingCommunityModel& post) const;
    bool isLoading() const { return loading_; }

    Value APPArr;
    std::shared_ptr<ShareView> shareV;
    std::shared_ptr<ShareOutSheet> shareSheet;

  protected:
    virtual const SharingPostLayout& layout() const = 0;
    // The fields of a page request; the next page starts after `minTm`.
    virtual Value feedParameters(const std::string& minTm) const;
    // Draws the screen's header from the first post (or what stands in for it).
    virtual void placeHeader() = 0;
    // After the first page arrived, before the header is placed.
    virtual void firstPageArrived() {}
    // The first page failed (or a pull-down failed while no post is shown):
    // nothing of the list is there to show.
    virtual void nothingLoaded() {}

    // Makes the table over `frame` with its pull engine, and asks the first page.
    void installTable(const Rect& frame);
    void firstPage();
    void finishLoading();

    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A post by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

    template <class Self, class Method, class... Args>
    std::function<void(Control&)> act(Method method, Args... args) {
        std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
        return [weak, method, args...](Control&) {
            if (auto self = weak.lock()) ((*self).*method)(args...);
        };
    }

    std::vector<Post> sharingList_;
    std::shared_ptr<TableView> shareTableView_;
    // A refresh draws the header again (otherwise only when there was none).
    bool redrawsHeaderOnRefresh_ = false;

    // A clear label of the post lists.
    static std::shared_ptr<Label> label(const Rect& frame, const std::string& content, const Font& font,
                                        const Color& color, TextAlignment alignment = TextAlignment::Left);

  private:
    using PageTaker = std::function<void(SharingPostsBaseVC& self, const std::optional<std::vector<Post>>& posts)>;
    // Asks a page starting after `minTm` and hands the answer over (nothing on failure).
    void requestPage(const std::string& minTm, PageTaker take);
    std::shared_ptr<View> rowView(const Post& post, double height);
    std::shared_ptr<View> commentBlock(const Post& post, double height);

    std::shared_ptr<PullingDelegate> pulling_;
    // The post and comment the input bar answers, bound when it opened.
    Post commentPost_;
    std::optional<std::size_t> answeredComment_;
    std::string commentStr_;
    Post sharePost_;
    // A post's heart after its answer: ready for the other way.
    void heartChanged(const SharingCommunityModel& post);
    // One praise guard a post: a post's request out holds only its own heart.
    std::map<const SharingCommunityModel*, InFlightGuard> praiseGuards_;
    bool loading_ = false;
    // One comment and one delete on their way at a time.
    InFlightGuard commentGuard_;
    InFlightGuard deleteGuard_;
};

}  // namespace kv
