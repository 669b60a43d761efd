// The one report form, as far as the comment and share screens open it: a
// titled screen keeping what is reported (the form itself comes with the
// support subsystem).
#pragma once

#include <memory>
#include <optional>
#include <string>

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

}  // namespace kv
