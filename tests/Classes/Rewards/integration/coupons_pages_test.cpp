// The two-page coupon screen inside a search screen: the lists kept in the
// user defaults, the tabs and swipes that set the search type, and forgetting
// the search screen once taken out of it.
#include <gtest/gtest.h>

#include "Rewards/CouponsViewController.h"
#include "Support/SearchViewController.h"
#include "foundation/UserDefaults.h"
#include "rewards_support.h"
#include "ui/ScrollView.h"

namespace kv::test {
namespace {

class CouponsPages : public RewardsFixture {
  protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
        UserDefaults::standard()->removeObjectForKey(kHistoryPopleRecordsKey);
        search = SearchViewController::initWithNibName("SearchViewController");
        push(search);
        // No screen opens the coupon pages; they stand where a search screen shows
        // its history page, in place of it, as that page is built.
        coupons = CouponsViewController::initWithNibName("CouponsViewController");
        search->addChildViewController(coupons);
        coupons->view()->setFrame(search->_contentView->bounds());
        search->_searchHistoryViewController->view()->removeFromSuperview();
        search->_contentView->addSubview(coupons->view());
        coupons->didMoveToParentViewController(search.get());
        driver->settle();
    }
    void TearDown() override {
        UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
        UserDefaults::standard()->removeObjectForKey(kHistoryPopleRecordsKey);
        coupons.reset();
        search.reset();
        RewardsFixture::TearDown();
    }
    double offset() const { return coupons->tabs->scrollView->contentOffset().x; }

    std::shared_ptr<SearchViewController> search;
    std::shared_ptr<CouponsViewController> coupons;
};

TEST_F(CouponsPages, EachKindGoesToItsOwnListAndTableWithOneBlankRowMore) {
    EXPECT_TRUE(coupons->couponsTableView->isHidden()) << "an empty list hides its table";
    EXPECT_TRUE(coupons->couponsPopleTableView->isHidden());

    struct Case {
        const char* text;
        const char* kind;
    };
    for (const Case& c : {Case{"满减券", "currentlyCoupons"}, Case{"小周", kSearchPeople}, Case{"折扣券", kSearchDonation}})
        coupons->addCouponsRecord(c.text, c.kind);

    EXPECT_EQ(loadKeywords(kHistoryRecordsKey), (std::vector<std::string>{"折扣券", "满减券"}));
    EXPECT_EQ(loadKeywords(kHistoryPopleRecordsKey), (std::vector<std::string>{"小周"}));
    EXPECT_FALSE(coupons->couponsTableView->isHidden());
    EXPECT_FALSE(coupons->couponsPopleTableView->isHidden());
    EXPECT_EQ(coupons->numberOfRows(*coupons->couponsTableView, 0), 3);
    EXPECT_EQ(coupons->numberOfRows(*coupons->couponsPopleTableView, 0), 2);
    driver->settle();
    EXPECT_EQ(driver->findAllByClass("CouponsTableViewCell").size(), 3u) << "the page showing has its rows";
    shot("coupons_pages");

    coupons->clearCoupons();
    coupons->reloadData();
    EXPECT_TRUE(UserDefaults::standard()->objectForKey(kHistoryRecordsKey).isNil());
    EXPECT_TRUE(coupons->couponsTableView->isHidden());
    EXPECT_EQ(loadKeywords(kHistoryPopleRecordsKey).size(), 1u) << "the other list stays";
}

TEST_F(CouponsPages, TabsAndSwipesSetTheSearchTypeOfTheEnclosingScreen) {
    ASSERT_TRUE(driver->tap("历史优惠券").ok());
    driver->settle();
    EXPECT_EQ(search->searchType.value_or(""), kCouponsHistory);
    EXPECT_DOUBLE_EQ(offset(), 320);

    // A swipe coming to rest on the first page.
    auto& pages = *coupons->tabs->scrollView;
    pages.setContentOffset(Point{10, 0});
    coupons->scrollViewDidScroll(pages);
    coupons->scrollViewDidEndDecelerating(pages);
    driver->settle();
    EXPECT_EQ(search->searchType.value_or(""), kCurrentlyCoupons) << "settling on the first page sets its type";
    EXPECT_DOUBLE_EQ(offset(), 0);
    EXPECT_EQ(coupons->currentPage, CouponsViewController::kCurrentPage);

    // Taken out of the search screen, it leaves that screen's type alone.
    coupons->removeFromParentViewController();
    EXPECT_EQ(coupons->searchViewController(), nullptr);
    coupons->searchPeopleBtn();
    EXPECT_EQ(search->searchType.value_or(""), kCurrentlyCoupons);
}

}  // namespace
}  // namespace kv::test
