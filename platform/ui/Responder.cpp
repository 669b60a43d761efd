/*
 * Converts touch positions into a view's coordinates and gives the responder chain its default
 * handlers. Each handler hands its event to the same method of nextResponder(), so an event climbs
 * until an override keeps it, and is dropped without notice where nextResponder() is null. An
 * override that still wants the objects above it to see the event must call the base method.
 */
#include "ui/Responder.h"

#include "ui/View.h"

namespace kv {

Point Touch::locationInView(const View* inView) const {
    if (!inView) return locationInWindow;
    // The locked pointer lives until the call returns, so the window outlasts the conversion; a
    // window already gone is passed as nullptr.
    return inView->convertPointFrom(locationInWindow, window.lock().get());
}

Point Touch::previousLocationInView(const View* inView) const {
    if (!inView) return previousLocationInWindow;
    return inView->convertPointFrom(previousLocationInWindow, window.lock().get());
}

Responder::~Responder() = default;

void Responder::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
    if (Responder* next = nextResponder()) next->touchesCancelled(touches, event);
}

void Responder::motionBegan(EventSubtype motion, const Event& event) {
    if (Responder* next = nextResponder()) next->motionBegan(motion, event);
}

void Responder::motionEnded(EventSubtype motion, const Event& event) {
    if (Responder* next = nextResponder()) next->motionEnded(motion, event);
}

void Responder::motionCancelled(EventSubtype motion, const Event& event) {
    if (Responder* next = nextResponder()) next->motionCancelled(motion, event);
}

}  // namespace kv
