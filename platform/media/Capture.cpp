/*
 * Models a camera that is shown codes instead of filming them. CameraState holds the availability
 * and permission that devices, inputs and sessions consult; CaptureScene keeps weak references to
 * the sessions and hands shown codes to those that are filming. A session filters the codes by the
 * types of each output and passes the matches to the output's delegate through dispatch::main. An
 * output must be in a session with an input before it accepts any types, and codes arrive only
 * after startRunning.
 */
#include "media/Capture.h"

#include <algorithm>
#include <cctype>

#include "foundation/Dispatch.h"
#include "foundation/Singleton.h"

namespace kv {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative char values other than
// EOF.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// The order is part of the contract: metadataObjectTypeNamed pairs these entries with its short
// names by index.
const std::vector<std::string>& machineReadableCodeTypes() {
    static const std::vector<std::string> types = {
        kMetadataObjectTypeQRCode,      kMetadataObjectTypeAztecCode,       kMetadataObjectTypePDF417Code,
        kMetadataObjectTypeCode128Code, kMetadataObjectTypeCode93Code,      kMetadataObjectTypeCode39Code,
        kMetadataObjectTypeCode39Mod43Code, kMetadataObjectTypeEAN13Code,   kMetadataObjectTypeEAN8Code,
        kMetadataObjectTypeUPCECode,
    };
    return types;
}

std::string metadataObjectTypeNamed(std::string_view name) {
    // Needs one entry per type, in the order of machineReadableCodeTypes(); a type added there
    // alone would make the loop read past this array.
    static const char* const shortNames[] = {"qr",   "aztec", "pdf417", "code128", "code93",
                                             "code39", "code39mod43", "ean13", "ean8", "upce"};
    const std::string wanted = lowered(name);
    const auto& types = machineReadableCodeTypes();
    for (std::size_t i = 0; i < types.size(); ++i)
        if (wanted == shortNames[i] || wanted == lowered(types[i])) return types[i];
    // An unknown name gives an empty string, not an error.
    return {};
}

// CameraState

std::shared_ptr<CameraState> CameraState::shared() {
    return SharedInstance<CameraState>::get();
}

// Only an undetermined status prompts, and the answer is stored, so later calls report it without
// counting another prompt. The status has changed by the time this returns; the completion, which
// may be empty, goes through dispatch::main with the result fixed now.
void CameraState::requestAccess(std::function<void(bool granted)> completion) {
    if (status_ == CaptureAuthorizationStatus::NotDetermined) {
        ++prompts_;
        status_ = grants_ ? CaptureAuthorizationStatus::Authorized : CaptureAuthorizationStatus::Denied;
    }
    const bool granted = status_ == CaptureAuthorizationStatus::Authorized;
    if (completion) dispatch::main([completion = std::move(completion), granted] { completion(granted); });
}

Status CameraState::applySetting(std::string_view setting) {
    const std::string text = lowered(setting);
    struct Named {
        const char* name;
        bool available;
        CaptureAuthorizationStatus status;
    };
    // With "ask" the camera is present but undecided, so the next requestAccess counts as a
    // prompt. A text that matches no entry leaves the state untouched and gives an error.
    const Named named[] = {
        {"yes", true, CaptureAuthorizationStatus::Authorized},
        {"no", false, CaptureAuthorizationStatus::NotDetermined},
        {"denied", true, CaptureAuthorizationStatus::Denied},
        {"restricted", true, CaptureAuthorizationStatus::Restricted},
        {"ask", true, CaptureAuthorizationStatus::NotDetermined},
    };
    for (const Named& n : named) {
        if (text != n.name) continue;
        available_ = n.available;
        status_ = n.status;
        return {};
    }
    return Error(kCaptureErrorDomain, kCaptureErrorDeviceNotAvailable,
                 "a camera is yes, no, denied, restricted or ask, not '" + std::string(setting) + "'");
}

// CaptureDevice

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(const std::string& mediaType) {
    if (mediaType != kMediaTypeVideo || !CameraState::shared()->available()) return nullptr;
    return std::shared_ptr<CaptureDevice>(new CaptureDevice(mediaType));
}

// The media type is not looked at; one status covers all of them.
CaptureAuthorizationStatus CaptureDevice::authorizationStatusForMediaType(const std::string&) {
    return CameraState::shared()->authorizationStatus();
}

void CaptureDevice::requestAccessForMediaType(const std::string&, std::function<void(bool granted)> completion) {
    CameraState::shared()->requestAccess(std::move(completion));
}

// CaptureDeviceInput

Result<std::shared_ptr<CaptureDeviceInput>> CaptureDeviceInput::deviceInputWithDevice(
    const std::shared_ptr<CaptureDevice>& device) {
    auto camera = CameraState::shared();
    if (!device || !camera->available())
        return Error(kCaptureErrorDomain, kCaptureErrorDeviceNotAvailable, "无法使用相机");
    switch (camera->authorizationStatus()) {
        case CaptureAuthorizationStatus::Denied:
        case CaptureAuthorizationStatus::Restricted:
            return Error(kCaptureErrorDomain, kCaptureErrorNotAuthorized, "此应用程序没有权限使用相机");
        // Creating an input is itself a request for access. The input is returned whatever the
        // answer; after a refusal isFilming() stays false, so the session sees no codes.
        case CaptureAuthorizationStatus::NotDetermined:
            camera->requestAccess({});
            break;
        case CaptureAuthorizationStatus::Authorized:
            break;
    }
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(device));
}

