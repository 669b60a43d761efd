// The camera as a capture device, and barcode capture: a session takes the
// camera's input and a metadata output that reports the machine-readable
// codes in view, on the main queue. Here nothing is filmed: `CameraState` is
// the device's camera (there or not, the app's permission, the user's
// answer) and `CaptureScene` is what stands in front of it, so a test or the
// script step "shows" a code and every running session that looks for its
// type reports it. The preview layer is drawn by the UI layer
// (ui/CapturePreviewLayer.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"

namespace kv {

inline constexpr const char kMediaTypeVideo[] = "vide";

// The symbologies a metadata output reports, as the platform names them.
inline constexpr const char kMetadataObjectTypeQRCode[] = "org.iso.QRCode";
inline constexpr const char kMetadataObjectTypeAztecCode[] = "org.iso.Aztec";
inline constexpr const char kMetadataObjectTypePDF417Code[] = "org.iso.PDF417";
inline constexpr const char kMetadataObjectTypeCode128Code[] = "org.iso.Code128";
inline constexpr const char kMetadataObjectTypeCode93Code[] = "com.intermec.Code93";
inline constexpr const char kMetadataObjectTypeCode39Code[] = "org.iso.Code39";
inline constexpr const char kMetadataObjectTypeCode39Mod43Code[] = "org.iso.Code39Mod43";
inline constexpr const char kMetadataObjectTypeEAN13Code[] = "org.gs1.EAN-13";
inline constexpr const char kMetadataObjectTypeEAN8Code[] = "org.gs1.EAN-8";
inline constexpr const char kMetadataObjectTypeUPCECode[] = "org.gs1.UPC-E";
// All ten, in the order above.
const std::vector<std::string>& machineReadableCodeTypes();
// A type by its short name for scripts ("qr", "aztec", "pdf417", "code128",
// "code93", "code39", "code39mod43", "ean13", "ean8", "upce", any case) or by
// its full name; empty for anything else.
std::string metadataObjectTypeNamed(std::string_view name);

inline constexpr const char kSessionPresetHigh[] = "AVCaptureSessionPresetHigh";

inline constexpr const char kCaptureErrorDomain[] = "AVFoundationErrorDomain";
enum CaptureErrorCode : long {
    kCaptureErrorDeviceNotAvailable = -11814,
    kCaptureErrorNotAuthorized = -11852,
};

// The numbers are the platform's.
enum class CaptureAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

// The phone's camera. A process-wide instance the test fixture resets.
class CameraState {
  public:
    static std::shared_ptr<CameraState> shared();

    bool available() const { return available_; }
    void setAvailable(bool available) { available_ = available; }
    CaptureAuthorizationStatus authorizationStatus() const { return status_; }
    void setAuthorizationStatus(CaptureAuthorizationStatus status) { status_ = status; }
    // What the user answers when the app asks for the camera (yes unless told).
    bool grantsWhenAsked() const { return grants_; }
    void setGrantsWhenAsked(bool grants) { grants_ = grants; }
    // How often the app asked.
    int promptsShown() const { return prompts_; }

    // Asks only while not determined; the completion runs exactly once, on a
    // later turn of the main queue, with whether access is granted.
    void requestAccess(std::function<void(bool granted)> completion);

    // The command-line and script form: "yes" (there, allowed), "no" (no
    // camera), "denied", "restricted" or "ask" (not determined).
    Status applySetting(std::string_view setting);

  private:
    bool available_ = true;
    CaptureAuthorizationStatus status_ = CaptureAuthorizationStatus::NotDetermined;
    bool grants_ = true;
    int prompts_ = 0;
};

class CaptureDevice {
  public:
    // The camera, or nothing when the phone has none.
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(const std::string& mediaType);
    static CaptureAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
    static void requestAccessForMediaType(const std::string& mediaType, std::function<void(bool granted)> completion);

    const std::string& mediaType() const { return mediaType_; }

  private:
    explicit CaptureDevice(std::string mediaType) : mediaType_(std::move(mediaType)) {}
    std::string mediaType_;
};

class CaptureDeviceInput {
  public:
    // Refused (an error) without a device, or when access is denied or
    // restricted. A not-determined permission is asked for, as the platform
    // does; the input then films nothing until it is granted.
    static Result<std::shared_ptr<CaptureDeviceInput>> deviceInputWithDevice(
        const std::shared_ptr<CaptureDevice>& device);
    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

  private:
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}
    std::shared_ptr<CaptureDevice> device_;
};

// One code in view.
struct MetadataMachineReadableCodeObject {
    std::string type;
    std::string stringValue;
    bool operator==(const MetadataMachineReadableCodeObject&) const = default;
};

class CaptureMetadataOutput;

class CaptureMetadataOutputObjectsDelegate {
  public:
    virtual ~CaptureMetadataOutputObjectsDelegate() = default;
    virtual void captureOutputDidOutputMetadataObjects(CaptureMetadataOutput& output,
                                                       const std::vector<MetadataMachineReadableCodeObject>& objects) = 0;
};

class CaptureSession;

class CaptureMetadataOutput {
  public:
    static std::shared_ptr<CaptureMetadataOutput> make();

    // Reports go to the delegate on the main queue (the only queue there is
    // for app code). Held without ownership.
    void setMetadataObjectsDelegate(std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<CaptureMetadataOutputObjectsDelegate> delegate() const { return delegate_.lock(); }

    // Empty until the output belongs to a session with a camera input; then the ten.
    std::vector<std::string> availableMetadataObjectTypes() const;
    // Only available types may be asked for; anything else refuses the whole list.
    Status setMetadataObjectTypes(std::vector<std::string> types);
    const std::vector<std::string>& metadataObjectTypes() const { return types_; }

  private:
    friend class CaptureSession;
    std::weak_ptr<CaptureMetadataOutputObjectsDelegate> delegate_;
    std::vector<std::string> types_;
    CaptureSession* session_ = nullptr;
};

class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
  public:
    static std::shared_ptr<CaptureSession> make();
    ~CaptureSession();

    std::string sessionPreset = kSessionPresetHigh;

    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    bool addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    bool canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const;
    bool addOutput(const std::shared_ptr<CaptureMetadataOutput>& output);
    const std::vector<std::shared_ptr<CaptureDeviceInput>>& inputs() const { return inputs_; }
    const std::vector<std::shared_ptr<CaptureMetadataOutput>>& outputs() const { return outputs_; }

    void startRunning();
    // Reports not yet delivered are dropped, so after the first code is
    // taken and the session stopped, no later one arrives.
    void stopRunning();
    bool isRunning() const { return running_; }
    // Running with a camera input that may film (access granted).
    bool isFilming() const;

  private:
    friend class CaptureScene;
    CaptureSession() = default;
    void see(const std::vector<MetadataMachineReadableCodeObject>& codes);

    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureMetadataOutput>> outputs_;
    bool running_ = false;
    unsigned generation_ = 0;
};

// What is in front of the camera. Showing codes makes every filming session
// report them, each output only the types it asked for, on a later turn.
class CaptureScene {
  public:
    static std::shared_ptr<CaptureScene> shared();

    // One report with these codes (the first is what a scanner takes).
    // Answers how many sessions were filming to see it.
    std::size_t show(const std::vector<MetadataMachineReadableCodeObject>& codes);
    std::size_t showCode(const std::string& type, const std::string& text) { return show({{type, text}}); }

    // For the sessions.
    void add(const std::shared_ptr<CaptureSession>& session);

  private:
    std::vector<std::weak_ptr<CaptureSession>> sessions_;
};

}  // namespace kv
