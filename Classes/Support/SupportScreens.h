// The support screens the push dispatch and the channel page open: the
// reports against the member, the member's own reports and appeals, and the
// "我们" plate.
#pragma once

#include <memory>

#include "Support/AppealViewController.h"
#include "Support/OurInfoPlateViewController.h"
#include "Support/ReportContents.h"

namespace kv {

}  // namespace kv
