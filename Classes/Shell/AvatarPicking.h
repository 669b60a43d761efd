// The avatar picking the profile screens share: the picture sources their
// "更换头像" menus offer, each under its title, and the editing picker opened
// for the one the member chose.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ImagePicker.h"

namespace kv {

struct AvatarSource {
    ImagePickerSourceType type;
    const char* title;
};

// The sources in menu order, under the profile screens' titles.
inline constexpr AvatarSource kAvatarSources[] = {
    {ImagePickerSourceType::PhotoLibrary, "照片流"},
    {ImagePickerSourceType::Camera, "拍照"},
    {ImagePickerSourceType::SavedPhotosAlbum, "从手机相册选择"},
};

// The titles of those `sources` this device offers, in order.
std::vector<std::string> availableAvatarSourceTitles(std::span<const AvatarSource> sources);

// The first of `sources` titled `title`; null when none is.
const AvatarSource* avatarSourceTitled(std::span<const AvatarSource> sources, std::string_view title);

// An editing picker for `source` that reports to `delegate`, ready to be
// presented; null when the source cannot be used.
std::shared_ptr<ImagePickerController> makeAvatarPicker(ImagePickerSourceType source,
                                                        ImagePickerControllerDelegate* delegate);

// Lets go of a picker that finished or was cancelled.
void dismissAvatarPicker(ImagePickerController& picker);

}  // namespace kv
