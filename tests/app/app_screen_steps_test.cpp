// The screen steps of a script against the app's own window: "open" pushes or
// presents a registered screen where a person would see it, "back" undoes
// it, "tap-at" and "long-press" touch, "pick-photo" answers the picker, the
// location steps answer a running location manager and "scan" an open scanner.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/TestEnvironment.h"
#include "Foundation/ScreenRegistry.h"
#include "Shell/AppDelegate.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "device/Location.h"
#include "host/ScriptRunner.h"
#include "media/Capture.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ImagePicker.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace kv::app {
namespace {

// A plain screen with its title as a label, a button that counts taps, and a
// text that counts long presses.
class StepScreen : public ViewController {
  public:
    // Only stores the title; the label that shows it is made in viewDidLoad, once the view is
    // needed.
    explicit StepScreen(std::string title) : title_(std::move(title)) {}
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(Color::white());
        auto label = std::make_shared<Label>(Rect{{20, 100}, {280, 30}});
        label->setText(title_);
        view()->addSubview(label);
        button = std::make_shared<Button>(Rect{{40, 200}, {100, 44}});
        button->setTitle("计数");
        button->setTitleColor(Color::black());
        // Counts touches that end inside the button, so a touch beside it leaves the number alone.
        button->addTarget([this](Control&) { ++taps; }, ControlEvents::TouchUpInside);
        view()->addSubview(button);
        auto held = std::make_shared<Label>(Rect{{20, 300}, {200, 30}});
        held->setText("按住我");
        // The recogniser below works only if touches reach the label, so interaction is switched
        // on explicitly.
        held->setUserInteractionEnabled(true);
        held->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
            // The recogniser reports several states during one press. Began comes once, so
            // counting it alone gives one per press, however long the finger stays.
            if (g.state() == GestureState::Began) ++presses;
        }));
        view()->addSubview(held);
    }
    // Public, together with the counters, so a test can ask for the button's touch point and read
    // what the touches did.
    std::shared_ptr<Button> button;
    int taps = 0;
    int presses = 0;

  private:
    std::string title_;
};

// Records what the picker answered.
struct PickRecorder : ImagePickerControllerDelegate {
    // The delegate closes the picker itself, without animation, so that the side controller is
    // free to present the next one.
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) override {
        picked.push_back(media.fileName);
        picker.dismissViewControllerAnimated(false);
    }
    std::vector<std::string> picked;
};

// Puts the app's own side controller into a window and runs script text against it through the
// real parser and runner. Two registered screens give the scripts something to push and something
// to present, and lastScreen hands the tests the object that was opened.
class AppScreenSteps : public ::testing::Test {
  protected:
    void SetUp() override {
        ScreenRegistry& registry = ScreenRegistry::shared();
        // The list names the keys the screen accepts. Without a title the screen is still made,
        // under a fallback text.
        registry.add("StepScreen", {"title"}, [this](const ScreenArguments& arguments) -> Result<ScreenOpening> {
            lastScreen = std::make_shared<StepScreen>(arguments.valueOr("title", "无题"));
            return ScreenOpening{lastScreen, ScreenOpening::How::Push};
        });
        // Presented inside a navigation controller of its own, so a later "open" has a stack to
        // push onto. lastScreen is the page within it, not the container.
        registry.add("StepSheet", {}, [this](const ScreenArguments&) -> Result<ScreenOpening> {
            lastScreen = std::make_shared<StepScreen>("弹出的页面");
            return ScreenOpening{NavigationController::initWithRootViewController(lastScreen),
                                 ScreenOpening::How::Present};
        });
        auto app = AppDelegate::shared();
        window = std::make_shared<Window>();
        // The app delegate learns of the window before anything is shown, so code that looks for
        // the window there finds this one.
        app->window = window;
        window->setRootViewController(app->sideController());
        window->makeKeyAndVisible();
        Driver().settle();
        folder = kv::test::testHome() + "/shots";
        // The runner is given this folder for its output, so it has to exist before a script runs.
        ASSERT_TRUE(FileManager::createDirectory(folder, true));
    }
    void TearDown() override {
        // The app delegate and its side controller are shared by all tests of the process, so both
        // ties to this window are cut for the next SetUp.
        AppDelegate::shared()->window.reset();
        window->setRootViewController(nullptr);
    }

