// Which tap sent a request. A double tap's second touch must not act on what
// the first one's answer made of the screen; to know whether an answer landed
// between the two taps, the window names each tap while it dispatches its
// touches, the network layer notes the tap a request went out under, and its
// completion says that tap was answered (a success or a refusal alike).
//
//     tap_requests::Dispatching during(tap);   // window: the tap's touches go out
//     const auto sentBy = tap_requests::current();   // net: a request starts
//     ...
//     tap_requests::answered(sentBy);                 // net: its completion runs
//
// A request started outside any tap (a page loading on its own, a timer) is
// sent by tap 0 and answers nothing. Main thread, as the touches and the
// completions are; a request a worker thread starts belongs to no tap.
#pragma once

#include <cstdint>

namespace kv::tap_requests {

using TapId = std::uint64_t;

// A fresh tap's name, never 0.
TapId next();

// The tap whose touches are being dispatched now; 0 outside any.
TapId current();

// Names `tap` the sender of what starts while it lives; the previous one
// comes back after (dispatches can nest when a touch sends another).
class Dispatching {
  public:
    explicit Dispatching(TapId tap);
    ~Dispatching();
    Dispatching(const Dispatching&) = delete;
    Dispatching& operator=(const Dispatching&) = delete;

  private:
    TapId previous_;
};

// A request `tap` sent has been answered. Nothing for tap 0.
void answered(TapId tap);

// Whether any request `tap` sent has been answered.
bool wasAnswered(TapId tap);

}  // namespace kv::tap_requests
