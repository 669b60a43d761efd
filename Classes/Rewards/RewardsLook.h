// The look the reward screens share: the client's font, the red of amounts
// and buttons, the beige page background, the board green, labels in that
// font, member avatars and emptied board rows, and the tip of a refused board.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

namespace kv::rewards {

inline Font font(double size) { return Font::named("FZLTXHJW--GB1-0", size); }
inline Color red() { return Color::rgb(232, 58, 22); }
inline Color pageBackground() { return Color::rgb(245, 240, 235); }
inline Color boardGreen() { return Color::rgb(134, 168, 41); }

// A clear label in the client's font.
inline std::shared_ptr<Label> label(const Rect& frame, double size, const Color& color) {
    auto made = std::make_shared<Label>(frame);
    made->setFont(font(size));
    made->setTextColor(color);
    made->setBackgroundColor(Color::clear());
    return made;
}

// A member's avatar under a progress overlay, with the placeholder "portrait";
// a failed load is tried once more, and the overlay goes when loading ends.
// `firstEnded` runs when the first attempt has ended.
void loadAvatar(const std::shared_ptr<ImageView>& avatar, const std::string& url,
                std::function<void(ImageView&)> firstEnded = {});

// A board row cell emptied for a design: 320 wide, `height` high, the own
// row's warm background or white. Its content view, to lay the design into.
inline View& clearedRow(TableViewCell& cell, double height, bool own) {
    auto& content = *cell.contentView();
    for (const auto& old : std::vector<std::shared_ptr<View>>(content.subviews())) old->removeFromSuperview();
    cell.setFrame({0, 0, 320, height});
    content.setFrame({0, 0, 320, height});
    content.setBackgroundColor(own ? Color::rgb(255, 250, 240) : Color::white());
    return content;
}

// A refused board load, said where the member sees the board: at once when it
// stands on screen, else when it is brought up (the switcher's boards load
// while another is shown). However many of its loads failed meanwhile, the
// board says it once.
class BoardFailureTip {
  public:
    void loadFailed(const View& board);
    void boardShown();

  private:
    bool held_ = false;
};

}  // namespace kv::rewards
