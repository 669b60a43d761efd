// The camera preview layer of barcode capture draws a dark frame where the
// camera picture would be: a little lighter while its session films, nearly
// black while it does not (stopped, no camera, access refused).
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "foundation/Singleton.h"
#include "media/Capture.h"
#include "ui/CapturePreviewLayer.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

class CapturePreviewTest : public testing::UiTest {};

TEST_F(CapturePreviewTest, ADarkFrameLighterWhileFilming) {
    struct Case {
        const char* camera;
        bool start;
        int brightness;  // of the middle, 0..255
    };
    const Case cases[] = {{"yes", true, 26}, {"yes", false, 8}, {"no", true, 8}, {"denied", true, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + (c.start ? " started" : " stopped"));
        ASSERT_TRUE(CameraState::shared()->applySetting(c.camera));
        auto session = CaptureSession::make();
        if (auto input = CaptureDeviceInput::deviceInputWithDevice(
                CaptureDevice::defaultDeviceWithMediaType(kMediaTypeVideo))) {
            session->addInput(*input);
        }
        if (c.start) session->startRunning();
        auto screen = std::make_shared<View>(Rect(0, 0, 320, 480));
        screen->setBackgroundColor(Color::white(0.5));
        auto preview = CaptureVideoPreviewLayer::layerWithSession(session);
        preview->videoGravity = kLayerVideoGravityResizeAspectFill;
        preview->setFrame(Rect(20, 110, 280, 280));
        screen->layer()->insertSublayer(preview, 0);
        const Bitmap picture = renderView(*screen);
        EXPECT_TRUE(testing::pixelIs(picture, 320, 500, {static_cast<std::uint8_t>(c.brightness),
                                                         static_cast<std::uint8_t>(c.brightness + 2),
                                                         static_cast<std::uint8_t>(c.brightness + 5), 255},
                                     6));
        EXPECT_TRUE(testing::pixelIs(picture, 20, 20, {128, 128, 128, 255}, 3)) << "outside: the screen";
        if (c.start && c.brightness > 10) {
            EXPECT_TRUE(renderToPNG(*screen, testing::outputPath("capture_preview.png")));
        }
        resetAllSingletons();
    }
}

}  // namespace
}  // namespace kv
