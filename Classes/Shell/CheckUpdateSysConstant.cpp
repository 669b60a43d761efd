#include "Shell/CheckUpdateSysConstant.h"

#include <optional>
#include <utility>

#include "Addresses/AddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/StringValue.h"
#include "Foundation/USerDefalut.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Items/DonationModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/ExpandSplashViewController.h"
#include "Shell/RVSideMenu.h"
#include "Shell/UserModel.h"
#include "Shell/WelComeViewController.h"
#include "foundation/Bundle.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace kv {

namespace {

// A setting of the answer as the settings holder keeps it: absent stays absent.
std::optional<std::string> settingText(const Value& answer, std::string_view keyPath) {
    const Value value = stringValueForKeyPath(answer, keyPath);
    if (value.isNilOrNull()) return std::nullopt;
    return value.stringValue();
}

std::string textAt(const Value& answer, std::string_view keyPath) {
    return stringValueForKeyPath(answer, keyPath).stringValue();
}

}  // namespace

std::shared_ptr<CheckUpdateSysConstant> CheckUpdateSysConstant::initWithWindowView(
    std::shared_ptr<Window> windowView, ResultBlock resultBlock) {
    auto gate = std::make_shared<CheckUpdateSysConstant>();
    gate->windowView = std::move(windowView);
    gate->checkUpdateResultBlock = std::move(resultBlock);
    gate->installedVersion = Bundle::main().shortVersion();
    if (gate->windowView) {
        const bool tall = Screen::size().height == 568;
        ImagePtr launchImage = Image::named(tall ? "Default-568h" : "Default");
        // Decoded on another core while the launch goes on, ready for the first frame.
        if (launchImage) dispatch::global([launchImage] { (void)launchImage->bitmap(); });
        gate->windowView->setBackgroundColor(Color::pattern(std::move(launchImage)));
    }
    gate->goCheckVersionUpdateWithFinishBlock(
        [gate](Outcome outcome, const Value& answer) { gate->handleCheckResult(outcome, answer); });
    return gate;
}

std::string CheckUpdateSysConstant::everLaunchedKey(const std::string& version) {
    return "everLaunchedWithVersion" + version;
}

void CheckUpdateSysConstant::goCheckVersionUpdateWithFinishBlock(CheckFinishBlock finish) {
    const Value parameters = Value::dictionary(
        {{"type", "ios_update"}, {"addr_max_tm", AddressModel::getLastestAddressUpdateTime()}});
    NetController::sharedNetController()->postType(
        ApiType::SystemCheck, parameters,
        [self = shared_from_this(), finish = std::move(finish)](
            const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (operation->error()) {
                finish(Outcome::Failed, Value());
                return;
            }
            const Value& answer = result.value();
            auto settings = GlobalDataManager::shared();
            settings->setPhoneNumberVerifyRegex(settingText(answer, "res.sc.tel_val"));
            settings->setSMSInviteText(settingText(answer, "res.sc.SMS"));
            settings->setSecurityCodeVerifyRegex(settingText(answer, "res.sc.pwd_val"));
            const std::string newest = textAt(answer, "res.sc.ios_ver");
            const Value& sc = answer["res"]["sc"];
            auto defaults = USerDefalut::shareInstance();
            defaults->setWxDownUrl(sc["WX"]);
            defaults->setDimensionalCodeScanDownUrl(sc["TDC"]);

            // A missing or empty newest version means there is nothing to offer.
            if (!newest.empty() && compareVersions(self->installedVersion, newest) < 0) {
                defaults->setUpgradetips("upgrade");
                defaults->setISFirstStr("YES");
                defaults->setRemoteVersion(newest);
                defaults->setUpdateContent(textAt(answer, "res.sc.ios_ugd_list"));
                defaults->setUpdateUrl(sc["ios_app_ugd_url"]);
                const bool forced = stringValueForKeyPath(answer, "res.sc.ios_m_ugd_app").boolValue();
                finish(forced ? Outcome::ForcedUpdate : Outcome::OptionalUpdate, answer);
                return;
            }
            defaults->setUpgradetips(Value());
            finish(Outcome::UpToDate, answer);
        });
}

