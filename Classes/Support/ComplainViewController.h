// The one report form and the credit report, as far as the comment, share and
// home-page screens open them: titled screens keeping what the opener sets
// (the forms themselves come with the support subsystem).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Foundation/TitledViewController.h"

namespace kv {

class ItemModel;

class ComplainViewController : public TitledViewController {
  public:
    static constexpr long kPictureIndex = 8000;
    static constexpr long kContentIndex = 8001;
    static std::shared_ptr<ComplainViewController> initWithNibName(const std::string& /*nibName*/,
                                                                   const std::optional<std::string>& /*bundle*/) {
        return std::make_shared<ComplainViewController>();
    }
    ComplainViewController() : TitledViewController("举报") {}

    std::shared_ptr<ItemModel> itemModel;
    std::string type;
    std::string key;
    std::string bcontent;
    std::string bconentid;
    std::string buserid;
    std::string bturename;
    std::string turename;
    long index = 0;
};

class AcreditReportVC : public TitledViewController {
  public:
    AcreditReportVC() : TitledViewController("信用报告") {}
    void setUserId(std::string id) { userId = std::move(id); }
    std::string userId;
};

}  // namespace kv