    // A parse error comes back the same way as a failed step, so callers have one status to check.
    // Every call makes a new runner, while the app's screens stay as the previous call left them.
    // The name "t.script" is what the error messages start with.
    Status run(const std::string& source) {
        Result<std::vector<ScriptStep>> steps = parseScript(source, "t.script");
        if (!steps) return steps.error();
        ScriptRunner runner({"t.script", folder, {}, 0.0, false, {}});
        return runner.run(*steps);
    }
    std::size_t depth() const { return AppDelegate::shared()->navigationController()->viewControllers().size(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<StepScreen> lastScreen;
    std::string folder;
};

TEST_F(AppScreenSteps, OpenPushesOntoTheVisibleTabAndBackPopsIt) {
    // Measured instead of assumed, because the navigation stack belongs to the shared app; the
    // checks below are relative to it.
    const std::size_t rootDepth = depth();
    Status status = run("open StepScreen title=\"第一 页\"\nwait-for 第一 页\nlong-press 按住我\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    // Twice at the button's centre, a double tap that acts once, and once beside it.
    auto at = Driver().touchPoint(*lastScreen->button);
    ASSERT_TRUE(at.ok());
    const std::string x = std::to_string(at->x), y = std::to_string(at->y);
    // The third touch is 40 points below the centre. The button is 44 high and so reaches only 22
    // below it, which makes this a miss.
    status = run("tap-at " + x + "," + y + "\ntap-at " + x + "," + y + "\ntap-at " + x + "," +
                 std::to_string(at->y + 40) + "\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_EQ(depth(), rootDepth + 1);
    EXPECT_EQ(AppDelegate::shared()->navigationController()->topViewController(), lastScreen);
    auto first = lastScreen;
    EXPECT_EQ(first->taps, 1);
    EXPECT_EQ(first->presses, 1);

    status = run("back\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_EQ(depth(), rootDepth);
    EXPECT_FALSE(Driver().showsText("第一 页"));
}

TEST_F(AppScreenSteps, APresentedScreenTakesTheNextPushAndGoesWithBack) {
    const std::size_t rootDepth = depth();
    // Each wait-for lets the new screen appear before the next step, so the second "open" meets
    // the sheet already presented.
    Status status = run("open StepSheet\nwait-for 弹出的页面\nopen StepScreen title=第二页\nwait-for 第二页\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    // The push went onto the presented stack, not the tab's.
    EXPECT_EQ(depth(), rootDepth);
    // Back pops within the presented stack, then dismisses it.
    ASSERT_TRUE(run("back\nwait-for 弹出的页面\nback\n").ok());
    EXPECT_FALSE(Driver().showsText("弹出的页面"));
    // The text being gone could also mean the sheet is covered; no presented controller means it
    // was really dismissed.
    EXPECT_FALSE(AppDelegate::shared()->sideController()->presentedViewController());
}

TEST_F(AppScreenSteps, BackWithNothingToLeaveAndAnUnknownPhotoFailNamingTheLine) {
    struct Case {
        std::string source;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"wait 0\nback\n", "t.script:2: nothing to go back from"},
        {"pick-photo mug\n", "t.script:1: no photo picker is open"},
        {"wait 0\nscan SF1234567890\n", "t.script:2: no code scanner is open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        Status status = run(c.source);
        ASSERT_FALSE(status.ok());
        // Position 0 ties the match to the start, so the message has to open with file and line
        // but may say more after the expected words.
        EXPECT_EQ(status.error().localizedDescription.rfind(c.message, 0), 0u) << status.error().localizedDescription;
    }
}

TEST_F(AppScreenSteps, PickPhotoAnswersTheOpenPickerWithTheNamedPicture) {
    // Built from the source folder, so the pictures are found whatever folder the tests are
    // started in.
    ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
    PickRecorder recorder;
    // Called before every pick, since an answered picker is dismissed by the recorder.
    const auto present = [&] {
        auto picker = std::make_shared<ImagePickerController>();
        picker->setDelegate(&recorder);
        AppDelegate::shared()->sideController()->presentViewController(picker, false);
        Driver().settle();
    };
    present();
    // The name works without its ending, "plant" finding plant.png, and the pick below gives the
    // full file name.
    Status status = run("pick-photo plant\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    present();
    status = run("pick-photo books-rotated.jpg\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_EQ(recorder.picked, (std::vector<std::string>{"plant.png", "books-rotated.jpg"}));

    present();
    status = run("pick-photo sofa\n");
    ASSERT_FALSE(status.ok());
    // The refusal lists the folder's pictures in alphabetical order, so adding or renaming one in
    // the test photos changes this text.
    EXPECT_NE(status.error().localizedDescription.find("no picture 'sofa' (it offers: books-rotated.jpg, camera.jpg, mug.jpg, plant.png)"),
              std::string::npos)
        << status.error().localizedDescription;
    ImagePickerController::setPhotoFolder("");
}

TEST(AppScreenRegistry, RefusesAnUnknownClassOrKeyAndReadsFlagsAndNumbers) {
    // A registry of its own, so the class registered here stays out of the shared one.
    ScreenRegistry registry;
    registry.add("Plain", {"id", "auction"}, [](const ScreenArguments& arguments) -> Result<ScreenOpening> {
        // Flag and number hand back their own errors, which the opener passes on, so a bad value
        // makes no screen. A missing key is no error: the row without pairs succeeds.
        Result<bool> auction = arguments.flag("auction");
        if (!auction) return auction.error();
        Result<long> id = arguments.number("id");
        if (!id) return id.error();
        return ScreenOpening{std::make_shared<ViewController>(), *auction ? ScreenOpening::How::Present
                                                                          : ScreenOpening::How::Push};
    });
    struct Case {
        std::string className;
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string error;  // empty: made
        // Push is the default, so only rows that expect a presented screen have to say so.
        ScreenOpening::How how = ScreenOpening::How::Push;
    };
    // A flag given with an empty value counts as yes, while a missing one and "off" count as no. A
    // number must be one to its last character, so "12a" is refused and not read as 12.
    const std::vector<Case> cases = {
        {"Plain", {}, ""},
        {"Plain", {{"id", "12"}, {"auction", "yes"}}, "", ScreenOpening::How::Present},
        {"Plain", {{"auction", ""}}, "", ScreenOpening::How::Present},
        {"Plain", {{"auction", "off"}}, ""},
        {"Missing", {}, "no screen class 'Missing' is registered"},
        {"Plain", {{"id", "1"}, {"colour", "red"}}, "Plain takes no key 'colour' (it takes id, auction)"},
        {"Plain", {{"auction", "maybe"}}, "auction=maybe is neither yes nor no"},
        {"Plain", {{"id", "12a"}}, "id=12a is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className + " " + (c.pairs.empty() ? "" : c.pairs.front().first));
        Result<ScreenOpening> made = registry.make(c.className, ScreenArguments(c.pairs));
        if (c.error.empty()) {
            ASSERT_TRUE(made.ok()) << made.error().localizedDescription;
            EXPECT_TRUE(made->controller);
            EXPECT_EQ(made->how, c.how);
        } else {
            ASSERT_FALSE(made.ok());
            // The same domain is expected whether the registry refuses the class or key, or the
            // opener fails on a value.
            EXPECT_EQ(made.error().domain, kScreenRegistryErrorDomain);
            EXPECT_EQ(made.error().localizedDescription, c.error);
        }
    }
}

TEST(AppScreenRegistry, TheSharedRegistryHoldsTheScreensNothingElseOpens) {
    // Only the names are looked up; no screen is made. Renaming a registered class therefore needs
    // the same change in this list.
    const ScreenRegistry& registry = ScreenRegistry::shared();
    for (const char* name : {"UserSettingsViewController", "AppUpgradeViewController", "invitationFriendsVC",
                             "ComonWebViewController", "creditReportViewController"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(registry.contains(name));
    }
}

// Hears what a location manager reports, as a screen that asks for the position.
struct LocationRecorder : LocationManagerDelegate {
    void locationManagerDidUpdateToLocation(LocationManager&, const Location& fix, const Location&) override {
        // to_string writes six decimals, so 31.2304 becomes "31.230400" and its first seven
        // characters are "31.2304" again.
        events.push_back("at " + std::to_string(fix.coordinate.latitude).substr(0, 7));
    }
    void locationManagerDidFailWithError(LocationManager&, const Error& error) override {
        events.push_back("error " + std::to_string(error.code));
    }
    std::vector<std::string> events;
};

TEST_F(AppScreenSteps, LocationStepsAnswerARunningLocationManager) {
    struct Case {
        const char* step;
        std::vector<std::string> heard;
        AuthorizationStatus status;
        bool enabled;
    };
    // Denied and off both reach the screen as error 1 and differ only in the services' state:
    // denied changes the permission and leaves the services on, off does the reverse.
    const std::vector<Case> cases = {
        {"locate 31.2304,121.4737\n", {"at 31.2304"}, AuthorizationStatus::AuthorizedAlways, true},
        {"location denied\n", {"error 1"}, AuthorizationStatus::Denied, true},
        {"location off\n", {"error 1"}, AuthorizationStatus::AuthorizedAlways, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Allowed, but the phone does not know where it is yet: the screen
        // has heard "location unknown" and keeps waiting.
        auto services = LocationServices::shared();
        // The services are shared and the previous round may have left them denied or off, so each
        // round sets all three parts again.
        services->setServicesEnabled(true);
        services->setAuthorizationStatus(AuthorizationStatus::AuthorizedAlways);
        services->clearCurrentLocation();
        auto manager = LocationManager::make();
        auto recorder = std::make_shared<LocationRecorder>();
        manager->setDelegate(recorder);
        manager->startUpdatingLocation();
        RunLoop::main().runUntilIdle();
        // Confirms that the manager is running and still without a position, the situation the
        // step is meant to answer.
        ASSERT_EQ(recorder->events, std::vector<std::string>{"error 0"});
        // Drops the first error, so that the comparison after the script sees only what the step
        // caused.
        recorder->events.clear();
        Status status = run(c.step);
        ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
        EXPECT_EQ(recorder->events, c.heard);
        EXPECT_EQ(LocationServices::shared()->authorizationStatus(), c.status);
        EXPECT_EQ(LocationServices::shared()->servicesEnabled(), c.enabled);
        // Ends this round's manager before the next one changes the shared services.
        manager->stopUpdatingLocation();
    }
}

// Takes the first code it sees and stops filming, as the waybill scanner does.
struct CodeTaker : CaptureMetadataOutputObjectsDelegate {
    void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput&,
                                               const std::vector<MetadataMachineReadableCodeObject>& codes) override {
        // Ignores an empty report and anything after the first code, so taken keeps its first
        // value even if more codes are delivered.
        if (codes.empty() || !taken.empty()) return;
        taken = codes.front().stringValue;
        // Stopping from within the callback leaves no running session, which is why a later "scan"
        // step finds no open scanner.
        session->stopRunning();
    }
    std::shared_ptr<CaptureSession> session;
    std::string taken;
};

TEST_F(AppScreenSteps, ScanAnswersTheOpenScannerOnce) {
    CameraState::shared()->setAuthorizationStatus(CaptureAuthorizationStatus::Authorized);
    auto session = CaptureSession::make();
    auto input = CaptureDeviceInput::deviceInputWithDevice(CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo));
    ASSERT_TRUE(input.ok());
    session->addInput(*input);
    auto output = CaptureMetadataOutput::make();
    auto taker = std::make_shared<CodeTaker>();
    // Set before the session starts, because the taker stops the session through this pointer as
    // soon as a code arrives.
    taker->session = session;
    output->setMetadataObjectsDelegate(taker);
    session->addOutput(output);
    // The output has joined the session by now. In AVFoundation, whose pattern these classes
    // follow, the code types on offer depend on that, so the order should stay.
    ASSERT_TRUE(output->setMetadataObjectTypes({kMetadataObjectTypeQRCode, kMetadataObjectTypeCode128Code}).ok());
    session->startRunning();

    // Everything after the step's name is one code, the space inside it included.
    Status status = run("scan 中通 SF1234567890\n");
    ASSERT_TRUE(status.ok()) << status.error().localizedDescription;
    EXPECT_EQ(taker->taken, "中通 SF1234567890");
    // The scanner has closed its eye: a second code finds nobody.
    status = run("scan 2\n");
    // The step has to fail, not pass silently, and the first code has to stay untouched.
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(taker->taken, "中通 SF1234567890");
}

}  // namespace
}  // namespace kv::app
