// platform/soft3d/queue3d.cpp
#include "platform/soft3d/queue3d.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/soft3d/bands3d.h"
#include "platform/soft3d/states3d.h"
#include "platform/soft3d/textures3d.h"

namespace platform {

constexpr size_t queue_vertex_limit = 1u << 20;

// The queue is sorted into bands of rows as it fills: each band keeps the items that may touch
// it, in the order they were queued, and draws only those. An item is one point, line or
// triangle of a primitive command, or a clear. A triangle is set up again in every band it
// touches, so bands are as tall as the threads allow: the picture is the same whatever the band.
struct band_item {
    uint32_t command;
    int32_t primitive;          // which of the command's points, lines or triangles
    uint32_t corners;           // of a triangle, into the queue's corners, or no_corners
};
constexpr uint32_t no_corners = UINT32_MAX;

struct band_queue {
    std::vector<command> commands;
    std::vector<raster_state> states;
    std::vector<tl_vertex> vertices;
    // The rounded corners of the triangles whose rows were bounded exactly as they were queued,
    // so that the bands set them up without rounding them again.
    std::vector<raster_corners> corners;
    std::vector<std::vector<band_item>> items;
    size_t item_count;          // in all the bands
    int32_t rows;               // of the target the queue is sorted for
    // The bands the queue is sorted into: band b has the rows from band_top[b] to one before
    // band_top[b + 1]; row_band gives the band of each row of the target.
    std::vector<int32_t> band_top;
    std::vector<int32_t> row_band;
    // A draw sampled a texture while it was locked: its texels are what they are when the queue
    // is drawn, so the queue waits for the flush whatever its size.
    bool samples_locked;
    // Of each band, whether it was drawn right after the same band of the queue before (see
    // following); empty when none was.
    std::vector<uint8_t> drawn_ahead;
};
// On several threads the scene is drawn while it is made: once the queue being filled holds
// enough items, and the bands have drawn the one before, the pool's threads start on it and the
// caller fills the other. Items keep their order in every band, as each queue is drawn whole
// before the next starts.
static band_queue queues[2];
static band_queue* filling = &queues[0];
static band_queue* drawing;             // by the pool's threads, or null
// The rest of the scene, once it has ended while the pool's threads still draw the queue before:
// a thread that has drawn a band of that queue draws the band of this one at once, so that the
// threads still have work while the last bands of the queue before are under way.
static std::atomic<band_queue*> following;
static uint64_t state_serial;           // of the last state queued

static int32_t primitive_count(uint32_t type, int32_t count)
{
    switch (type) {
    case primitive_point_list: return count;
    case primitive_line_list: return count / 2;
    case primitive_line_strip: return std::max(count - 1, 0);
    case primitive_triangle_list: return count / 3;
    case primitive_triangle_strip:
    case primitive_triangle_fan: return std::max(count - 2, 0);
    default: return 0;
    }
}

// The vertices of point, line or triangle i of a primitive; returns how many it has.
static int primitive_vertices(uint32_t type, const tl_vertex* v, int32_t i, const tl_vertex* out[3])
{
    switch (type) {
    case primitive_point_list:
        out[0] = &v[i];
        return 1;
    case primitive_line_list:
        out[0] = &v[2 * i], out[1] = &v[2 * i + 1];
        return 2;
    case primitive_line_strip:
        out[0] = &v[i], out[1] = &v[i + 1];
        return 2;
    case primitive_triangle_list:
        out[0] = &v[3 * i], out[1] = &v[3 * i + 1], out[2] = &v[3 * i + 2];
        return 3;
    case primitive_triangle_strip:
        // Every second triangle is turned round so that all keep the winding of the first.
        out[0] = &v[i];
        out[1] = &v[(i & 1) ? i + 2 : i + 1];
        out[2] = &v[(i & 1) ? i + 1 : i + 2];
        return 3;
    default:
        out[0] = &v[0], out[1] = &v[i + 1], out[2] = &v[i + 2];
        return 3;
    }
}

static void run_item(const band_queue& q, const band_item& item, const raster_band& band)
{
    const command& c = q.commands[item.command];
    const raster_state& s = q.states[c.state];
    if (c.kind == command_kind::clear) {
        raster_clear(s, band, c.x1, c.y1, c.x2, c.y2, c.clear_colour, c.pixel, c.clear_depth, c.z);
        return;
    }
    const tl_vertex* v[3];
    int n = primitive_vertices(c.type, q.vertices.data() + c.first, item.primitive, v);
    if (n == 1)
        raster_point(s, band, *v[0]);
    else if (n == 2)
        raster_line(s, band, *v[0], *v[1], s.last_pixel);
    else
        raster_triangle(s, band, *v[0], *v[1], *v[2], item.corners != no_corners ? &q.corners[item.corners] : nullptr);
}

static double drawing_seconds;       // spent drawing queued work since the last reset
// When the pool's threads started on the queue being drawn, and when the last of its bands
// that has run ended, in nanoseconds of the steady clock.
static int64_t drawing_started;
static std::atomic<int64_t> drawing_ended;

static int64_t steady_nanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static void draw_queue_band(const band_queue& q, size_t i)
{
    raster_band band = {q.band_top[i], q.band_top[i + 1]};
    for (const band_item& item : q.items[i])
        run_item(q, item, band);
}

static void draw_band(int32_t b)
{
    const band_queue& q = *drawing;
    auto i = static_cast<size_t>(b);
    if (q.drawn_ahead.empty() || !q.drawn_ahead[i])
        draw_queue_band(q, i);
    if (band_queue* next = following.load(std::memory_order_acquire)) {
        draw_queue_band(*next, i);
        next->drawn_ahead[i] = 1;
    }
    int64_t now = steady_nanoseconds();
    int64_t ended = drawing_ended.load(std::memory_order_relaxed);
    while (now > ended && !drawing_ended.compare_exchange_weak(ended, now, std::memory_order_relaxed)) {
    }
}

// Bands hold at most about this many bytes of colour and depth, so that a band's rows stay in
// the cache through all the layers of a frame. One thread takes bands of one height. Several take
// them in order, first come first served, and the heights fall towards the end of the target
// (each an equal share of what is left between the threads), so that most of the frame goes in
// tall bands and the threads still end close together, whenever each one started.
constexpr int32_t band_cache_bytes = 256 * 1024;
constexpr int32_t least_band_rows = 8;

static void lay_out_bands(band_queue& q, int32_t rows, int32_t width, int32_t threads)
{
    std::vector<int32_t>& band_top = q.band_top;
    int32_t row_bytes = std::max(width, 1) * static_cast<int32_t>(sizeof(uint16_t) + sizeof(float));
    int32_t cache_rows = std::max(band_cache_bytes / row_bytes, least_band_rows);
    int32_t one_thread_bands = std::max((rows + cache_rows - 1) / cache_rows, 1);
    int32_t even = (rows + one_thread_bands - 1) / one_thread_bands;
    band_top.clear();
    q.row_band.resize(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t top = 0; top < rows;) {
        int32_t left = rows - top;
        int32_t h = threads <= 1 ? even : std::clamp((left + threads - 1) / threads, least_band_rows, cache_rows);
        h = std::min(h, left);
        for (int32_t r = top; r < top + h; ++r)
            q.row_band[static_cast<size_t>(r)] = static_cast<int32_t>(band_top.size());
        band_top.push_back(top);
        top += h;
    }
    band_top.push_back(std::max(rows, 0));
}

static int32_t band_count(const band_queue& q)
{
    return static_cast<int32_t>(q.band_top.size()) - 1;
}

// Puts the item into every band of the rows from first to last that are inside the target.
static void sort_into_bands(band_queue& q, const band_item& item, int64_t first, int64_t last)
{
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, q.rows - 1);
    if (first > last)
        return;
    int32_t end = q.row_band[static_cast<size_t>(last)];
    int32_t b = q.row_band[static_cast<size_t>(first)];
    q.item_count += static_cast<size_t>(end - b + 1);
    for (; b <= end; ++b)
        q.items[static_cast<size_t>(b)].push_back(item);
}

