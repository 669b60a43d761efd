// Barcode capture as the scanner screen uses it: a session with the camera's
// input and a metadata output for the ten symbologies; codes shown to the
// camera reach the delegate on a later turn, only the types asked for, and
// none after the session stopped (so a scanner takes the first code only);
// without a camera or with access refused nothing is filmed; asking for
// access completes exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "media/Capture.h"

namespace kv {
namespace {

using Codes = std::vector<MetadataMachineReadableCodeObject>;

// Takes the first code of the first report and stops, as a scanner does.
class FirstCodeTaker : public CaptureMetadataOutputObjectsDelegate {
  public:
    // Records every report but takes a code only while none is held, then stops the session from
    // inside the callback. An empty taken string means that nothing has been taken yet.
    void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput&, const Codes& objects) override {
        reports.push_back(objects);
        if (taken.empty() && !objects.empty()) {
            taken = objects.front().stringValue;
            if (session) session->stopRunning();
        }
    }
    // Shared, so the delegate keeps the session alive. It may be left empty, and then nothing is
    // stopped.
    std::shared_ptr<CaptureSession> session;
    // Reports in order of arrival, including any that come after a code was taken, so a test can
    // count them.
    std::vector<Codes> reports;
    std::string taken;
};

// Keeps the session, output and delegate alive for the length of a test. inputStatus carries the
// error when no input could be made.
struct Scanner {
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureMetadataOutput> output;
    std::shared_ptr<FirstCodeTaker> delegate;
    Status inputStatus;
};

// The scanner screen's set-up: device, input, output, the ten types in the
// screen's order, start.
Scanner openScanner(std::vector<std::string> types = {
                        kMetadataObjectTypeQRCode, kMetadataObjectTypeCode128Code, kMetadataObjectTypeEAN8Code,
                        kMetadataObjectTypeUPCECode, kMetadataObjectTypeCode39Code, kMetadataObjectTypePDF417Code,
                        kMetadataObjectTypeAztecCode, kMetadataObjectTypeCode93Code, kMetadataObjectTypeEAN13Code,
                        kMetadataObjectTypeCode39Mod43Code}) {
    // The trailing braces leave inputStatus at its default, which counts as ok when the input is
    // made.
    Scanner s{CaptureSession::make(), CaptureMetadataOutput::make(), std::make_shared<FirstCodeTaker>(), {}};
    // The delegate needs the session before the first report, or it could not stop it.
    s.delegate->session = s.session;
    // Without a camera this is null. It is passed on as it is, and the failure then comes back as
    // the input's error.
    auto device = CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo);
    auto input = CaptureDeviceInput::deviceInputWithDevice(device);
    if (input) {
        EXPECT_TRUE(s.session->canAddInput(*input));
        s.session->addInput(*input);
    } else {
        s.inputStatus = input.error();
    }
    s.output->setMetadataObjectsDelegate(s.delegate);
    if (s.session->canAddOutput(s.output)) s.session->addOutput(s.output);
    // An output offers types only once it belongs to a session with a camera, so this step follows
    // both additions. With no camera the list is empty and setting types would be refused, so it
    // is skipped.
    if (!s.output->availableMetadataObjectTypes().empty()) {
        Status set = s.output->setMetadataObjectTypes(std::move(types));
        EXPECT_TRUE(set.ok());
    }
    // Started even without an input, so that tests can tell a running session from a filming one.
    s.session->startRunning();
    return s;
}

