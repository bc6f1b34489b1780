// platform/soft3d/bands3d.h
#pragma once
#include <cstdint>

// The band thread pool of the 3D device: runs a routine once for every band of rows of a frame,
// on the pool's threads and the caller's, which take bands in order, each the next one left, until
// none is left. Which thread runs a band changes nothing; the bands of one run may run at the same
// time. Threads out of work wait a moment for the next run before they sleep, so an idle pool
// takes no processor time.

namespace platform {

using band_routine = void (*)(int32_t band);

// Runs use the caller and threads - 1 of the pool's threads (1 to 64 in all). Threads are started
// when first wanted and kept parked when the count goes down, so a change costs no start-up.
void set_band_threads(int32_t threads);
int32_t band_threads();

// Returns once routine has run for every band from 0 to one before bands.
void run_bands(int32_t bands, band_routine routine);

// The same run in two halves, so that the caller can go on with work of its own while the pool's
// threads take the bands (up to 65,535): start_bands returns at once, started_bands_done says
// whether every band has run, and finish_bands takes the caller's part in what is left and
// returns once all have run. No other run starts between the two halves; on one thread the caller
// runs them all in finish_bands.
void start_bands(int32_t bands, band_routine routine);
bool started_bands_done();
void finish_bands();

// Each worker keeps to a processor of its own, so that a woken worker never lands on a processor
// another thread of the run is using: where the system cannot see which processors share a cache
// (as in many virtual machines) it wakes threads onto the waker's processor and spreads them
// again only milliseconds later, which halves a run's speed. The workers take the processors the
// program may run on, in order, starting after the one the caller was on when they started; those
// past one less than the count of processors keep to none. The processor for worker `index` (from
// 0) out of `allowed`, or -1 for none.
int32_t band_worker_processor(const int32_t* allowed, int32_t allowed_count, int32_t caller_processor,
                              int32_t index);

} // namespace platform