// The rows a point, line or triangle may touch: those within two of its vertices' extent, which
// holds every rounding of the rasteriser. One with a position not finite draws nothing.
static bool primitive_rows(const tl_vertex* const v[3], int n, int64_t& first, int64_t& last)
{
    double lo = 0, hi = 0;
    for (int k = 0; k < n; ++k) {
        double y = v[k]->sy;
        if (!std::isfinite(y))
            return false;
        lo = k == 0 || y < lo ? y : lo;
        hi = k == 0 || y > hi ? y : hi;
    }
    // Far outside the target the extent is held, which keeps it inside int64.
    lo = std::clamp(lo, -4.0, 32768.0), hi = std::clamp(hi, -4.0, 32768.0);
    first = static_cast<int64_t>(std::floor(lo)) - 2;
    last = static_cast<int64_t>(std::ceil(hi)) + 2;
    return true;
}

static void sort_command(band_queue& q, uint32_t index, const raster_state& s)
{
    const command& c = q.commands[index];
    if (c.kind == command_kind::clear) {
        sort_into_bands(q, {index, 0, no_corners}, std::max(c.y1, s.clip_y1), int64_t{std::min(c.y2, s.clip_y2)} - 1);
        return;
    }
    const tl_vertex* vertices = q.vertices.data() + c.first;
    int32_t count = primitive_count(c.type, c.count);
    for (int32_t i = 0; i < count; ++i) {
        const tl_vertex* v[3];
        int n = primitive_vertices(c.type, vertices, i, v);
        int64_t first, last;
        raster_corners corners;
        uint32_t kept = no_corners;
        if (n == 3 && raster_triangle_rows(s, *v[0], *v[1], *v[2], first, last, corners)) {
            if (first > last)
                continue;
            kept = static_cast<uint32_t>(q.corners.size());
            q.corners.push_back(corners);
        } else if (!primitive_rows(v, n, first, last)) {
            continue;
        }
        sort_into_bands(q, {index, i, kept}, std::max<int64_t>(first, s.clip_y1), std::min<int64_t>(last, s.clip_y2 - 1));
    }
}