TEST(Capture, TheFirstCodeIsTakenAndLaterOnesNeverArrive) {
    CameraState::shared()->setAuthorizationStatus(CaptureAuthorizationStatus::Authorized);
    Scanner s = openScanner();
    // The result is 1 although two codes are shown, so it does not count codes; once the session
    // has stopped, the same kind of call gives 0.
    EXPECT_EQ(CaptureScene::shared()->show({{kMetadataObjectTypeQRCode, "QR-1"}, {kMetadataObjectTypeEAN13Code, "6901234567892"}}),
              1u);
    // Shown before the first report is delivered, so stopping the session must also hold back a
    // report that is already waiting.
    EXPECT_EQ(CaptureScene::shared()->showCode(kMetadataObjectTypeCode128Code, "123456789012"), 1u);
    EXPECT_TRUE(s.delegate->reports.empty()) << "reports come on a later turn";
    RunLoop::main().runUntilIdle();
    // ASSERT guards the indexing of reports[0] below.
    ASSERT_EQ(s.delegate->reports.size(), 1u) << "the session stopped after the first report";
    // Codes shown in one call arrive together in one report, and the delegate takes the front one.
    EXPECT_EQ(s.delegate->reports[0].size(), 2u);
    EXPECT_EQ(s.delegate->taken, "QR-1");
    EXPECT_FALSE(s.session->isRunning());
    EXPECT_EQ(CaptureScene::shared()->showCode(kMetadataObjectTypeQRCode, "again"), 0u);
}

TEST(Capture, OutputsReportOnlyTheTypesTheyAskedFor) {
    CameraState::shared()->setAuthorizationStatus(CaptureAuthorizationStatus::Authorized);
    Scanner qrOnly = openScanner({kMetadataObjectTypeQRCode});
    // Asking for one type does not shrink the list of types on offer.
    EXPECT_EQ(qrOnly.output->availableMetadataObjectTypes(), machineReadableCodeTypes());

    CaptureScene::shared()->showCode(kMetadataObjectTypeCode128Code, "123456789012");
    RunLoop::main().runUntilIdle();
    // A code of an unwanted type gives no report at all, not even an empty one, so the session
    // keeps running.
    EXPECT_TRUE(qrOnly.delegate->reports.empty());
    EXPECT_TRUE(qrOnly.session->isRunning());
    // The EAN-8 code comes first, so the delegate can end up with the QR text only if the other
    // was filtered out.
    CaptureScene::shared()->show({{kMetadataObjectTypeEAN8Code, "96385074"}, {kMetadataObjectTypeQRCode, "http://k/w"}});
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(qrOnly.delegate->taken, "http://k/w") << "only the wanted type is in the report";

    // An output not yet in a session, or in one without a camera, offers nothing.
    auto loose = CaptureMetadataOutput::make();
    EXPECT_TRUE(loose->availableMetadataObjectTypes().empty());
    // Nothing is on offer here, so even a known type is refused.
    EXPECT_FALSE(loose->setMetadataObjectTypes({kMetadataObjectTypeQRCode}));
    // Unknown types refuse the whole list.
    Scanner other = openScanner();
    EXPECT_FALSE(other.output->setMetadataObjectTypes({kMetadataObjectTypeQRCode, "org.iso.DataMatrix"}));
    // The refused list replaces nothing: the ten types set by openScanner stay in force, although
    // one of the two names was known.
    EXPECT_EQ(other.output->metadataObjectTypes().size(), 10u);
    EXPECT_FALSE(other.session->canAddOutput(other.output)) << "an output belongs to one session";
}

