#include "Personal/MyHomeViewController.h"

#include "Personal/NewHomeViewController.h"

namespace kv {

void MyHomeViewController::messageButtonDidPressed() { pushUserSettings(*this, userModel, _loginType); }

}  // namespace kv
