// platform/device3d.cpp
#include "platform/device3d.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/bands3d.h"
#include "platform/raster3d.h"

namespace platform {

bool operator==(const device_guid& a, const device_guid& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

const device_guid hal_device_guid = {0x534B0001, 0x3D00, 0x0001, {0x80, 0x48, 0x41, 0x4C, 0, 0, 0, 1}};
const device_guid rgb_device_guid = {0x534B0002, 0x3D00, 0x0001, {0x80, 0x52, 0x47, 0x42, 0, 0, 0, 2}};
const device_guid mmx_device_guid = {0x534B0003, 0x3D00, 0x0001, {0x80, 0x4D, 0x4D, 0x58, 0, 0, 0, 3}};
const device_guid ramp_device_guid = {0x534B0004, 0x3D00, 0x0001, {0x80, 0x52, 0x4D, 0x50, 0, 0, 0, 4}};

// ---- What the device offers -------------------------------------------------------------------

constexpr uint32_t all_compares = 0xFF;     // never .. always
constexpr uint32_t offered_blends = 1u << (blend_zero - 1) | 1u << (blend_one - 1) |
                                    1u << (blend_source_alpha - 1) |
                                    1u << (blend_inverse_source_alpha - 1);
constexpr int32_t max_texture_size = 4096;

static primitive_caps offered_caps()
{
    primitive_caps c{};
    c.misc_caps = misc_caps_cull_none | misc_caps_cull_cw | misc_caps_cull_ccw;
    c.raster_caps = raster_caps_fog_vertex | raster_caps_fog_table | raster_caps_subpixel |
                    raster_caps_z_test | raster_caps_z_bias;
    c.z_compare_caps = all_compares;
    c.source_blend_caps = offered_blends;
    c.dest_blend_caps = offered_blends;
    c.alpha_compare_caps = all_compares;
    c.shade_caps = shade_caps_colour_flat_rgb | shade_caps_colour_gouraud_rgb |
                   shade_caps_specular_gouraud_rgb | shade_caps_alpha_flat_blend |
                   shade_caps_alpha_gouraud_blend | shade_caps_fog_gouraud;
    c.texture_caps = texture_caps_perspective | texture_caps_alpha | texture_caps_non_power_of_two;
    c.texture_filter_caps = texture_filter_caps_nearest | texture_filter_caps_linear;
    c.texture_blend_caps = texture_blend_caps_decal | texture_blend_caps_modulate |
                           texture_blend_caps_modulate_alpha;
    c.texture_address_caps = texture_address_caps_wrap | texture_address_caps_clamp;
    return c;
}

static enumerated_device machine_device()
{
    enumerated_device d{};
    d.guid = hal_device_guid;
    d.description = "Software rasteriser";
    d.name = "Skarn 3D device";
    device_description& h = d.hardware;
    h.flags = description_colour_model | description_device_caps | description_line_caps |
              description_triangle_caps | description_render_bit_depth |
              description_z_buffer_bit_depth | description_max_texture_size;
    h.colour_model = colour_model_rgb;
    h.device_caps = device_caps_draw_primitives;
    h.line_caps = offered_caps();
    h.triangle_caps = offered_caps();
    h.render_bit_depth = bit_depth_16;
    h.z_buffer_bit_depth = bit_depth_16;
    h.max_texture_width = max_texture_size;
    h.max_texture_height = max_texture_size;
    h.max_simultaneous_textures = 1;
    h.max_texture_blend_stages = 2;
    return d;
}

static std::vector<enumerated_device> substitute_devices;
static bool devices_substituted;

pixel_format texture_pixel_format(texture_format format)
{
    switch (format) {
    case texture_format::r5g6b5: return {pixel_format_rgb, 16, 0xF800, 0x07E0, 0x001F, 0};
    case texture_format::a1r5g5b5:
        return {pixel_format_rgb | pixel_format_alpha_pixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
    case texture_format::a4r4g4b4:
        return {pixel_format_rgb | pixel_format_alpha_pixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
    default:
        return {pixel_format_rgb | pixel_format_alpha_pixels, 32, 0x00FF0000, 0x0000FF00,
                0x000000FF, 0xFF000000};
    }
}

static bool match_format(const pixel_format& f, texture_format* out)
{
    for (texture_format t : {texture_format::r5g6b5, texture_format::a1r5g5b5,
                             texture_format::a4r4g4b4, texture_format::a8r8g8b8}) {
        pixel_format o = texture_pixel_format(t);
        bool alpha = (f.flags & pixel_format_alpha_pixels) != 0;
        if ((f.flags & pixel_format_rgb) && f.bit_count == o.bit_count && f.red_mask == o.red_mask &&
            f.green_mask == o.green_mask && f.blue_mask == o.blue_mask &&
            (alpha ? f.alpha_mask : 0) == o.alpha_mask) {
            *out = t;
            return true;
        }
    }
    return false;
}

// ---- The call log and injected failures -----------------------------------------------------------

constexpr int32_t log_capacity = 65536;
static std::vector<device_log_entry> call_log;

struct pending_failure {
    device_call call;
    uint32_t state;
    int32_t result;
};
static std::vector<pending_failure> pending_failures;

static int32_t log_call(const device_log_entry& e)
{
    if (call_log.size() < static_cast<size_t>(log_capacity))
        call_log.push_back(e);
    return e.result;
}

// A call's log entry, its fields still 0.
static device_log_entry log_entry(device_call call)
{
    device_log_entry e{};
    e.call = call;
    return e;
}

// Ends a call with this result.
static int32_t log_result(device_log_entry& e, int32_t result)
{
    e.result = result;
    return log_call(e);
}

// The opening of every entry point, once the entry names the call and holds its fields: true
// when a failure was asked for this call (of this state, for the state calls), which then
// takes the call; the entry gets its result.
static bool injected(device_log_entry& e, uint32_t state = any_state)
{
    for (size_t i = 0; i < pending_failures.size(); ++i) {
        const pending_failure& f = pending_failures[i];
        if (f.call != e.call || (f.state != any_state && f.state != state))
            continue;
        e.result = f.result;
        pending_failures.erase(pending_failures.begin() + static_cast<ptrdiff_t>(i));
        return true;
    }
    return false;
}

int32_t device_log_count()
{
    return static_cast<int32_t>(call_log.size());
}

const device_log_entry* device_log()
{
    return call_log.data();
}

void clear_device_log()
{
    call_log.clear();
}

void fail_next_device_call(device_call call, int32_t result, uint32_t state)
{
    pending_failures.push_back({call, state, result < 0 ? result : device_error_generic});
}

void set_enumerated_devices(const enumerated_device* devices, int32_t count)
{
    substitute_devices.clear();
    devices_substituted = devices != nullptr;
    if (devices)
        substitute_devices.assign(devices, devices + std::max<int32_t>(count, 0));
}

// ---- Textures -----------------------------------------------------------------------------------

constexpr int32_t texture_slots = 4095;     // the index fits the low 12 bits of a handle

struct texture_slot {
    bool used, locked, dirty;
    uint32_t generation;
    texture_format format;
    int32_t width, height, pitch;
    std::vector<uint32_t> memory;           // texels in the declared format
    std::vector<uint32_t> widened;          // 0xAARRGGBB for sampling (16-bit formats)
    raster_texture raster;
};
static texture_slot textures[texture_slots];
static int32_t next_texture_slot;

static texture_slot* find_texture(texture_id id)
{
    uint32_t index = (id & 0xFFF) - 1;
    if (id == 0 || index >= static_cast<uint32_t>(texture_slots))
        return nullptr;
    texture_slot& t = textures[index];
    return t.used && t.generation == id >> 12 ? &t : nullptr;
}

static uint32_t widen5(uint32_t v)
{
    return v << 3 | v >> 2;
}

static uint32_t widen_texel(texture_format format, uint32_t p)
{
    uint32_t a, r, g, b;
    switch (format) {
    case texture_format::a8r8g8b8:
        return p;
    case texture_format::r5g6b5:
        a = 255, r = widen5(p >> 11), g = (p >> 5) & 63, b = widen5(p & 31);
        g = g << 2 | g >> 4;
        break;
    case texture_format::a1r5g5b5:
        a = p & 0x8000 ? 255 : 0, r = widen5((p >> 10) & 31), g = widen5((p >> 5) & 31);
        b = widen5(p & 31);
        break;
    default:
        a = (p >> 12) * 17, r = ((p >> 8) & 15) * 17, g = ((p >> 4) & 15) * 17, b = (p & 15) * 17;
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// The texels as the spans sample them: 0xAARRGGBB in rows of width + 1, each row's first texel
// copied after its last and the first row after the last (see raster_texture).
static void widen_texels(texture_slot& t)
{
    t.dirty = false;
    int32_t pitch = t.width + 1;
    t.widened.resize(raster_texel_count(t.width, t.height));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(t.memory.data());
    for (int32_t y = 0; y < t.height; ++y) {
        const uint8_t* row = base + static_cast<size_t>(y) * t.pitch;
        uint32_t* out = t.widened.data() + static_cast<size_t>(y) * pitch;
        for (int32_t x = 0; x < t.width; ++x) {
            uint32_t p;
            if (t.format == texture_format::a8r8g8b8) {
                uint32_t v;
                std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
                p = v;
            } else {
                uint16_t v;
                std::memcpy(&v, row + static_cast<size_t>(x) * 2, 2);
                p = v;
            }
            out[x] = widen_texel(t.format, p);
        }
    }
    repeat_texture_edges(t.widened.data(), t.width, t.height);
    t.raster = {t.widened.data(), t.width, t.height, pitch};
}

// ---- The device -----------------------------------------------------------------------------------

constexpr uint32_t state_count = 64;
constexpr uint32_t unset_state = 0xFFFFFFFFu;

struct device_record {
    bool exists;
    bool scene;
    colour_target colour;
    depth_target depth;
    bool has_depth;
    viewport_rect viewport;
    uint32_t states[state_count];
    uint32_t colour_op[2];
    uint32_t mag_filter, min_filter, mip_filter;
    texture_id texture;
};
static device_record device;

static bool known_state(uint32_t state)
{
    switch (state) {
    case render_state_texture_address: case render_state_texture_perspective:
    case render_state_z_enable: case render_state_fill_mode: case render_state_shade_mode:
    case render_state_z_write_enable: case render_state_alpha_test_enable:
    case render_state_last_pixel: case render_state_source_blend: case render_state_dest_blend:
    case render_state_texture_map_blend: case render_state_cull_mode: case render_state_z_func:
    case render_state_alpha_ref: case render_state_alpha_func: case render_state_dither_enable:
    case render_state_alpha_blend_enable: case render_state_fog_enable:
    case render_state_specular_enable: case render_state_subpixel: case render_state_fog_colour:
    case render_state_colour_key_enable: case render_state_z_bias:
        return true;
    default:
        return false;
    }
}

static bool valid_value(uint32_t state, uint32_t value)
{
    switch (state) {
    case render_state_texture_address: return value == texture_address_wrap || value == texture_address_clamp;
    case render_state_fill_mode: return value >= fill_point && value <= fill_solid;
    case render_state_shade_mode: return value == shade_flat || value == shade_gouraud;
    case render_state_source_blend:
    case render_state_dest_blend: return value >= 1 && value <= 32 && (offered_blends >> (value - 1) & 1);
    case render_state_texture_map_blend:
        return value == texture_blend_decal || value == texture_blend_modulate ||
               value == texture_blend_modulate_alpha;
    case render_state_cull_mode: return value >= cull_none && value <= cull_counter_clockwise;
    case render_state_z_func:
    case render_state_alpha_func: return value >= compare_never && value <= compare_always;
    case render_state_alpha_ref: return value <= 255;
    case render_state_colour_key_enable: return value == 0;     // no colour keys here
    case render_state_z_bias: return value <= 16;
    case render_state_fog_colour: return true;
    default: return value <= 1;                                 // the switches
    }
}

static void default_states()
{
    for (uint32_t& s : device.states)
        s = unset_state;
    uint32_t* s = device.states;
    s[render_state_texture_address] = texture_address_wrap;
    s[render_state_texture_perspective] = 1;
    s[render_state_z_enable] = device.has_depth ? 1 : 0;
    s[render_state_fill_mode] = fill_solid;
    s[render_state_shade_mode] = shade_gouraud;
    s[render_state_z_write_enable] = 1;
    s[render_state_alpha_test_enable] = 0;
    s[render_state_last_pixel] = 1;
    s[render_state_source_blend] = blend_one;
    s[render_state_dest_blend] = blend_zero;
    s[render_state_texture_map_blend] = texture_blend_modulate;
    s[render_state_cull_mode] = cull_counter_clockwise;
    s[render_state_z_func] = compare_less_equal;
    s[render_state_alpha_ref] = 0;
    s[render_state_alpha_func] = compare_always;
    s[render_state_dither_enable] = 0;
    s[render_state_alpha_blend_enable] = 0;
    s[render_state_fog_enable] = 0;
    s[render_state_specular_enable] = 0;
    s[render_state_subpixel] = 1;
    s[render_state_fog_colour] = 0;
    s[render_state_colour_key_enable] = 0;
    s[render_state_z_bias] = 0;
    device.colour_op[0] = colour_op_modulate;
    device.colour_op[1] = colour_op_disable;
    device.mag_filter = device.min_filter = filter_nearest;
    device.mip_filter = mip_filter_none;
    device.texture = 0;
}

static bool valid_colour_target(const colour_target& c)
{
    return c.memory && c.width > 0 && c.height > 0 && c.width <= 16384 && c.height <= 16384 &&
           c.pitch >= c.width * 2;
}

static bool valid_depth_target(const depth_target& d, const colour_target& c)
{
    return d.memory && d.width >= c.width && d.height >= c.height &&
           d.pitch >= d.width * static_cast<int32_t>(sizeof(float));
}

// ---- Banded drawing ---------------------------------------------------------------------------------

// Drawing is deferred: draws and clears queue up with a copy of their state and vertices, and
// the queue is later run in order for each band of rows.
enum class command_kind : uint8_t { primitive, clear };
struct command {
    command_kind kind;
    uint32_t state;             // index into the queue's states
    uint32_t type;
    int32_t first, count;       // vertices
    int32_t x1, y1, x2, y2;     // clear
    bool clear_colour, clear_depth;
    uint16_t pixel;
    float z;
};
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

// ---- Raster state -------------------------------------------------------------------------------------

static raster_state current_raster(bool do_not_clip)
{
    const uint32_t* st = device.states;
    raster_state s{};
    s.colour = device.colour.memory;
    s.colour_pitch = device.colour.pitch;
    s.depth = device.has_depth ? device.depth.memory : nullptr;
    s.depth_pitch = device.has_depth ? device.depth.pitch : 0;
    if (do_not_clip) {
        s.clip_x1 = 0, s.clip_y1 = 0, s.clip_x2 = device.colour.width, s.clip_y2 = device.colour.height;
    } else {
        s.clip_x1 = device.viewport.x, s.clip_y1 = device.viewport.y;
        s.clip_x2 = device.viewport.x + device.viewport.width;
        s.clip_y2 = device.viewport.y + device.viewport.height;
    }
    s.clamp_z = !do_not_clip;
    s.z_test = device.has_depth && st[render_state_z_enable] != 0;
    s.z_write = s.z_test && st[render_state_z_write_enable] != 0;
    s.z_func = static_cast<uint8_t>(st[render_state_z_func]);
    s.z_bias = static_cast<float>(st[render_state_z_bias]) / 65536.0f;
    s.alpha_test = st[render_state_alpha_test_enable] != 0;
    s.alpha_func = static_cast<uint8_t>(st[render_state_alpha_func]);
    s.alpha_ref = static_cast<uint8_t>(st[render_state_alpha_ref]);
    s.blend = st[render_state_alpha_blend_enable] != 0;
    s.source_blend = static_cast<uint8_t>(st[render_state_source_blend]);
    s.dest_blend = static_cast<uint8_t>(st[render_state_dest_blend]);
    s.fog = st[render_state_fog_enable] != 0;
    s.fog_colour = st[render_state_fog_colour] & 0xFFFFFF;
    s.specular = st[render_state_specular_enable] != 0;
    s.gouraud = st[render_state_shade_mode] == shade_gouraud;
    s.perspective = st[render_state_texture_perspective] != 0;
    s.wrap = st[render_state_texture_address] == texture_address_wrap;
    s.mag_linear = device.mag_filter == filter_linear;
    s.min_linear = device.min_filter == filter_linear;
    s.texture_blend = static_cast<uint8_t>(st[render_state_texture_map_blend]);
    s.cull = static_cast<uint8_t>(st[render_state_cull_mode]);
    s.fill = static_cast<uint8_t>(st[render_state_fill_mode]);
    s.last_pixel = st[render_state_last_pixel] != 0;
    s.texture = nullptr;
    if (device.colour_op[0] != colour_op_disable) {
        if (texture_slot* t = find_texture(device.texture)) {
            if (t->dirty)
                widen_texels(*t);
            s.texture = &t->raster;
        }
    }
    return s;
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

// Queues the command for the bands, so that even one thread draws a band of rows at a time,
// which keeps the rows in the cache through all the layers of a frame.
static void submit(const command& c, const raster_state& s, const tl_vertex* vertices)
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

// ---- Interface ---------------------------------------------------------------------------------

int32_t enumerate_devices(device_callback callback, void* context)
{
    device_log_entry e = log_entry(device_call::enumerate_devices);
    if (injected(e))
        return log_call(e);
    if (!callback)
        return log_result(e, device_error_invalid_params);
    std::vector<enumerated_device> list = devices_substituted ? substitute_devices
                                                              : std::vector<enumerated_device>{machine_device()};
    for (const enumerated_device& d : list) {
        if (!callback(&d.guid, d.description ? d.description : "", d.name ? d.name : "",
                      &d.hardware, &d.software, context))
            break;
    }
    return log_call(e);
}

int32_t enumerate_texture_formats(pixel_format_callback callback, void* context)
{
    device_log_entry e = log_entry(device_call::enumerate_texture_formats);
    if (injected(e))
        return log_call(e);
    if (!device.exists)
        return log_result(e, device_error_invalid_call);
    if (!callback)
        return log_result(e, device_error_invalid_params);
    for (texture_format t : {texture_format::r5g6b5, texture_format::a1r5g5b5,
                             texture_format::a4r4g4b4, texture_format::a8r8g8b8}) {
        pixel_format f = texture_pixel_format(t);
        if (!callback(&f, context))
            break;
    }
    return log_call(e);
}

static bool device_listed(const device_guid& guid)
{
    if (!devices_substituted)
        return guid == hal_device_guid;
    for (const enumerated_device& d : substitute_devices)
        if (d.guid == guid)
            return true;
    return false;
}

int32_t enumerate_z_buffer_formats(const device_guid& guid, pixel_format_callback callback, void* context)
{
    device_log_entry e = log_entry(device_call::enumerate_z_buffer_formats);
    if (injected(e))
        return log_call(e);
    if (!callback || !device_listed(guid))
        return log_result(e, device_error_invalid_params);
    pixel_format f = {pixel_format_z_buffer, 16, 0xFFFF, 0, 0, 0};
    callback(&f, context);
    return log_call(e);
}

int32_t create_device(const device_guid& guid, const colour_target& colour, const depth_target* depth)
{
    device_log_entry e = log_entry(device_call::create_device);
    if (injected(e))
        return log_call(e);
    if (!device_listed(guid) || !valid_colour_target(colour) ||
        (depth && !valid_depth_target(*depth, colour)))
        return log_result(e, device_error_invalid_params);
    flush_device();
    if (!threads_chosen) {
        set_device_threads(std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, 8));
    }
    device = device_record{};
    device.exists = true;
    device.colour = colour;
    device.has_depth = depth != nullptr;
    if (depth)
        device.depth = *depth;
    device.viewport = {0, 0, colour.width, colour.height};
    default_states();
    return log_call(e);
}

void release_device()
{
    flush_device();
    device.exists = false;
    device.scene = false;
    device_log_entry e = log_entry(device_call::release_device);
    log_call(e);
}

bool device_exists()
{
    return device.exists;
}

int32_t set_render_target(const colour_target& colour, const depth_target* depth)
{
    device_log_entry e = log_entry(device_call::set_render_target);
    if (injected(e))
        return log_call(e);
    if (!device.exists || device.scene)
        return log_result(e, device_error_invalid_call);
    if (!valid_colour_target(colour) || (depth && !valid_depth_target(*depth, colour)))
        return log_result(e, device_error_invalid_params);
    flush_device();
    device.colour = colour;
    device.has_depth = depth != nullptr;
    device.depth = depth ? *depth : depth_target{};
    const viewport_rect& v = device.viewport;
    if (v.x + v.width > colour.width || v.y + v.height > colour.height)
        device.viewport = {0, 0, colour.width, colour.height};
    return log_call(e);
}

int32_t set_viewport(const viewport_rect& viewport)
{
    device_log_entry e = log_entry(device_call::set_viewport);
    if (injected(e))
        return log_call(e);
    if (!device.exists)
        return log_result(e, device_error_invalid_call);
    const viewport_rect& v = viewport;
    if (v.x < 0 || v.y < 0 || v.width <= 0 || v.height <= 0 || v.width > device.colour.width - v.x ||
        v.height > device.colour.height - v.y)
        return log_result(e, device_error_invalid_params);
    device.viewport = v;
    return log_call(e);
}

static uint16_t pixel_of(uint32_t argb)
{
    return static_cast<uint16_t>(((argb >> 19) & 31) << 11 | ((argb >> 10) & 63) << 5 | ((argb >> 3) & 31));
}

int32_t clear(int32_t count, const clear_rect* rects, uint32_t flags, uint32_t colour, float z)
{
    device_log_entry e = log_entry(device_call::clear);
    e.state = flags;
    e.value = colour;
    e.vertex_count = count;
    if (injected(e))
        return log_call(e);
    if (!device.exists)
        return log_result(e, device_error_invalid_call);
    if (count < 0 || (count > 0 && !rects) || (flags & ~(clear_target | clear_z_buffer)))
        return log_result(e, device_error_invalid_params);
    raster_state s = current_raster(false);
    const viewport_rect& v = device.viewport;
    clear_rect whole = {v.x, v.y, v.x + v.width, v.y + v.height};
    command c{};
    c.kind = command_kind::clear;
    c.clear_colour = (flags & clear_target) != 0;
    c.clear_depth = (flags & clear_z_buffer) != 0;
    c.pixel = pixel_of(colour);
    c.z = z;
    for (int32_t i = 0; i < (count ? count : 1); ++i) {
        const clear_rect& r = count ? rects[i] : whole;
        c.x1 = r.x1, c.y1 = r.y1, c.x2 = r.x2, c.y2 = r.y2;
        submit(c, s, nullptr);
    }
    if (!device.scene) flush_device();     // outside a scene the caller sees it done at once
    return log_call(e);
}

int32_t begin_scene()
{
    device_log_entry e = log_entry(device_call::begin_scene);
    if (injected(e))
        return log_call(e);
    if (!device.exists || device.scene)
        return log_result(e, device_error_invalid_call);
    device.scene = true;
    return log_call(e);
}

int32_t end_scene()
{
    device_log_entry e = log_entry(device_call::end_scene);
    if (injected(e))
        return log_call(e);
    if (!device.exists || !device.scene)
        return log_result(e, device_error_invalid_call);
    flush_device();
    device.scene = false;
    return log_call(e);
}

bool in_scene()
{
    return device.scene;
}

int32_t set_render_state(uint32_t state, uint32_t value)
{
    device_log_entry e = log_entry(device_call::set_render_state);
    e.state = state;
    e.value = value;
    if (injected(e, state))
        return log_call(e);
    if (!device.exists)
        e.result = device_error_invalid_call;
    else if (!known_state(state) || !valid_value(state, value))
        e.result = device_error_unsupported;
    else
        device.states[state] = value;
    return log_call(e);
}

int32_t get_render_state(uint32_t state, uint32_t* value)
{
    if (!device.exists || !value)
        return device_error_invalid_call;
    if (!known_state(state))
        return device_error_unsupported;
    *value = device.states[state];
    return device_ok;
}

int32_t set_texture_stage_state(uint32_t stage, uint32_t state, uint32_t value)
{
    device_log_entry e = log_entry(device_call::set_texture_stage_state);
    e.state = state;
    e.value = value;
    e.stage = stage;
    if (injected(e, state))
        return log_call(e);
    if (!device.exists)
        return log_result(e, device_error_invalid_call);
    if (stage > 1)
        return log_result(e, device_error_invalid_params);
    bool filter = value == filter_nearest || value == filter_linear;
    uint32_t* setting = nullptr;
    if (stage == 1) {
        // Stage 1 is offered only disabled: accepted, and nothing to keep.
        if (state == stage_state_colour_op && value == colour_op_disable)
            return log_call(e);
    } else if (state == stage_state_colour_op && (value == colour_op_disable || value == colour_op_modulate)) {
        setting = &device.colour_op[0];
    } else if (state == stage_state_mag_filter && filter) {
        setting = &device.mag_filter;
    } else if (state == stage_state_min_filter && filter) {
        setting = &device.min_filter;
    } else if (state == stage_state_mip_filter && value == mip_filter_none) {
        setting = &device.mip_filter;
    }
    if (!setting)
        return log_result(e, device_error_unsupported);
    *setting = value;
    return log_call(e);
}

int32_t create_texture(int32_t width, int32_t height, const pixel_format& format, texture_id* texture)
{
    device_log_entry e = log_entry(device_call::create_texture);
    if (injected(e))
        return log_call(e);
    texture_format f;
    if (!texture || width < 1 || height < 1 || width > max_texture_size || height > max_texture_size)
        return log_result(e, device_error_invalid_params);
    if (!match_format(format, &f))
        return log_result(e, device_error_unsupported);
    int32_t index = -1;
    for (int32_t i = 0; i < texture_slots && index < 0; ++i) {
        int32_t k = (next_texture_slot + i) % texture_slots;
        if (!textures[k].used)
            index = k;
    }
    if (index < 0)
        return log_result(e, device_error_out_of_memory);
    next_texture_slot = (index + 1) % texture_slots;
    texture_slot& t = textures[index];
    t.used = true;
    t.locked = false;
    t.dirty = true;
    t.format = f;
    t.width = width;
    t.height = height;
    t.pitch = width * (f == texture_format::a8r8g8b8 ? 4 : 2);
    t.memory.assign((static_cast<size_t>(t.pitch) * height + 3) / 4, 0);
    t.generation = (t.generation + 1) & 0xFFFFF;
    if (t.generation == 0)
        t.generation = 1;
    *texture = t.generation << 12 | static_cast<uint32_t>(index + 1);
    e.texture = *texture;
    return log_call(e);
}

// Starts the log entry of a call on one texture: null when an injected failure took the call
// or the handle is not a live texture, with the result set.
static texture_slot* begin_texture_call(device_log_entry& e, device_call call, texture_id texture)
{
    e = log_entry(call);
    e.texture = texture;
    if (injected(e))
        return nullptr;
    texture_slot* t = find_texture(texture);
    if (!t)
        e.result = device_error_invalid_params;
    return t;
}

int32_t release_texture(texture_id texture)
{
    device_log_entry e;
    texture_slot* t = begin_texture_call(e, device_call::release_texture, texture);
    if (!t)
        return log_call(e);
    flush_device();
    if (device.texture == texture)
        device.texture = 0;
    t->used = false;
    t->memory = {};
    t->widened = {};
    return log_call(e);
}

int32_t lock_texture(texture_id texture, texture_lock* lock)
{
    device_log_entry e;
    texture_slot* t = begin_texture_call(e, device_call::lock_texture, texture);
    if (!t)
        return log_call(e);
    if (!lock)
        return log_result(e, device_error_invalid_params);
    if (t->locked)
        return log_result(e, device_error_invalid_call);
    flush_device();             // queued draws still sample the texels as they were
    t->locked = true;
    *lock = {t->memory.data(), t->pitch, t->width, t->height, t->format};
    return log_call(e);
}

int32_t unlock_texture(texture_id texture)
{
    device_log_entry e;
    texture_slot* t = begin_texture_call(e, device_call::unlock_texture, texture);
    if (!t)
        return log_call(e);
    if (!t->locked)
        return log_result(e, device_error_invalid_call);
    t->locked = false;
    t->dirty = true;
    return log_call(e);
}

int32_t set_texture(uint32_t stage, texture_id texture)
{
    device_log_entry e = log_entry(device_call::set_texture);
    e.stage = stage;
    e.texture = texture;
    if (injected(e))
        return log_call(e);
    if (!device.exists)
        e.result = device_error_invalid_call;
    else if (stage > 7 || (texture != 0 && !find_texture(texture)))
        e.result = device_error_invalid_params;
    else if (stage == 0)
        device.texture = texture;
    return log_call(e);
}

static int32_t invisible_primitives;     // skipped by draw_primitive since the last reset

// Under modulate-alpha every pixel's alpha is the texel's times the vertices' diffuse alpha, so
// with an alpha test of "greater than 0" a primitive whose vertices all have alpha 0 writes no
// pixel and no depth. The engine sends such draws every frame (a micro-texture pass at no detail,
// a glare overlay with no glare): they are not queued.
static bool draws_nothing(const tl_vertex* vertices, int32_t count)
{
    const uint32_t* st = device.states;
    if (!st[render_state_alpha_test_enable] || st[render_state_alpha_func] != compare_greater ||
        st[render_state_alpha_ref] != 0 || st[render_state_texture_map_blend] != texture_blend_modulate_alpha)
        return false;
    for (int32_t i = 0; i < count; i++) {
        if (vertices[i].diffuse >> 24)
            return false;
    }
    return true;
}

double device_drawing_seconds()
{
    return drawing_seconds;
}

void reset_device_drawing_seconds()
{
    drawing_seconds = 0;
}

int32_t invisible_primitive_count()
{
    return invisible_primitives;
}

void reset_invisible_primitive_count()
{
    invisible_primitives = 0;
}

int32_t draw_primitive(uint32_t type, uint32_t vertex_format, const void* vertices, int32_t count,
                       uint32_t flags)
{
    device_log_entry e = log_entry(device_call::draw_primitive);
    e.texture = device.texture;
    e.primitive = type;
    e.vertex_count = count;
    e.flags = flags;
    if (injected(e))
        return log_call(e);
    if (!device.exists || !device.scene)
        return log_result(e, device_error_invalid_call);
    if (vertex_format != tl_vertex_format || type < primitive_point_list ||
        type > primitive_triangle_fan || count < 0 || count > max_primitive_vertices ||
        (count > 0 && !vertices) || (flags & ~draw_do_not_clip))
        return log_result(e, device_error_invalid_params);
    if (count == 0)
        return log_call(e);
    if (draws_nothing(static_cast<const tl_vertex*>(vertices), count)) {
        invisible_primitives++;
        return log_call(e);
    }
    command c{};
    c.kind = command_kind::primitive;
    c.type = type;
    c.count = count;
    submit(c, current_raster((flags & draw_do_not_clip) != 0), static_cast<const tl_vertex*>(vertices));
    return log_call(e);
}

uint16_t read_target_pixel(int32_t x, int32_t y)
{
    flush_device();
    const colour_target& c = device.colour;
    if (!device.exists || x < 0 || y < 0 || x >= c.width || y >= c.height)
        return 0;
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(c.memory) +
                                             static_cast<intptr_t>(y) * c.pitch)[x];
}

float read_target_depth(int32_t x, int32_t y)
{
    flush_device();
    const depth_target& d = device.depth;
    if (!device.exists || !device.has_depth || x < 0 || y < 0 || x >= device.colour.width ||
        y >= device.colour.height)
        return 0;
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(d.memory) +
                                          static_cast<intptr_t>(y) * d.pitch)[x];
}

} // namespace platform