TEST(Capture, NoCameraAndRefusedAccessFilmNothing) {
    struct Case {
        const char* setting;
        long inputError;  // 0: the input is made
        // Whether the camera delivers pictures once started, which differs from whether the
        // session runs.
        bool films;
        int prompts;
    };
    const Case cases[] = {
        {"yes", 0, true, 0},
        {"no", kCaptureErrorDeviceNotAvailable, false, 0},
        {"denied", kCaptureErrorNotAuthorized, false, 0},
        {"restricted", kCaptureErrorNotAuthorized, false, 0},
        {"ask", 0, true, 1},  // the user is asked and allows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // ASSERT, because a setting that was not accepted would leave the row testing some other
        // state.
        ASSERT_TRUE(CameraState::shared()->applySetting(c.setting));
        // Only "no" hides the device. With access denied or restricted the device is still found,
        // and making the input fails instead.
        EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo) != nullptr,
                  c.inputError != kCaptureErrorDeviceNotAvailable);
        Scanner s = openScanner();
        EXPECT_EQ(s.inputStatus.ok() ? 0 : s.inputStatus.error().code, c.inputError);
        if (!s.inputStatus.ok()) {
            EXPECT_EQ(s.inputStatus.error().domain, kCaptureErrorDomain);
        }
        // For "ask" this is already true before the run loop turns, so the user's answer is in by
        // the time openScanner returns.
        EXPECT_EQ(s.session->isFilming(), c.films);
        CaptureScene::shared()->showCode(kMetadataObjectTypeQRCode, "QR");
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(s.delegate->taken, c.films ? "QR" : "");
        EXPECT_EQ(CameraState::shared()->promptsShown(), c.prompts);
        // Drops the shared camera state, so access and the prompt count do not carry over to the
        // next row. After the last row it also leaves access undecided for the refused case below.
        resetAllSingletons();
    }
    // Asked and refused: the session runs but films nothing.
    CameraState::shared()->setGrantsWhenAsked(false);
    Scanner refused = openScanner();
    // Unlike the "denied" row, access was still open when the input was made, so the input
    // succeeds and the refusal shows only in isFilming().
    EXPECT_TRUE(refused.inputStatus.ok());
    EXPECT_TRUE(refused.session->isRunning());
    EXPECT_FALSE(refused.session->isFilming());
    // The refusal is kept as the status.
    EXPECT_EQ(CaptureDevice::authorizationStatusForMediaType(kMediaTypeVideo), CaptureAuthorizationStatus::Denied);

    EXPECT_FALSE(CameraState::shared()->applySetting("maybe"));
    EXPECT_EQ(CaptureDevice::defaultDeviceWithMediaType("soun"), nullptr) << "no microphone is offered";
}

TEST(Capture, AskingForAccessCompletesOnceOnALaterTurn) {
    std::vector<bool> answers;
    // Holds answers by reference, so the run loop has to be drained before the test ends;
    // runUntilIdle follows the requests below.
    auto record = [&answers](bool granted) { answers.push_back(granted); };
    CaptureDevice::requestAccessForMediaType(kMediaTypeVideo, record);
    CaptureDevice::requestAccessForMediaType(kMediaTypeVideo, record);
    // Neither callback may run inside the request itself, even though both calls have returned.
    EXPECT_TRUE(answers.empty());
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(CameraState::shared()->promptsShown(), 1) << "asked once; the second call hears the answer";

    CameraState::shared()->setAuthorizationStatus(CaptureAuthorizationStatus::Restricted);
    CaptureDevice::requestAccessForMediaType(kMediaTypeVideo, record);
    RunLoop::main().runUntilIdle();
    // Restricted access still calls back, with false, instead of dropping the request.
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
}

TEST(Capture, TypesByScriptName) {
    const std::pair<const char*, const char*> cases[] = {
        {"qr", kMetadataObjectTypeQRCode},          {"QR", kMetadataObjectTypeQRCode},
        {"code128", kMetadataObjectTypeCode128Code}, {"code39mod43", kMetadataObjectTypeCode39Mod43Code},
        {"ean13", kMetadataObjectTypeEAN13Code},     {"upce", kMetadataObjectTypeUPCECode},
        {"org.gs1.EAN-8", kMetadataObjectTypeEAN8Code}, {"datamatrix", ""}, {"", ""},
    };
    // Upper and lower case "qr" give the same type, and a full dotted name works as well as a
    // short one. An unknown or empty name gives an empty string.
    for (const auto& [name, type] : cases) EXPECT_EQ(metadataObjectTypeNamed(name), type) << name;
}

}  // namespace
}  // namespace kv
