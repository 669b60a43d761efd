// The address screens that no built screen opens yet, for the driver's "open"
// step: the address-book forms (the list is reached from the profile
// settings) and the region picker, presented as every address form presents it.
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DirectionFormViewController.h"
#include "Addresses/DirectionTableViewController.h"
#include "Foundation/ScreenRegistry.h"

namespace kv {

void registerAddressesScreens(ScreenRegistry& registry) {
    registry.add("DirectionTableViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{DirectionTableViewController::init(), ScreenOpening::How::Push};
    });
    registry.add("AddDirectionViewController", {}, [](const ScreenArguments&) -> Result<ScreenOpening> {
        return ScreenOpening{AddDirectionViewController::init(), ScreenOpening::How::Push};
    });
    // The entry as the list hands it: the first of the member's cached book
    // ("index" picks another), so open the list once before.
    registry.add("EditDirectionViewController", {"index"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto index = arguments.number("index", 0);
                     if (!index) return index.error();
                     const auto book = DirectionModel::getUserAddressBufferListDict();
                     std::shared_ptr<DirectionModel> entry;
                     if (*index >= 0 && *index < static_cast<long>(book.size())) entry = book[*index];
                     return ScreenOpening{EditDirectionViewController::editDirectionModel(entry),
                                          ScreenOpening::How::Push};
                 });
    registry.add("DeliverAddressPickViewController", {"marker"},
                 [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
                     auto picker = DeliverAddressPickViewController::initWithPickStyle(
                         0, arguments.valueOr("marker", ""), nullptr);
                     return ScreenOpening{picker->wrappedForPresenting(), ScreenOpening::How::Present};
                 });
}

}  // namespace kv
