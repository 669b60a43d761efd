// How the process's allocator treats large buffers.
#pragma once

namespace kv {

// Buffers of a mebibyte and more (photos, their encodings, screen bitmaps)
// get pages of their own, handed back to the system as soon as they are
// freed. Left to itself, glibc raises that size each time such a buffer is
// freed, and later photos' buffers then stay in the worker threads' heaps
// once freed: several photos' worth at the top of an upload. Called at the
// start of the process, before its threads.
void returnLargeBuffersToSystem();

}  // namespace kv
