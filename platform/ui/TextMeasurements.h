// The texts the layout measured: remembered per thread, since a list measures
// the same rows again and again.
#pragma once

namespace kv {

// Forgets the calling thread's measured texts. A process that must end each
// piece of work holding no more than it began with (a fuzz target) calls it
// between pieces.
void forgetTextMeasurements();

}  // namespace kv
