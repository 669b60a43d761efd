#include "Shell/AvatarPicking.h"

namespace kv {

std::vector<std::string> availableAvatarSourceTitles(std::span<const AvatarSource> sources) {
    std::vector<std::string> titles;
    for (const AvatarSource& source : sources)
        if (ImagePickerController::isSourceTypeAvailable(source.type)) titles.emplace_back(source.title);
    return titles;
}

const AvatarSource* avatarSourceTitled(std::span<const AvatarSource> sources, std::string_view title) {
    for (const AvatarSource& source : sources)
        if (title == source.title) return &source;
    return nullptr;
}

std::shared_ptr<ImagePickerController> makeAvatarPicker(ImagePickerSourceType source,
                                                        ImagePickerControllerDelegate* delegate) {
    auto picker = std::make_shared<ImagePickerController>();
    if (!picker->setSourceType(source)) return nullptr;
    picker->setAllowsEditing(true);
    picker->setDelegate(delegate);
    return picker;
}

void dismissAvatarPicker(ImagePickerController& picker) {
    picker.setDelegate(nullptr);
    picker.dismissViewControllerAnimated(true);
}

}  // namespace kv
