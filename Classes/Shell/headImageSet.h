// The avatar header of the profile forms after a registration or a
// social-platform login: a prompt and a round avatar picture.
#pragma once

#include <memory>
#include <string>

#include "ui/Image.h"
#include "ui/View.h"

namespace kv {

class ImageView;
class Label;

class headImageSet : public View {
  public:
    static constexpr long kPromptTag = 10;
    static constexpr long kAvatarTag = 100;

    explicit headImageSet(const Rect& frame);
    static std::shared_ptr<headImageSet> initWithFrame(const Rect& frame);

    // Keeps the picture and shows it in the avatar view.
    void setHeadimageView(ImagePtr image);
    // Keeps the text and shows it in the prompt.
    void setHeadimageLaberText(std::string text);

    ImagePtr headimage;
    std::shared_ptr<ImageView> headImageview;
    std::string headimageLaberText;

  private:
    void creatLaber();
    void creatImageview();

    std::shared_ptr<Label> prompt_;
};

}  // namespace kv