void CheckUpdateSysConstant::handleCheckResult(Outcome outcome, const Value& answer) {
    // A forced update lets nobody in: the launch image stays under the alert.
    if (outcome == Outcome::ForcedUpdate) {
        showForceUpdateAlertViewWithUpdateDict(answer);
        return;
    }
    auto defaults = UserDefaults::standard();
    const std::string key = everLaunchedKey(installedVersion);
    if (!defaults->boolForKey(key)) {
        showRoot();
        if (auto root = windowView ? windowView->rootViewController() : nullptr) {
            root->presentViewController(WelComeViewController::init(), false);
        }
        defaults->setBool(true, key);
        defaults->synchronize();
        if (outcome == Outcome::OptionalUpdate) {
            showUnForceUpdateAlertViewWithUpdateDict(answer);
        } else {
            runResultBlock();
        }
        return;
    }
    if (outcome == Outcome::OptionalUpdate) {
        checkSysConstantAPIWithUpdateDict(answer);
    } else {
        checkcheckSysConstantAPI();
    }
}

void CheckUpdateSysConstant::checkSysConstantAPIWithUpdateDict(const Value& updateDict) {
    TemplateModel::fetchNetTemplatesWithType(
        "GUID",
        [self = shared_from_this(), updateDict](const std::optional<Error>& error,
                                                const std::vector<std::shared_ptr<TemplateModel>>& list) {
            std::shared_ptr<TemplateModel> first;
            if (!error && !list.empty()) first = list.front();
            self->showUnForceUpdateAlertViewWithUpdateDict(updateDict, first);
        });
}

void CheckUpdateSysConstant::checkcheckSysConstantAPI() {
    TemplateModel::fetchNetTemplatesWithType(
        "GUID", [self = shared_from_this()](const std::optional<Error>& error,
                                            const std::vector<std::shared_ptr<TemplateModel>>& list) {
            if (error) {
                self->showRoot();
                self->runResultBlock();
                return;
            }
            self->handleSysConstantTypeWithTemplateModel(list.empty() ? nullptr : list.front());
        });
}

void CheckUpdateSysConstant::showForceUpdateAlertViewWithUpdateDict(const Value& updateDict) {
    const std::string url = stringValueForKeyPath(updateDict, "res.sc.ios_app_ugd_url").stringValue();
    SimplifyAlertView::alertWithTitle(
        textAt(updateDict, "res.sc.ios_msg"), textAt(updateDict, "res.sc.ios_ugd_list"),
        [self = shared_from_this(), url](long) { openURL(url); }, "去更新");
}

void CheckUpdateSysConstant::showUnForceUpdateAlertViewWithUpdateDict(const Value& updateDict) {
    const std::string url = stringValueForKeyPath(updateDict, "res.sc.ios_app_ugd_url").stringValue();
    // The guide is already on screen above the side menu; either button lets the user in.
    SimplifyAlertView::alertWithTitle(textAt(updateDict, "res.sc.ios_msg"),
                                      textAt(updateDict, "res.sc.ios_ugd_list"),
                                      [self = shared_from_this(), url](long buttonIndex) {
                                          if (buttonIndex == 1) openURL(url);
                                          self->runResultBlock();
                                      },
                                      "取消", {Value("去更新")});
}

