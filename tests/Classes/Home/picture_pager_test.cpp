// The article's picture pager: its pages by type (type "0" leaves the head
// picture out, also when it is the only one), its "i/N" title, and that only
// the outer pager changes the title.
#include <gtest/gtest.h>

#include "Home/DiscovryDetailImageViewController.h"
#include "ui/ListDriving.h"

namespace kv::test {
namespace {

std::shared_ptr<DiscoveryDetailModel> articleWith(int pictures) {
    auto model = std::make_shared<DiscoveryDetailModel>();
    for (int i = 0; i < pictures; ++i) {
        model->infoImgs.append(Value::dictionary({{"imgUrl", ""}, {"imgDetail", "图" + std::to_string(i)}}));
    }
    return model;
}

TEST(PicturePager, PagesAndTitleFollowTheTypeAndTheOuterPagerOnly) {
    struct Case {
        int pictures;
        const char* type;
        long pages;
        const char* title;
    };
    const Case cases[] = {{4, "0", 3, "1/3"}, {4, "1", 4, "1/4"}, {1, "0", 0, ""}, {0, "1", 0, ""}, {2, "1", 2, "1/2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pictures) + " type " + c.type);
        auto pager = DiscovryDetailImageViewController::init();
        pager->setDetailModel(articleWith(c.pictures));
        pager->settype(std::string(c.type));
        pager->settype(std::nullopt);  // ignored
        pager->view();
        EXPECT_EQ(pager->pageCount(), c.pages);
        EXPECT_EQ(pager->title(), c.title);
    }
    auto pager = DiscovryDetailImageViewController::init();
    pager->setDetailModel(articleWith(4));
    pager->settype(std::string("1"));
    pager->view();
    pager->pager->setContentOffset(Point{640, 0});
    EXPECT_EQ(pager->title(), "3/4");
    // A page's own scrolling leaves the title as it is.
    auto inner = std::dynamic_pointer_cast<ScrollView>(pager->pager->subviews().back());
    ASSERT_TRUE(inner);
    inner->setContentOffset(Point{0, 100});
    EXPECT_EQ(pager->title(), "3/4");
}

}  // namespace
}  // namespace kv::test
