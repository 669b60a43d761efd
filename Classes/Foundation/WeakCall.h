// A callback that runs a member function of its owner while the owner lives.
// Screens hand these to their buttons, bar items and gestures, which must not
// keep the screen alive; the callback takes and ignores the sender.
#pragma once

#include <memory>

namespace kv {

template <class Owner, class Class>
auto weakCall(Owner& owner, void (Class::*method)()) {
    auto weak = owner.weak_from_this();
    return [weak, method](auto&&...) {
        if (auto self = std::dynamic_pointer_cast<Owner>(weak.lock())) ((*self).*method)();
    };
}

}  // namespace kv
