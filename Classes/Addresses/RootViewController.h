// The code scanner ("二维码/条形码"): the camera's picture in a frame with a
// sweeping line; the first barcode or QR code read goes to its block and the
// scanner leaves. Without a camera, or without the member's permission, it
// says so and goes back.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "media/Capture.h"
#include "ui/ViewController.h"

namespace kv {

class CaptureVideoPreviewLayer;
class ImageView;
class Timer;

class RootViewController : public ViewController, public CaptureMetadataOutputObjectsDelegate {
  public:
    static constexpr double kLineTop = 110;
    static constexpr int kLineSteps = 140;
    static constexpr double kTick = 0.02;
    // The member allows the camera to this app in the phone's settings.
    static constexpr const char* kCameraRefused = "请在设置中允许Kovanto使用相机";

    static std::shared_ptr<RootViewController> init() { return std::make_shared<RootViewController>(); }
    RootViewController();
    ~RootViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController* parent) override;

    void setGetWayBillBlock(std::function<void(const std::string&)> block) { getWayBillBlock = std::move(block); }
    // A code was read: the block gets it once, the scanner leaves.
    void didReadCode(const std::string& code);

    void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput& output,
                                               const std::vector<MetadataMachineReadableCodeObject>& objects) override;

    std::function<void(const std::string&)> getWayBillBlock;
    std::shared_ptr<CaptureDevice> device;
    std::shared_ptr<CaptureDeviceInput> input;
    std::shared_ptr<CaptureMetadataOutput> output;
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureVideoPreviewLayer> preview;
    std::shared_ptr<ImageView> line;
    bool upOrdown = false;
    int num = 0;
    std::shared_ptr<Timer> timer;

    void animation1();

  private:
    void setupCamera();
    void refuse(const std::string& message);
    bool read_ = false;
};

}  // namespace kv
