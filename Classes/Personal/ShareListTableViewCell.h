// The rows of the member's own shares and applications: the progress row of
// a deal waiting for a step, with its one action button, in the owner's view
// (my shares) or the applicant's view (my applications). Also the content the
// progress row and the plain row share, and the delegates the rows report to.
#pragma once

#include <memory>
#include <string>

#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;
class MyshareAndSupplyModel;

// The actions of the progress row; every operation is optional.
class ShareListCellDelegate {
  public:
    virtual ~ShareListCellDelegate() = default;
    virtual void pushWaitForCommentDetail(const std::shared_ptr<MyshareAndSupplyModel>&) {}
    virtual void pushWaitForSendAddressList(const std::shared_ptr<MyshareAndSupplyModel>&) {}
    virtual void pickWhichOneOfSupplyPeople(const std::shared_ptr<MyshareAndSupplyModel>&) {}
    virtual void connectUserWithNickName(const std::string& /*nickName*/, const std::string& /*userId*/) {}
};

namespace personal {

// The picture, date and title of a share row: the picture cropped to its
// centred square, the date "yyyy-MM-dd", the title 130 wide and at most two
// lines (33 points) high.
void setCommonDataWithModel(const std::shared_ptr<ImageView>& picture, Label& date, Label& title,
                            const MyshareAndSupplyModel& record);
// The height of a share title's label.
double titleHeight(const std::string& title);
// The thin accent border of a row's action button.
void styleActionButton(Button& button);

}  // namespace personal

class ShareListTableViewCell : public TableViewCell {
  public:
    static constexpr double kHeight = 126;
    ShareListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    // Owner's view: the deal step and its button.
    void setShareListModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    // Applicant's view: the application's state and its button.
    void setSupplyListModel(const std::shared_ptr<MyshareAndSupplyModel>& record);
    void setCommonDataWithModel(const MyshareAndSupplyModel& record);
    void relationDonationButtonClick();

    void setCellPath(const IndexPath& path) { cellPath = path; }
    void setCellDelegate(ShareListCellDelegate* delegate) { cellDelegate = delegate; }

    std::shared_ptr<Label> shareTimeLaber;
    std::shared_ptr<Label> shareTypeLaber;
    std::shared_ptr<ImageView> donationImageView;
    std::shared_ptr<Label> donationTitleLaber;
    std::shared_ptr<Button> relationDonationButton;
    std::shared_ptr<View> cellBackView;
    IndexPath cellPath;
    ShareListCellDelegate* cellDelegate = nullptr;
    std::shared_ptr<MyshareAndSupplyModel> shareListModel;
    std::shared_ptr<MyshareAndSupplyModel> supplyListModel;

  private:
    void showButton(const std::string& title);
    std::shared_ptr<MyshareAndSupplyModel> current_;
};

}  // namespace kv