void CheckUpdateSysConstant::showUnForceUpdateAlertViewWithUpdateDict(
    const Value& updateDict, const std::shared_ptr<TemplateModel>& templateModel) {
    const std::string url = stringValueForKeyPath(updateDict, "res.sc.ios_app_ugd_url").stringValue();
    SimplifyAlertView::alertWithTitle(textAt(updateDict, "res.sc.ios_msg"),
                                      textAt(updateDict, "res.sc.ios_ugd_list"),
                                      [self = shared_from_this(), url, templateModel](long buttonIndex) {
                                          if (buttonIndex == 1) {
                                              // The user comes back from the store to the app, not to the
                                              // launch image.
                                              openURL(url);
                                              self->showRoot();
                                              self->runResultBlock();
                                              return;
                                          }
                                          if (templateModel && Value(templateModel->state).intValue() == 1) {
                                              self->handleSysConstantTypeWithTemplateModel(templateModel);
                                              return;
                                          }
                                          self->showRoot();
                                          self->runResultBlock();
                                      },
                                      "取消", {Value("去更新")});
}

void CheckUpdateSysConstant::handleSysConstantTypeWithTemplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    showRoot();
    if (templateModel) {
        using Handler = void (CheckUpdateSysConstant::*)(const std::shared_ptr<TemplateModel>&);
        static const std::pair<const char*, Handler> kHandlers[] = {
            {"ADV", &CheckUpdateSysConstant::handleButtonActionForTemplateType_ADV},
            {"DEF", &CheckUpdateSysConstant::handleButtonActionForTemplateType_DEF},
            {"ACT", &CheckUpdateSysConstant::handleButtonActionForTemplateType_ACT},
            {"SHA", &CheckUpdateSysConstant::handleButtonActionForTemplateType_SHA},
            {"REQ", &CheckUpdateSysConstant::handleButtonActionForTemplateType_REQ},
            {"SUC", &CheckUpdateSysConstant::handleButtonActionForTemplateType_SUC},
            {"DIY", &CheckUpdateSysConstant::handleButtonActionForTemplateType_DIY},
        };
        for (const auto& [type, action] : kHandlers) {
            if (templateModel->templateType != type) continue;
            // A named copy: clang 14 lambdas cannot capture a structured binding.
            const auto handler = action;
            presentTemplateViewControllerWithTemplateModel(
                templateModel,
                [self = shared_from_this(), templateModel, handler]() { ((*self).*handler)(templateModel); });
            break;
        }
    }
    runResultBlock();
}

void CheckUpdateSysConstant::presentTemplateViewControllerWithTemplateModel(
    const std::shared_ptr<TemplateModel>& templateModel, std::function<void()> tapAction) {
    auto root = windowView ? windowView->rootViewController() : nullptr;
    if (!root) return;
    // The target opens once the splash has gone: a login screen asked for
    // while the splash is still leaving would have nothing to appear on.
    auto splash = ExpandSplashViewController::initWithTemplateModel(
        templateModel, [tapAction = std::move(tapAction)](std::shared_ptr<ExpandSplashViewController> shown) {
            if (!shown) {
                if (tapAction) tapAction();
                return;
            }
            shown->dismissViewControllerAnimated(true, [tapAction] {
                if (tapAction) tapAction();
            });
        });
    root->presentViewController(splash, false);
}

// Each type's splash action is the template router's, with the splash's
// profile: no member id in web addresses, "DIY" opening its request page,
// every target on the selected tab's navigation controller.
void CheckUpdateSysConstant::handleButtonActionForTemplateType_ADV(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::handleButtonActionForTemplateType_DEF(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::handleButtonActionForTemplateType_DIY(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::handleButtonActionForTemplateType_SHA(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::handleButtonActionForTemplateType_REQ(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::handleButtonActionForTemplateType_SUC(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::handleButtonActionForTemplateType_ACT(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, nullptr, TemplateCallerProfile::launchSplash());
}

void CheckUpdateSysConstant::openURL(const std::string& url) {
    Application::shared()->openURLOutside(url);
}

void CheckUpdateSysConstant::runResultBlock() {
    ResultBlock block = std::move(checkUpdateResultBlock);
    checkUpdateResultBlock = nullptr;
    if (block) block();
}

void CheckUpdateSysConstant::showRoot() {
    if (windowView) windowView->setRootViewController(AppDelegate::shared()->sideController());
}

}  // namespace kv
