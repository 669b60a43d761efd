/*
 * Reads comment dictionaries for the comment screens and opens the pages a comment leads to. The
 * ownership test, the home page and the report form all read through `commentField`, so they see a
 * missing or null field as an empty string. Both openers push onto the given screen's navigation
 * stack and do nothing when it has none.
 */
#include "Comments/CommentPosting.h"

#include "Foundation/ActionPropModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "ui/NavigationController.h"

namespace kv {

std::string commentField(const Value& comment, const char* key) {
    return comment[key].isNilOrNull() ? std::string() : getRealString(comment[key]).asString();
}

bool isOwnComment(const Value& comment) {
    const auto& me = UserModel::sharedUser()->userId();
    // A missing or empty member id is ruled out first; otherwise a comment without "userid" would
    // match it as "" == "" and count as one's own.
    return me && !me->empty() && commentField(comment, "userid") == *me;
}

void openCommenterHome(ViewController& screen, const Value& comment, const char* nameKey) {
    if (isOwnComment(comment)) return;
    std::weak_ptr<ViewController> weak = screen.shared_from_this();
    // `nameKey` is captured as a bare pointer and read when the gate answers, so callers must pass
    // text that lives that long, such as a string literal.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, comment, nameKey](bool passed) {
        auto self = weak.lock();
        if (!self || !passed) return;
        auto member = std::make_shared<BasicUserModel>();
        member->setUserId(commentField(comment, "userid"));
        member->userImage = commentField(comment, "usr_img");
        if (nameKey) {
            member->signature = commentField(comment, "declaration");
            member->nickName = commentField(comment, nameKey);
            member->setUserName(commentField(comment, "true_name"));
        }
        auto home = OtherUsersHomeVC::initWithUserModel(member);
        if (auto navigation = self->navigationController()) navigation->pushViewController(home, true);
    });
}

void openCommentReport(ViewController& screen, const Value& comment, const std::string& ownerName) {
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->type = commentField(comment, "_type");
    form->bcontent = commentField(comment, "content");
    form->bconentid = commentField(comment, "id");
    form->key = commentField(comment, "key");
    form->buserid = commentField(comment, "userid");
    form->bturename = commentField(comment, "true_name");
    // `bturename` above is the comment's author, while this is the owner of the item.
    form->turename = ownerName;
    if (auto navigation = screen.navigationController()) navigation->pushViewController(form, true);
}

std::string replyPlaceholder(const std::string& name) {
    return "回复" + name + "：";
}

std::optional<std::string> answerText(const Value& value, const std::string& path) {
    const Value found = value.valueForKeyPath(path);
    if (found.isNilOrNull() || found.isArray() || found.isDictionary()) return std::nullopt;
    return getRealString(found).asString();
}

// Uses an ASCII colon and no marker, unlike the comment pages: "Ann" and "hi" give "回复Ann:hi".
std::string replyContent(const std::string& name, const std::string& text) {
    return "回复" + name + ":" + text;
}

}  // namespace kv