// CaptureMetadataOutput

std::shared_ptr<CaptureMetadataOutput> CaptureMetadataOutput::make() {
    return std::make_shared<CaptureMetadataOutput>();
}

// Empty until the output belongs to a session that has an input, which is why
// setMetadataObjectTypes refuses every type before then.
std::vector<std::string> CaptureMetadataOutput::availableMetadataObjectTypes() const {
    if (!session_ || session_->inputs().empty()) return {};
    return machineReadableCodeTypes();
}

Status CaptureMetadataOutput::setMetadataObjectTypes(std::vector<std::string> types) {
    const std::vector<std::string> available = availableMetadataObjectTypes();
    for (const std::string& type : types)
        if (std::find(available.begin(), available.end(), type) == available.end())
            return Error(kCaptureErrorDomain, kCaptureErrorDeviceNotAvailable,
                         "the metadata type '" + type + "' is not available");
    // Reached only when every type has passed, so a failed call keeps the earlier selection. An
    // empty list passes at any time and stops deliveries of codes shown afterwards.
    types_ = std::move(types);
    return {};
}

// CaptureSession

std::shared_ptr<CaptureSession> CaptureSession::make() {
    std::shared_ptr<CaptureSession> session(new CaptureSession);
    CaptureScene::shared()->add(session);
    return session;
}

// Outputs are shared and can outlive the session, so their raw back pointers are cleared here. A
// cleared output can join another session.
CaptureSession::~CaptureSession() {
    for (const auto& output : outputs_) output->session_ = nullptr;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    // One camera per session.
    return input && inputs_.empty();
}

bool CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (!canAddInput(input)) return false;
    inputs_.push_back(input);
    return true;
}

// An output belongs to one session at a time, so adding the same one twice is refused as well.
bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureMetadataOutput>& output) const {
    return output && !output->session_;
}

bool CaptureSession::addOutput(const std::shared_ptr<CaptureMetadataOutput>& output) {
    if (!canAddOutput(output)) return false;
    output->session_ = this;
    outputs_.push_back(output);
    return true;
}

// Starting a running session changes nothing; a new generation here would discard deliveries still
// waiting.
void CaptureSession::startRunning() {
    if (running_) return;
    running_ = true;
    ++generation_;
}

// The new generation makes waiting deliveries stale, even after a quick restart: codes seen in
// generation 1 are dropped once stop and start have moved it to 3.
void CaptureSession::stopRunning() {
    running_ = false;
    ++generation_;
}

// Worked out afresh on each call, so losing the camera or the permission ends filming without a
// call to stopRunning.
bool CaptureSession::isFilming() const {
    return running_ && !inputs_.empty() && CameraState::shared()->available() &&
           CameraState::shared()->authorizationStatus() == CaptureAuthorizationStatus::Authorized;
}

void CaptureSession::see(const std::vector<MetadataMachineReadableCodeObject>& codes) {
    for (const auto& output : outputs_) {
        std::vector<MetadataMachineReadableCodeObject> wanted;
        for (const auto& code : codes)
            if (std::find(output->types_.begin(), output->types_.end(), code.type) != output->types_.end())
                wanted.push_back(code);
        if (wanted.empty()) continue;
        // Weak references keep a waiting delivery from prolonging the life of the session or
        // output. The codes are copied, as the caller's list may be gone by then.
        dispatch::main([weakSession = weak_from_this(), weakOutput = std::weak_ptr<CaptureMetadataOutput>(output),
                        generation = generation_, wanted] {
            auto session = weakSession.lock();
            auto output = weakOutput.lock();
            // Checked again at delivery, because the session may have stopped or lost the camera
            // since the codes were seen.
            if (!session || !output || session->generation_ != generation || !session->isFilming()) return;
            if (auto delegate = output->delegate()) delegate->captureOutputDidOutputMetadataObjects(*output, wanted);
        });
    }
}

// CaptureScene

std::shared_ptr<CaptureScene> CaptureScene::shared() {
    return SharedInstance<CaptureScene>::get();
}

void CaptureScene::add(const std::shared_ptr<CaptureSession>& session) {
    // Sessions do not unregister themselves; dead entries are swept out whenever a new one is
    // added.
    std::erase_if(sessions_, [](const std::weak_ptr<CaptureSession>& s) { return s.expired(); });
    sessions_.push_back(session);
}

std::size_t CaptureScene::show(const std::vector<MetadataMachineReadableCodeObject>& codes) {
    std::size_t seen = 0;
    // Strong references are gathered first, so sessions created or released during the loop can
    // neither invalidate it nor destroy one in use.
    std::vector<std::shared_ptr<CaptureSession>> sessions;
    for (const auto& weak : sessions_)
        if (auto session = weak.lock()) sessions.push_back(session);
    for (const auto& session : sessions) {
        if (!session->isFilming()) continue;
        // Counts sessions that are filming, even those whose outputs want none of the codes.
        ++seen;
        session->see(codes);
    }
    return seen;
}

}  // namespace kv
