#include "ItemDetail/DetailViews.h"

#include "Foundation/SimplifyAlertView.h"
#include "foundation/Dispatch.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace kv::detail_views {

std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, double fontSize, const Color& color) {
    auto made = std::make_shared<Label>(frame);
    made->setFont(Font::system(fontSize));
    made->setTextColor(color);
    made->setBackgroundColor(Color::clear());
    parent.addSubview(made);
    return made;
}

void showLoadFailureAndLeave(ViewController& screen, const Error& error) {
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("服务器异常"), error.localizedDescription,
        [weak](long) {
            dispatch::main([weak] {
                auto shown = weak.lock();
                if (shown && shown->navigationController()) shown->navigationController()->popViewControllerAnimated(true);
            });
        },
        std::string("好"));
}

}  // namespace kv::detail_views
