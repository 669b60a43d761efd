// The camera's picture as a layer. Nothing is filmed here, so it draws what a
// camera shows in the dark: a near-black frame, with a faint rim and, while
// the session is not filming (stopped, no camera, access refused), a dimmer
// fill, so screenshots show where the preview stands and whether it runs.
#pragma once

#include <memory>
#include <string>

#include "media/Capture.h"
#include "ui/Layer.h"

namespace kv {

inline constexpr const char kLayerVideoGravityResizeAspect[] = "AVLayerVideoGravityResizeAspect";
inline constexpr const char kLayerVideoGravityResizeAspectFill[] = "AVLayerVideoGravityResizeAspectFill";
inline constexpr const char kLayerVideoGravityResize[] = "AVLayerVideoGravityResize";

class CaptureVideoPreviewLayer : public Layer {
  public:
    static std::shared_ptr<CaptureVideoPreviewLayer> layerWithSession(std::shared_ptr<CaptureSession> session);

    const std::shared_ptr<CaptureSession>& session() const { return session_; }
    std::string videoGravity = kLayerVideoGravityResizeAspect;

    void drawInContext(cairo_t* cr) const override;

  private:
    std::shared_ptr<CaptureSession> session_;
};

}  // namespace kv
