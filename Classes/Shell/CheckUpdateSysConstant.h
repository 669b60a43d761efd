// The launch gate: shows the launch image, asks the service for the newest
// version and the server-side settings, stores the settings, then stops for a
// forced update, offers an optional one, or lets the user in through the
// guide pages (first launch of a version) or the promoted splash. It runs the
// delegate's result callback once on every path that lets the user in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class TemplateModel;
class Window;

class CheckUpdateSysConstant : public std::enable_shared_from_this<CheckUpdateSysConstant> {
  public:
    using ResultBlock = std::function<void()>;

    enum class Outcome { ForcedUpdate = 0, OptionalUpdate = 1, UpToDate = 2, Failed = 3 };
    using CheckFinishBlock = std::function<void(Outcome outcome, const Value& answer)>;

    // Shows the launch image on the window and starts the version check. The
    // gate keeps itself alive through its pending request and alerts.
    static std::shared_ptr<CheckUpdateSysConstant> initWithWindowView(std::shared_ptr<Window> windowView,
                                                                      ResultBlock resultBlock);

    // The user-default key of the per-version first-launch flag.
    static std::string everLaunchedKey(const std::string& version);

    // Cleared right after it ran.
    ResultBlock checkUpdateResultBlock;
    std::shared_ptr<Window> windowView;
    // The bundle's short version; read when the answer arrives.
    std::string installedVersion;

    // Posts the version check, stores what it answered, reports the outcome.
    void goCheckVersionUpdateWithFinishBlock(CheckFinishBlock finish);
    void handleCheckResult(Outcome outcome, const Value& answer);

    // The "GUID" template fetch before the optional-update alert, and before the splash.
    void checkSysConstantAPIWithUpdateDict(const Value& updateDict);
    void checkcheckSysConstantAPI();

    void showForceUpdateAlertViewWithUpdateDict(const Value& updateDict);
    void showUnForceUpdateAlertViewWithUpdateDict(const Value& updateDict);
    void showUnForceUpdateAlertViewWithUpdateDict(const Value& updateDict,
                                                  const std::shared_ptr<TemplateModel>& templateModel);

    // Makes the side menu the root, presents the splash for a known template
    // type, then runs the result callback.
    void handleSysConstantTypeWithTemplateModel(const std::shared_ptr<TemplateModel>& templateModel);
    // A tap on the splash closes it, then runs `tapAction`.
    void presentTemplateViewControllerWithTemplateModel(const std::shared_ptr<TemplateModel>& templateModel,
                                                        std::function<void()> tapAction);

    // What a tap on the splash does, per template type.
    void handleButtonActionForTemplateType_ADV(const std::shared_ptr<TemplateModel>& templateModel);
    void handleButtonActionForTemplateType_DEF(const std::shared_ptr<TemplateModel>& templateModel);
    void handleButtonActionForTemplateType_ACT(const std::shared_ptr<TemplateModel>& templateModel);
    void handleButtonActionForTemplateType_SHA(const std::shared_ptr<TemplateModel>& templateModel);
    void handleButtonActionForTemplateType_REQ(const std::shared_ptr<TemplateModel>& templateModel);
    void handleButtonActionForTemplateType_SUC(const std::shared_ptr<TemplateModel>& templateModel);
    void handleButtonActionForTemplateType_DIY(const std::shared_ptr<TemplateModel>& templateModel);

  private:
    void runResultBlock();
    void showRoot();
    static void openURL(const std::string& url);
};

}  // namespace kv
