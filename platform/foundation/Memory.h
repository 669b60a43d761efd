// How the process's allocator is set up.
#pragma once

namespace kv {

// The allocator's settings of the app's process, made once at its start,
// before its threads. The benchmark programs start the same way, so that they
// measure what the app does.
// - Buffers of a mebibyte and more (photos, their encodings, screen bitmaps)
//   get pages of their own, handed back to the system as soon as they are
//   freed. Left to itself, glibc raises that size each time such a buffer is
//   freed, and later photos' buffers then stay in the worker threads' heaps
//   once freed: several photos' worth at the top of an upload. (At 4 MiB,
//   screen bitmaps would come from the heap and their blurs run several times
//   faster, but every tour's peak grew by 3 to 5 MiB.)
// - A heap keeps up to 4 MiB free at its top instead of handing it back at
//   128 KiB. A page of 200 shares cached and read back frees more than a
//   mebibyte of small pieces at once; handed back each time, the next page
//   took a page fault for every 4 KiB of it again, three times the page's
//   time. Every tour's peak stayed within 2.5 MiB of what it was.
void setUpProcessAllocator();

}  // namespace kv
