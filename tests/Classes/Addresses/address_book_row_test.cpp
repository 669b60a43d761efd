// The address-book row: the region written as the service's names give it
// (the city form when province and city are one, an empty part for a null
// district, member text escaped), the default mark, and taps reported only
// to a delegate that is there.
#include <gtest/gtest.h>

#include "Addresses/DirectionTableViewCell.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv {
namespace {

std::shared_ptr<DirectionModel> entry(const char* province, const char* city, const Value& district, bool flag) {
    auto e = std::make_shared<DirectionModel>();
    e->directionRealName = "林妈妈";
    e->directionPhone = "13800000001";
    e->directionFlag = flag;
    e->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
        {{"provinceName", province}, {"cityName", city}, {"districtName", district}, {"address", "幸福里<3>号"}}));
    return e;
}

TEST(AddressBookRow, WritesTheRegionAsTheNamesGiveIt) {
    struct Case {
        const char* name;
        std::shared_ptr<DirectionModel> entry;
        const char* text;
    };
    const Case cases[] = {
        {"province and city", entry("浙江", "杭州", Value("西湖区"), false), "浙江省杭州市西湖区\n幸福里<3>号"},
        {"a city that is its province", entry("北京", "北京", Value("朝阳区"), false), "北京市朝阳区\n幸福里<3>号"},
        {"a null district", entry("浙江", "杭州", Value::null(), false), "浙江省杭州市\n幸福里<3>号"},
    };
    for (const Case& c : cases) {
        auto row = DirectionTableViewCell::DirectionTableViewCellNib();
        row->setDirectionModel(c.entry);
        EXPECT_EQ(row->userDirection->plainText(), c.text) << c.name;
        EXPECT_NE(row->userDirection->text().find("&lt;3&gt;"), std::string::npos) << c.name;
        EXPECT_EQ(row->userPhoneNumberLabel->text(), "林妈妈   13800000001") << c.name;
    }
}

TEST(AddressBookRow, TheDefaultMarkAndTheTaps) {
    auto row = DirectionTableViewCell::DirectionTableViewCellNib();
    row->setDirectionModel(entry("浙江", "杭州", Value("西湖区"), true));
    EXPECT_EQ(row->directionDefault->text(), "默认地址");
    EXPECT_EQ(row->directionDefaultImV->image(), Image::named("choose_select"));
    row->setChecked(false);
    EXPECT_FALSE(row->setDefaultBool);
    EXPECT_EQ(row->directionDefault->text(), "设为默认");
    EXPECT_EQ(row->directionDefaultImV->image(), Image::named("choose_selectUp"));
    row->setChecked(true);
    EXPECT_TRUE(row->setDefaultBool);
    EXPECT_EQ(row->directionCellView->backgroundColor(), Color::rgb(223, 230, 250));

    // Without a delegate a tap changes nothing, and the button is usable again.
    row->directionDeleteBt->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    EXPECT_TRUE(row->directionDeleteBt->isEnabled());

    struct Recorder : DirectionCellDelegate {
        void cellDeleteDirectionCellWithIndex(const IndexPath& at) override {
            rows.push_back(at.row);
            enabledMeanwhile = button->isEnabled();
        }
        std::vector<long> rows;
        bool enabledMeanwhile = true;
        Button* button = nullptr;
    } recorder;
    recorder.button = row->directionDeleteBt.get();
    row->setIndexPath(IndexPath{0, 3});
    row->setCellDelegate(&recorder);
    row->directionDeleteBt->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    // Edit is not answered by this delegate: nothing.
    row->editDirectionButton->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    EXPECT_EQ(recorder.rows, std::vector<long>{3});
    EXPECT_FALSE(recorder.enabledMeanwhile);
    EXPECT_TRUE(row->directionDeleteBt->isEnabled());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A long address or region stays inside the row: each line is cut on whole
// characters and ends in "…"; a short one is left whole.
TEST(AddressBookRow, ALongAddressEndsInAnEllipsisInsideTheRow) {
    auto e = entry("内蒙古自治区", "呼和浩特", Value("赛罕区"), false);
    e->addressModel->address = "大学西街与昭乌达路交叉口向东三百米路南金桥开发区管委会对面的院子里👨‍👩‍👧最后一栋楼";
    auto row = DirectionTableViewCell::DirectionTableViewCellNib();
    row->setDirectionModel(e);
    const std::string text = row->userDirection->plainText();
    const auto lines = text.find('\n');
    ASSERT_NE(lines, std::string::npos);
    const std::string detail = text.substr(lines + 1);
    EXPECT_NE(detail.rfind("…"), std::string::npos);
    EXPECT_TRUE(isValidUtf8(detail));
    EXPECT_EQ(e->addressModel->address.rfind(detail.substr(0, detail.size() - std::string("…").size()), 0), 0u);
    // Two lines in a 38-point label: nothing runs past it.
    EXPECT_LE(row->userDirection->optimumSize().height, row->userDirection->frame().height());
    EXPECT_EQ(text.substr(0, lines), "内蒙古自治区省呼和浩特市赛罕区");
}

}  // namespace
}  // namespace kv
