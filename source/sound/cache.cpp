// source/sound/cache.cpp
#include "source/sound/cache.h"

#include <cstring>
#include <mutex>

#include "source/gameloop.h"
#include "source/sound/effects.h"
#include "source/sound/hisound.h"

namespace skarn {

// Keeps a fixed set of device buffers filled with effect samples, so that an effect played again
// can skip creation and copying. A request picks an entry, and unless that entry is an idle one
// already holding the effect, its old buffers are released and new ones made and filled from the
// effect table. Channels borrow the buffer pointers, so releasing an entry also clears them from
// the channel records. One lock guards the entries against the window thread; the helpers without
// a lock of their own rely on their callers holding it.
sound_cache_entry sound_cache[sound_cache_size];

// The window thread restores the cache when the program regains the display, while the
// logical threads go on playing from it.
static std::mutex cache_lock;

// Overwrites the entries without freeing what they point to, unlike reinitialise_sound_cache, so
// it is meant for a cache that holds no live buffers.
void clear_sound_cache()
{
    std::lock_guard<std::mutex> hold(cache_lock);
    for (sound_cache_entry& c : sound_cache)
        c = sound_cache_entry{0, -1, nullptr, nullptr};
}

// Status 2 counts as busy and every other status as idle.
static bool idle(const sound_cache_entry& c)
{
    return sample_status(c.buffer) != 2;
}

// Must be called with cache_lock held, as the returned pointer is used after the walk. It only
// chooses; releasing and refilling the entry is left to the caller.
static sound_cache_entry* choose_entry(int32_t e, bool* hit)
{
    *hit = false;
    sound_cache_entry* oldest = nullptr;
    for (sound_cache_entry& c : sound_cache) {
        // A busy entry with the same effect is passed over, because handing it out would disturb
        // the sound still playing. The same effect can therefore occupy several entries at once.
        if (c.buffer && c.effect == e && idle(c)) {
            *hit = true;
            return &c;
        }
        if (!c.buffer)
            return &c;
        // Made at this tick: it may be about to play.
        if (idle(c) && c.time < game_clock_time && (!oldest || c.time < oldest->time))
            oldest = &c;
    }
    // With the clock at 90 and idle entries made at 40, 25 and 90, the one from 25 is returned;
    // the one from 90 does not qualify. Null means that each entry was busy or made at this tick.
    return oldest;
}

// Channels holding this buffer lose their pointers before it is freed, so none is left with a
// dangling one. The null test keeps an empty entry from matching channels that have no buffer.
static void release_entry(sound_cache_entry& c)
{
    for (channel_record& ch : channel_info) {
        if (c.buffer && ch.buffer == c.buffer) {
            ch.buffer = nullptr;
            ch.buffer_3d = nullptr;
        }
    }
    // The 3D interface belongs to the buffer, so it goes first. An empty entry passes null to both
    // calls, which must go on accepting it.
    free_3d_sound_buffer(c.buffer_3d);
    free_sound_buffer(c.buffer);
    c = sound_cache_entry{0, -1, nullptr, nullptr};
}

// The caller gets borrowed pointers: the cache keeps ownership and may free them when the entry is
// reused. The length should agree with the effect's own, because the copy in download_sound_buffer
// goes by the table's length.
void get_hw_sound_buffer(int32_t e, int32_t length, int32_t rate, int32_t format,
                         sound_buffer** buffer, sound_3d_buffer** buffer_3d, int32_t positional)
{
    std::lock_guard<std::mutex> hold(cache_lock);
    *buffer = nullptr;
    *buffer_3d = nullptr;
    bool hit = false;
    sound_cache_entry* c = choose_entry(e, &hit);
    if (!c)
        return;
    if (!hit) {
        // Releasing first leaves the entry properly empty if the creation below fails, so a later
        // request can use it again.
        release_entry(*c);
        c->buffer = create_sound_buffer(length, rate, format, positional);
        if (!c->buffer)
            return;
        download_sound_buffer(e, c->buffer);
        if (positional)
            c->buffer_3d = create_3d_sound_buffer(c->buffer, 1);
        // Stamped at creation and not renewed on a hit, so the age compared in choose_entry is the
        // time since filling, not since the last playing.
        c->time = game_clock_time;
        c->effect = e;
    }
    *buffer = c->buffer;
    *buffer_3d = c->buffer_3d;
}

// Takes no lock itself; both callers in this unit hold cache_lock. It also returns 0 for an
// invalid effect number or an effect without a sample, and then leaves the buffer's contents as
// they were.
int download_sound_buffer(int32_t e, sound_buffer* buffer)
{
    if (!valid_effect(e) || !effect[e].sample)
        return 0;
    int32_t length = effect[e].length;
    uint8_t* region = lock_sound_buffer(buffer, 0, length);
    if (!region)
        return 0;
    std::memcpy(region, effect[e].sample, static_cast<size_t>(length));
    unlock_sound_buffer(buffer, region, length);
    return 1;
}

// Frees the buffers and leaves all entries empty, so the next requests create theirs afresh.
void reinitialise_sound_cache()
{
    std::lock_guard<std::mutex> hold(cache_lock);
    for (sound_cache_entry& c : sound_cache)
        release_entry(c);
}

void restore_sound_cache_buffers()
{
    // A unique_lock rather than a lock_guard, because it has to be released before the function
    // ends.
    std::unique_lock<std::mutex> hold(cache_lock);
    for (sound_cache_entry& c : sound_cache) {
        if (!c.buffer)
            continue;
        // A lost buffer has to be restored before it can be locked and written. Restoring brings
        // back the memory but not its contents, hence the download that follows.
        if (platform::sound_buffer_status(c.buffer) & platform::sound_status_lost)
            platform::restore_sound_buffer(c.buffer);
        download_sound_buffer(c.effect, c.buffer);
    }
    // The slots are cleared without the lock held. The mutex is not recursive, so code reached
    // from that call could not take it again on this thread without deadlock.
    hold.unlock();
    clear_object_sound_slots();
}

} // namespace skarn
