// The notice rows of the "通知" pages: the author's avatar and name, the
// date, an unread dot, the notice text with its emoticons and a button to
// write the author a letter. `RelativeTableViewCell` is the "@我" row;
// `mineTableViewCell` the "与我相关的" row, which also heads the notice with
// the share's section and title. They differ only in the figures of `Look`.
#pragma once

#include <memory>
#include <string>

#include "Personal/relativeMineModel.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;

class NoticeTableViewCell : public TableViewCell {
  public:
    struct Look {
        double fontSize;   // the notice text, system font
        double textWidth;  // the row width of the text
        double gap;        // between the avatar and the text
        bool titleBar;     // the section and share title above
    };

    NoticeTableViewCell(const Look& look, TableViewCellStyle style, std::string reuseIdentifier);

    void setIsRelativeType(bool value);
    void setCellModel(const std::shared_ptr<relativeMineModel>& notice);
    // Asks for the letter's text, then sends it to the author.
    void personLetterClick();

    std::shared_ptr<relativeMineModel> cellModel;
    bool isRelativeType = false;
    std::shared_ptr<View> titleContentView;
    std::shared_ptr<Label> titleCatogary;
    std::shared_ptr<Label> titleCatogaryContentLaber;
    std::shared_ptr<ImageView> headImageView;
    std::shared_ptr<Label> NameLaber;
    std::shared_ptr<Label> TimeLaber;
    std::shared_ptr<Button> PersonLetterBtn;
    std::shared_ptr<View> unReadLaber;
    // The notice text, made again on every fill.
    std::shared_ptr<View> bodyTextView;

  protected:
    // The row's height for a notice text.
    static double heightFor(const Look& look, const std::string& content);

  private:
    void layoutTitleView();
    Look look_;
};

class RelativeTableViewCell : public NoticeTableViewCell {
  public:
    static const Look kLook;
    RelativeTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
        : NoticeTableViewCell(kLook, style, std::move(reuseIdentifier)) {}
    static double cellHeightForNotifation(const std::string& content) { return heightFor(kLook, content); }
};

class mineTableViewCell : public NoticeTableViewCell {
  public:
    static const Look kLook;
    mineTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
        : NoticeTableViewCell(kLook, style, std::move(reuseIdentifier)) {}
    static double cellHeightForNotifation(const std::string& content) { return heightFor(kLook, content); }
};

}  // namespace kv
