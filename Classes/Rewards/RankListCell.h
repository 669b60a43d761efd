// The row cell of every leader board, in three designs: another member's
// row, the member's own row, and a hidden placeholder. Their heights are the
// designs' own (as their layout gives them), measured once and kept.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;

class RankListCell : public TableViewCell {
  public:
    enum class Design { Member, Own, Placeholder };
    static constexpr const char* kReuseIdentifier = "RankListCell";

    RankListCell(TableViewCellStyle style, std::string reuseIdentifier);
    // A cell of the design, as the layout gives it.
    static std::shared_ptr<RankListCell> make(Design design);
    void lay(Design design);
    Design design() const { return design_; }

    // The design's height: built and measured once, then kept.
    static double rowHeight(Design design);
    // Built and measured afresh each time (what every row cost before the heights were kept).
    static double measuredRowHeight(Design design);

    std::shared_ptr<Label> sortNumLbl;
    std::shared_ptr<ImageView> userImgView;
    std::shared_ptr<Label> userNameLbl;
    std::shared_ptr<Label> sendNumLbl;
    std::shared_ptr<ImageView> personImageView;
    std::shared_ptr<ImageView> isFriendImageView;
    std::shared_ptr<Label> fromWhereLaber;
    std::shared_ptr<Label> displayDischargeCabonLaber;
    std::shared_ptr<Label> displayLaber;
    std::shared_ptr<ImageView> rankOtherPersonImage;
    std::shared_ptr<ImageView> rankOtherSelfImage;
    std::shared_ptr<Button> imageViewButton;
    std::shared_ptr<ImageView> cellBgImgView;
    std::shared_ptr<Button> loadMoreButton;
    std::shared_ptr<ImageView> personSelfImageView;

  private:
    Design design_ = Design::Member;
};

// A number drawn with the digit pictures "rank0" to "rank9".
class RankingView : public View {
  public:
    using View::View;
    void setRanking(int ranking);
    int ranking() const { return ranking_; }

  private:
    int ranking_ = 0;
};

}  // namespace kv
