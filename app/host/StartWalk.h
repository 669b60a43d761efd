// What `kovanto --headless` does without a script: it walks the start of the
// app as a member would, whatever this launch shows (the launch image, an
// alert, the guide pages, the splash), and screenshots each screen on the
// way to the tabs and the side menu. Screenshots are numbered in the order
// the screens show: "01-launch", then "NN-alert", "NN-guide-page-K",
// "NN-splash", "NN-tabs" and "NN-side-menu" as they come.
#pragma once

#include "foundation/Error.h"
#include "host/ScriptRunner.h"

namespace kv::app {

// Runs the walk through `runner` (which keeps the screenshots). Only a
// screenshot that cannot be written is an error: a screen the walk does not
// get past is photographed and the walk ends there.
Status walkTheStart(ScriptRunner& runner);

}  // namespace kv::app
