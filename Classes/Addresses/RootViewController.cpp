/*
 * Scans one barcode or QR code with the camera and hands its text to getWayBillBlock. viewDidLoad
 * draws the frame and starts the sweeping line, while viewWillAppear builds the capture session,
 * asking for permission first when that is undecided. A reading goes from the capture delegate to
 * didReadCode, which stops the session and the timer before it runs the block and pops. Once read_
 * is set, no second code is reported and viewWillAppear sets up no camera.
 */
#include "Addresses/RootViewController.h"

#include "Foundation/SimplifyAlertView.h"
#include "foundation/RunLoop.h"
#include "ui/CapturePreviewLayer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

RootViewController::RootViewController() { setTitle("二维码/条形码"); }

RootViewController::~RootViewController() {
    if (timer) timer->invalidate();
    if (session) session->stopRunning();
}

void RootViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::gray());
    auto hint = std::make_shared<Label>(Rect{15, 40, 290, 50});
    hint->setNumberOfLines(2);
    hint->setTextColor(Color::white());
    hint->setText("将条形码/二维码图像置于矩形方框内,系统会自动识别。");
    view()->addSubview(hint);
    auto frame = std::make_shared<ImageView>(Image::named("pick_bg"));
    frame->setFrame(Rect{10, 100, 300, 300});
    view()->addSubview(frame);
    line = std::make_shared<ImageView>(Image::named("line"));
    line->setFrame(Rect{50, kLineTop, 220, 2});
    view()->addSubview(line);
    upOrdown = false;
    num = 0;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The repeating timer holds the scanner weakly, so it does not keep it alive; a tick that
    // finds the scanner gone invalidates the timer.
    timer = Timer::scheduled(kTick, true, [weak](Timer& t) {
        if (auto self = std::dynamic_pointer_cast<RootViewController>(weak.lock())) self->animation1();
        else t.invalidate();
    });
}

void RootViewController::animation1() {
    num += upOrdown ? -1 : 1;
    if (num >= kLineSteps) upOrdown = true;
    if (num <= 0) upOrdown = false;
    Rect f = line->frame();
    f.origin.y = kLineTop + 2 * num;
    line->setFrame(f);
}

void RootViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // A missing session means a first appearance or a return after a refusal, so coming back to
    // the screen tries the camera again.
    if (!session && !read_) setupCamera();
}

void RootViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // The line and the camera end with the scanner.
    if (parent) return;
    if (timer) timer->invalidate();
    if (session) session->stopRunning();
}

void RootViewController::refuse(const std::string& message) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        "提示", message,
        [weak](long) {
            auto self = weak.lock();
            // Pops only while the scanner is still the top controller, so a late answer to the
            // alert cannot remove another screen.
            if (self && self->navigationController() && self->navigationController()->topViewController() == self)
                self->navigationController()->popViewControllerAnimated(true);
        },
        "确定");
}

void RootViewController::setupCamera() {
    device = CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo);
    if (!device) return refuse("此设备没有可用的相机");
    const auto status = CaptureDevice::authorizationStatusForMediaType(kMediaTypeVideo);
    if (status == CaptureAuthorizationStatus::Denied || status == CaptureAuthorizationStatus::Restricted)
        return refuse(kCameraRefused);
    if (status == CaptureAuthorizationStatus::NotDetermined) {
        // Ask first: a refusal then says so instead of leaving a dark frame.
        std::weak_ptr<ViewController> weak = weak_from_this();
        CaptureDevice::requestAccessForMediaType(kMediaTypeVideo, [weak](bool granted) {
            auto self = std::dynamic_pointer_cast<RootViewController>(weak.lock());
            // The answer may come after another appearance has built the session, which must not
            // be replaced. On a grant setupCamera starts over from the device check.
            if (!self || self->session) return;
            if (!granted) return self->refuse(kCameraRefused);
            self->setupCamera();
        });
        return;
    }
    auto made = CaptureDeviceInput::deviceInputWithDevice(device);
    if (!made) return refuse("此设备没有可用的相机");
    input = *made;
    output = CaptureMetadataOutput::make();
    output->setMetadataObjectsDelegate(std::dynamic_pointer_cast<RootViewController>(shared_from_this()));
    session = CaptureSession::make();
    session->sessionPreset = kSessionPresetHigh;
    if (session->canAddInput(input)) session->addInput(input);
    if (session->canAddOutput(output)) session->addOutput(output);
    output->setMetadataObjectTypes(
        {kMetadataObjectTypeQRCode, kMetadataObjectTypeCode128Code, kMetadataObjectTypeEAN8Code,
         kMetadataObjectTypeUPCECode, kMetadataObjectTypeCode39Code, kMetadataObjectTypePDF417Code,
         kMetadataObjectTypeAztecCode, kMetadataObjectTypeCode93Code, kMetadataObjectTypeEAN13Code,
         kMetadataObjectTypeCode39Mod43Code});
    preview = CaptureVideoPreviewLayer::layerWithSession(session);
    preview->videoGravity = kLayerVideoGravityResizeAspectFill;
    preview->setFrame(Rect{20, 110, 280, 280});
    // Index 0 puts the picture beneath the other sublayers, so the hint, frame and line stay
    // visible over it.
    view()->layer()->insertSublayer(preview, 0);
    session->startRunning();
}

void RootViewController::captureOutputDidOutputMetadataObjects(
    CaptureMetadataOutput&, const std::vector<MetadataMachineReadableCodeObject>& objects) {
    if (objects.empty()) return;
    didReadCode(objects.front().stringValue);
}

void RootViewController::didReadCode(const std::string& code) {
    if (read_) return;
    // Set before the block runs, so readings delivered while the scanner is leaving are dropped.
    read_ = true;
    if (session) session->stopRunning();
    if (timer) timer->invalidate();
    if (getWayBillBlock) getWayBillBlock(code);
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kv
