/*
 * Builds the profile form's three text fields in the constructor and checks the phone number when
 * the owning screen asks. The fields are public: the owner reads them, fills them and sets their
 * delegates.
 */
#include "Shell/personMessageView.h"

#include "Foundation/Tool.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"

namespace kv {

// creatView runs here, so all three fields exist as soon as the form does.
personMessageView::personMessageView(const Rect& frame, std::shared_ptr<NavigationController> navigation)
    : View(frame), threeLoginControll(std::move(navigation)) {
    setUserInteractionEnabled(true);
    creatView();
}

std::shared_ptr<personMessageView> personMessageView::initWithFrame(
    const Rect& frame, std::shared_ptr<NavigationController> navigation) {
    return std::make_shared<personMessageView>(frame, std::move(navigation));
}

void personMessageView::creatView() {
    struct Row {
        // Points at the member that receives the new field, so one loop can fill three different
        // members.
        std::shared_ptr<TextField>* field;
        double y;
        const char* placeholder;
        KeyboardType keyboard;
    };
    // Centres a column 280 wide: a form 320 wide gives x = 20.
    const double x = (bounds().size.width - 280) / 2;
    for (const Row& row : {Row{&nickNameTextfield, 0, "请输入用户名", KeyboardType::Default},
                           Row{&phonenumTextfield, 42, "请输入个人手机号", KeyboardType::NumberPad},
                           Row{&inviteCodeTextField, 84, "请输入邀请码", KeyboardType::NamePhonePad}}) {
        auto field = std::make_shared<TextField>(Rect{x, row.y, 280, 30});
        field->setPlaceholder(row.placeholder);
        field->setKeyboardType(row.keyboard);
        field->setClearButtonMode(TextFieldViewMode::Always);
        field->setBackgroundColor(Color::white());
        field->layer()->setBorderWidth(0.5);
        field->layer()->setBorderColor(Color::lightGray());
        field->layer()->setCornerRadius(3);
        // An empty view 10 wide keeps the text off the left border.
        auto padding = std::make_shared<View>(Rect{0, 0, 10, 30});
        padding->setUserInteractionEnabled(false);
        field->setLeftView(padding);
        field->setLeftViewMode(TextFieldViewMode::Always);
        addSubview(field);
        *row.field = field;
    }
}

bool personMessageView::isValidForPhoneSubmit() {
    if (Tool::isCommenPhoneNumber(phonenumTextfield->text())) return true;
    Tool::showTipsOnViewWithText("请输入正确的手机号");
    return false;
}

}  // namespace kv
