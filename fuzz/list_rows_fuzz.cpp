// The service's answer of a channel's share list as the list screens read it:
// the rows of "res.channelShares", one row of a collected channel and of a
// member's own shares from each element, whatever their types (a number where
// text belongs, a list where a record belongs, keys missing, huge numbers),
// and each row in a cell the list reuses, laid out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "foundation/Json.h"
#include "ui/TextMeasurements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// A text of the warm-up in every text field a row shows, so that each
// script's fallback font is loaded before the first input: a later input
// loading one would leave it behind for a leak check.
int oneRowShowing(const std::uint8_t* data, std::size_t size) {
    using kv::Value;
    const Value text(std::string(kv::fuzz::text(data, size)));
    const Value element = Value::dictionary({
        {"shareInfo", Value::dictionary({{"id", Value("1")}, {"title", text}, {"sectionName", text}})},
        {"donatorInfo", Value::dictionary({{"nickName", text}, {"declaration", text}})},
        {"commetNum", text},
        {"praiseNum", text},
    });
    const Value answer =
        Value::dictionary({{"res", Value::dictionary({{"channelShares", Value::array({element})}})}});
    const kv::Result<std::string> json = kv::writeJSON(answer);
    if (!json) return 0;
    return LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(json->data()), json->size());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    kv::fuzz::warmUp("list_rows", &LLVMFuzzerTestOneInput);
    kv::fuzz::warmUpTexts(&oneRowShowing);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    if (size > 16 * 1024) return 0;
    Result<Value> answer = parseJSON(fuzz::text(data, size));
    if (!answer) return 0;
    const Value& res = answer->isDictionary() ? (*answer)["res"] : *answer;
    auto rows = ChannelPlateListModel::rowsOfRes(res);
    const Value& elements = res.isDictionary() ? res["channelShares"] : res;
    if (elements.isArray()) {
        for (const Value& element : elements.asArray()) {
            rows.push_back(ChannelPlateListModel::allocWithCollectedDict(element));
            rows.push_back(ChannelPlateListModel::allocWithMemberShareDict(element, res));
        }
    }
    // The rows go into cells a table reuses, as the list's table does: made
    // once, each made ready for reuse before it takes the next row.
    static std::vector<std::shared_ptr<SharePlateTableViewCell>> cells;
    std::size_t shown = 0;
    for (const auto& row : rows) {
        if (!row) continue;
        (void)row->convertToDictionary();
        if (shown >= 4) continue;
        if (cells.size() <= shown) {
            cells.push_back(SharePlateTableViewCell::SharePlateTableViewCellNib("row"));
            cells.back()->setFrame(Rect(0, 0, 320, SharePlateTableViewCell::kRowHeight));
        }
        const auto& cell = cells[shown++];
        cell->prepareForReuse();
        cell->setItem(row);
        cell->layoutIfNeeded();
    }
    fuzz::settleAndReset();
    forgetTextMeasurements();
    return 0;
}