static void start_drawing(band_queue& q)
{
    drawing = &q;
    drawing_started = steady_nanoseconds();
    drawing_ended.store(drawing_started, std::memory_order_relaxed);
    start_bands(band_count(q), draw_band);
}

static void empty_queue(band_queue& q)
{
    q.commands.clear();
    q.states.clear();
    q.vertices.clear();
    q.corners.clear();
    for (std::vector<band_item>& items : q.items)
        items.clear();
    q.item_count = 0;
    q.samples_locked = false;
    q.drawn_ahead.clear();
}

// Waits for the queue the pool's threads are drawing, taking a part in it.
static void finish_drawing()
{
    if (!drawing)
        return;
    finish_bands();
    drawing_seconds += static_cast<double>(drawing_ended.load(std::memory_order_relaxed) - drawing_started) * 1e-9;
    empty_queue(*drawing);
    drawing = nullptr;
}

void flush_device()
{
    // Bands of the rest go with the same band of the queue being drawn where both have the same
    // bands, as they do within a scene.
    if (drawing && !filling->commands.empty() && filling->band_top == drawing->band_top) {
        filling->drawn_ahead.assign(filling->items.size(), 0);
        following.store(filling, std::memory_order_release);
    }
    finish_drawing();
    following.store(nullptr, std::memory_order_relaxed);
    if (!filling->commands.empty()) {
        start_drawing(*filling);
        finish_drawing();
    }
}

// Items of a queue, for each of the pool's threads, that make it worth drawing while the scene
// goes on: fewer wake the threads for too little and end more runs with threads waiting for the
// last band, more leave the threads waiting at the start of the scene and more for its end.
constexpr size_t streamed_items = 256;

// Hands the queue being filled to the pool's threads when it is worth it and they are done with
// the one before.
static void stream_queue()
{
    auto workers = static_cast<size_t>(band_threads() - 1);
    if (!device.scene || workers == 0 || filling->item_count < streamed_items * workers || filling->samples_locked)
        return;
    if (drawing) {
        if (!started_bands_done())
            return;
        finish_drawing();
    }
    band_queue& full = *filling;
    filling = &full == &queues[0] ? &queues[1] : &queues[0];
    start_drawing(full);
}

static bool threads_chosen;

bool device_threads_chosen()
{
    return threads_chosen;
}

void set_device_threads(int32_t threads)
{
    if (device.scene)
        return;
    threads_chosen = true;
    flush_device();
    set_band_threads(threads);
}

int32_t device_threads()
{
    return band_threads();
}

// Whether the command draws with a texture that is locked now: the texels it samples are those
// of the time its queue is drawn.
static bool samples_locked(const command& c, const raster_state& s)
{
    if (c.kind != command_kind::primitive || !s.texture)
        return false;
    const texture_slot* t = find_texture(device.texture);
    return t && t->locked;
}

void submit(const command& c, const raster_state& s, const tl_vertex* vertices)
{
    if (filling->vertices.size() + static_cast<size_t>(c.count) > queue_vertex_limit)
        flush_device();
    band_queue& q = *filling;
    if (q.commands.empty()) {
        q.rows = device.colour.height;
        lay_out_bands(q, q.rows, device.colour.width, band_threads());
        // Never fewer lists, so that a change of band height keeps the lists' memory.
        auto bands = static_cast<size_t>(band_count(q));
        if (q.items.size() < bands)
            q.items.resize(bands);
    }
    command queued = c;
    q.states.push_back(s);
    q.states.back().serial = ++state_serial;
    queued.state = static_cast<uint32_t>(q.states.size() - 1);
    if (c.kind == command_kind::primitive) {
        queued.first = static_cast<int32_t>(q.vertices.size());
        q.vertices.insert(q.vertices.end(), vertices, vertices + c.count);
    }
    q.commands.push_back(queued);
    q.samples_locked |= samples_locked(c, s);
    sort_command(q, static_cast<uint32_t>(q.commands.size() - 1), s);
    stream_queue();
}

double device_drawing_seconds()
{
    return drawing_seconds;
}

void reset_device_drawing_seconds()
{
    drawing_seconds = 0;
}

} // namespace platform
