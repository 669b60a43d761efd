/*
 * Gathers stateless helpers that screens call directly: alerts and tips, state texts, text checks,
 * and image shrinking and saving. The text checks go through one shared matcher, and both image
 * savers through one routine that differs only in size limit and kind of stored result. Device
 * facts and the phone pattern come from the shared GlobalDataManager, with the system version kept
 * after its first read.
 */
#include "Foundation/Tool.h"

#include "Foundation/ErrorText.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/ImageRepresentation.h"
#include "Foundation/ImageTransforms.h"
#include "Foundation/LoadingOverlay.h"
#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/Crypto.h"
#include "foundation/Dispatch.h"
#include "foundation/FileManager.h"
#include "foundation/Format.h"
#include "foundation/Paths.h"
#include "foundation/Regex.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "media/ImageCodec.h"
#include "ui/Application.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"

namespace kv {

namespace {

// 11 digits starting 13, 14, 15, 17 or 18. "\d" is ASCII only here, and the
// brackets hold no comma (the old set "[3,4,5,7,8]" let "1,123456789" through).
constexpr const char* kMobilePattern = R"(^1[34578]\d{9}$)";
// Besides eleven digits, this takes a number of 7 or 8 digits, with an optional prefix of 3 or 4
// digits and an optional suffix of 1 to 4, joined by dashes, as in "010-12345678-12".
constexpr const char* kPhonePattern =
    R"((\d{11})|^((\d{7,8})|(\d{4}|\d{3})-(\d{7,8})|(\d{4}|\d{3})-(\d{7,8})-(\d{4}|\d{3}|\d{2}|\d{1})|(\d{7,8})-(\d{4}|\d{3}|\d{2}|\d{1}))$)";
constexpr const char* kWayBillPattern = R"((\d{12})$)";
constexpr const char* kIntegerPattern = R"([+-]?[0-9]+)";

constexpr double kTipOffset = 150;
constexpr double kTipMargin = 10;

constexpr double kCompressLimit = 800;
constexpr double kNewCompressLimit = 1600;
constexpr double kCompressQuality = 0.8;

// Empty text is refused before the pattern is consulted, so even a server pattern that would match
// nothing cannot accept it.
bool matches(std::string_view text, std::string_view pattern) {
    return !text.empty() && textMatchesPattern(text, pattern);
}

// Shrinks first and turns upright after, then passes the encoded picture on through a temporary
// file. The null value comes back when there is no upright image, when both encodings fail or when
// the file cannot be written.
Value saveCompressed(const ImagePtr& image, double limit, bool uploadStyle) {
    const ImagePtr upright = fixOrientation(Tool::thumbnailImageMaxSize(image, limit));
    if (!upright) return Value();
    const std::string directory = AppHome::tmp() + "/tempImages";
    if (!FileManager::isDirectory(directory)) FileManager::createDirectory(directory, true);

    Result<Bytes> data = uprightJPEGData(*upright, kCompressQuality);
    if (!data) data = encodePNG(upright->bitmap());
    if (!data) return Value();
    const std::string path = directory + "/" + uuidString() + ".png";
    // The second call is a retry that runs only when the first write failed.
    if (!FileManager::writeAtomically(path, *data) && !FileManager::writeAtomically(path, *data))
        return Value();

    Value result = uploadStyle ? ImageRepresentation::saveNewForItemWithImagePath(path)
                               : ImageRepresentation::saveForItemWithImagePath(path);
    // The savers receive only the path, so the temporary file has to stay until they have
    // returned.
    FileManager::removeItem(path);
    return result;
}

}  // namespace

namespace {

// The system version, worked out at the first ask and kept for the life of
// the process. A shared instance, so a test run's reset of shared state
// forgets it with the simulated device it was read from.
struct KeptSystemVersion {
    unsigned major = 0;
    double detail = 0;
    KeptSystemVersion() {
        const std::string version = GlobalDataManager::shared()->systemVersion();
        // For "10.3.1" the part before the first dot gives 10. Without a dot, find returns npos
        // and substr takes the whole text, so "11" gives 11.
        major = static_cast<unsigned>(Value(version.substr(0, version.find('.'))).intValue());
        detail = Value(version).floatValue();
    }
};

}  // namespace

unsigned Tool::DeviceSystemMajorVersion() { return SharedInstance<KeptSystemVersion>::get()->major; }

double Tool::DeviceSystemDetailVersion() { return SharedInstance<KeptSystemVersion>::get()->detail; }

void Tool::alertWithTitle(const std::string& title, const std::string& message, const std::string& cancelText,
                          const std::optional<std::string>& confirmText) {
    alertWithTitle(title, message, cancelText, confirmText, 0, {});
}

void Tool::alertWithTitle(const std::string& title, const std::string& message, const std::string& cancelText,
                          const std::optional<std::string>& confirmText, long tagNum,
                          std::weak_ptr<AlertViewDelegate> delegete) {
    // The block may run after the caller's strings are gone, so everything is captured by copy.
    // The delegate is captured as a weak pointer, and a waiting alert does not keep it alive.
    dispatch::main([=] {
        std::vector<std::string> others;
        if (confirmText) others.push_back(*confirmText);
        auto alert = std::make_shared<AlertView>(title, alertMessage(title, message), delegete, cancelText,
                                                 std::move(others));
        alert->setTag(tagNum);
        alert->show();
    });
}

// Blank text calls this method again with kGeneralErrorText, which must therefore never be blank
// itself or the call would not end. Without a key window the tip is dropped.
void Tool::showTipsOnViewWithText(const std::string& text, double seconds) {
    // An empty tip would flash a bare box: an answer that said nothing still says something.
    if (trimWhitespaceAndNewlines(text).empty()) return showTipsOnViewWithText(kGeneralErrorText, seconds);
    const std::shared_ptr<Window> window = Application::shared()->keyWindow();
    if (!window) return;
    auto tip = ProgressOverlay::make(*window);
    tip->setMode(ProgressOverlayMode::Text);
    // A tip informs; the loading page would hide the screen and read as a wait.
    removeLoadingPage(*tip);
    tip->setLabelText(text);
    tip->setMargin(kTipMargin);
    tip->setYOffset(kTipOffset);
    // Each call makes a new overlay, so without removal on hiding, old tips would pile up on the
    // window.
    tip->setRemoveFromSuperViewOnHide(true);
    // The tip only informs: touches go on to the window under it.
    tip->setUserInteractionEnabled(false);
    window->setUserInteractionEnabled(true);
    window->addSubview(tip);
    tip->show(true);
    tip->hide(true, seconds);
}

std::string Tool::getUniqueSerialStringAsItemID() {
    const Date epoch = Calendar().date(DateComponents{.year = 2013, .month = 8, .day = 15});
    // The cast drops the fraction: 90.7 seconds after the start date gives "90".
    return kv::format("%d", static_cast<long long>(now().secondsSince(epoch)));
}

// Only state 1 looks at the two flags, and isAuction counts only when typeFlag is set. An unlisted
// state gives the empty text.
std::string Tool::converShareStateToString(const Value& state, bool typeFlag, bool isAuction) {
    switch (state.intValue()) {
        case 0:
            return "审批中";
        case 1:
            if (!typeFlag) return "发布成功";
            return isAuction ? "成功发布竞拍分享" : "成功发布分享";
        case 2:
        case 8:
        case 9:
        case 10:
            return "已结束";
        case 3:
        case 4:
            return "发布被撤销";
        default:
            return {};
    }
}

std::string Tool::converSupplyStateToString(const Value& state) {
    switch (state.intValue()) {
        case 1:
            return "已提交申请";
        case 2:
            return "申请成功";
        case 3:
            return "申请失败";
        case 4:
            return "资料待完善";
        case 5:
            return "取消申请";
        default:
            return {};
    }
}

bool Tool::isCommenPhoneNumber(std::string_view text) {
    // A non-empty pattern from the server replaces the built-in one entirely; the two are not
    // combined.
    const std::optional<std::string>& serverPattern = GlobalDataManager::shared()->phoneNumberVerifyRegex();
    return matches(text, serverPattern && !serverPattern->empty() ? *serverPattern : kMobilePattern);
}

bool Tool::isPhoneNumber(std::string_view text) {
    return matches(text, kPhonePattern);
}

bool Tool::isWayBill(std::string_view text) {
    return matches(text, kWayBillPattern);
}

bool Tool::isNumber(std::string_view text) {
    // Trimming happens only in this check, so " -12 " is tested as "-12", while the other checks
    // take the text as given.
    return matches(trimWhitespaceAndNewlines(text), kIntegerPattern);
}

Value Tool::saveCompressImage(const ImagePtr& image) {
    return saveCompressed(image, kCompressLimit, false);
}

Value Tool::saveNewCompressImage(const ImagePtr& image) {
    return saveCompressed(image, kNewCompressLimit, true);
}

ImagePtr Tool::thumbnailImageMaxSize(const ImagePtr& image, double maxSize) {
    if (!image) return nullptr;
    const Size size = image->size();
    // Small images come back as the same object and are never enlarged. Otherwise the longer side
    // becomes maxSize: with a limit of 800, 1600 by 1200 becomes 800 by 600.
    if (size.width <= maxSize && size.height <= maxSize) return image;
    const Size target = size.width > size.height ? Size{maxSize, maxSize / size.width * size.height}
                                                 : Size{maxSize / size.height * size.width, maxSize};
    return scaleToSize(image, target);
}

ImagePtr Tool::thumbnailImageMaxWideSize(const ImagePtr& image, double maxWideSize) {
    if (!image) return nullptr;
    const Size size = image->size();
    // Only the width is limited, so the height may stay above the limit: 1000 by 3000 with a limit
    // of 500 becomes 500 by 1500.
    if (size.width <= maxWideSize) return image;
    return scaleToSize(image, {maxWideSize, maxWideSize / size.width * size.height});
}

std::string Tool::showGetActionPropsMessage(const ActionPropModel& model) {
    struct Kind {
        const char* prop;
        const char* label;
    };
    static constexpr Kind kKinds[] = {
        {"CONTRIBUTION", "贡献度"}, {"ACTIVE", "活跃度"}, {"POPULARITY", "人气"}, {"INFLUENCE", "影响度"}};
    const std::string prop = model.prop.stringValue();
    // "ALL" has no row in the table and shows no amount, so it is answered before the search.
    if (prop == "ALL") return "请到个人中心查看推荐指数";
    for (const Kind& kind : kKinds) {
        if (prop != kind.prop) continue;
        // Any code other than "1" is shown as a loss. "ACTIVE" with code "1" and num 5 gives
        // "活跃度:+5"; a prop outside the table gives the empty text.
        const bool gained = model.code.stringValue() == "1";
        return kv::format(gained ? "%s:+%@" : "%s:-%@", kind.label, model.num);
    }
    return {};
}

}  // namespace kv
