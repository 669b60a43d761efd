// The personal pages for the driver's "open" step: the deal detail of a
// share id, the share lists on a tab, the applications list.
#include "Foundation/ScreenRegistry.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/MyDealDetailsViewController.h"
#include "Personal/MySupplyTableViewController.h"

namespace kv {

void registerPersonalScreens(ScreenRegistry& registry) {
    registry.add("AllMyShareViewController", {"tab"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto tab = arguments.number("tab", 0);
        if (!tab.ok()) return tab.error();
        if (*tab < 0 || *tab > 3) return Error(kScreenRegistryErrorDomain, kScreenBadValue, "tab is 0 to 3");
        return ScreenOpening{AllMyShareViewController::initWithSelectController(*tab), ScreenOpening::How::Push};
    });
    registry.add("MySupplyTableViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{MySupplyTableViewController::initWithStyle(TableViewStyle::Plain),
                             ScreenOpening::How::Push};
    });
    registry.add("MyDealDetailsViewController", {"id"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        auto detail = MyDealDetailsViewController::init();
        detail->shareID = arguments.valueOr("id", "");
        return ScreenOpening{detail, ScreenOpening::How::Push};
    });
}

}  // namespace kv
