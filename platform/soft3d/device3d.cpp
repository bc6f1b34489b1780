// platform/soft3d/device3d.cpp
// The entry points of device3d.h: what the device offers, and each call checked, logged and
// handed to the units that keep the states (states3d), the textures (textures3d) and the queue
// (queue3d).
#include "platform/device3d.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/soft3d/log3d.h"
#include "platform/soft3d/queue3d.h"
#include "platform/soft3d/states3d.h"
#include "platform/soft3d/textures3d.h"

namespace platform {

// Compares the three numbers first and then the whole of data4 as raw bytes. device_listed depends
// on this to recognise the guid a caller passes.
bool operator==(const device_guid& a, const device_guid& b)
{
    return a.data1 == b.data1 && a.data2 == b.data2 && a.data3 == b.data3 &&
           std::memcmp(a.data4, b.data4, sizeof a.data4) == 0;
}

// The four guids differ in data1 and in the bytes of data4. With no substitute list set, this
// first one is the one machine_device reports and device_listed accepts; the other three count as
// listed when a substitute list holds them.
const device_guid hal_device_guid = {0x534B0001, 0x3D00, 0x0001, {0x80, 0x48, 0x41, 0x4C, 0, 0, 0, 1}};
const device_guid rgb_device_guid = {0x534B0002, 0x3D00, 0x0001, {0x80, 0x52, 0x47, 0x42, 0, 0, 0, 2}};
const device_guid mmx_device_guid = {0x534B0003, 0x3D00, 0x0001, {0x80, 0x4D, 0x4D, 0x58, 0, 0, 0, 3}};
const device_guid ramp_device_guid = {0x534B0004, 0x3D00, 0x0001, {0x80, 0x52, 0x4D, 0x50, 0, 0, 0, 4}};

// ---- What the device offers -------------------------------------------------------------------

constexpr uint32_t all_compares = 0xFF;     // never .. always
// Both reported by machine_device and enforced by create_texture, so what is offered and what is
// accepted change together.
constexpr int32_t max_texture_size = 4096;

// The same set serves for lines and for triangles. The record starts zeroed, so a capability not
// named below reads as not offered.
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

// Built afresh for each enumeration. The software description stays zeroed, and the flags name the
// fields of the hardware description that are filled in.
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
    // One texture but two blend stages: set_texture_stage_state takes settings for stage 0, and
    // for stage 1 accepts nothing but its being disabled.
    h.max_simultaneous_textures = 1;
    h.max_texture_blend_stages = 2;
    return d;
}

// Copies of the entries given to set_enumerated_devices. The description and name in them are
// pointers, so the strings themselves have to outlive the list.
static std::vector<enumerated_device> substitute_devices;
// Kept apart from the list because an empty substitute list has a meaning of its own: a machine
// with no devices, rather than a return to the built-in one.
static bool devices_substituted;

// Gives the bit count and the channel masks in the order red, green, blue, alpha. A value without
// a case of its own gets the 32-bit layout, as a8r8g8b8 does.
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

// The reverse of texture_pixel_format: tries each offered format and takes the one whose bit count
// and masks all agree. On failure out is left unset, so the caller must test the result before
// using it.
static bool match_format(const pixel_format& f, texture_format* out)
{
    for (texture_format t : {texture_format::r5g6b5, texture_format::a1r5g5b5,
                             texture_format::a4r4g4b4, texture_format::a8r8g8b8}) {
        pixel_format o = texture_pixel_format(t);
        // Without the alpha flag the caller's alpha mask is ignored and counts as 0. So 16 bits
        // with masks 0xF800, 0x07E0 and 0x001F match r5g6b5 whatever the alpha mask holds, while
        // 0x7C00, 0x03E0 and 0x001F without the flag match nothing, because a1r5g5b5 wants 0x8000.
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

// A null pointer brings back the built-in device. A non-null one with a count of 0 or less leaves
// an empty list, under which device_listed refuses every guid and create_device fails.
void set_enumerated_devices(const enumerated_device* devices, int32_t count)
{
    substitute_devices.clear();
    devices_substituted = devices != nullptr;
    if (devices)
        substitute_devices.assign(devices, devices + std::max<int32_t>(count, 0));
}

// ---- Interface ---------------------------------------------------------------------------------

int32_t enumerate_devices(device_callback callback, void* context)
{
    device_log_entry e = log_entry(device_call::enumerate_devices);
    // An injected failure is looked for before any check of the arguments, so it wins over the
    // errors below. Whichever way the call ends, it goes through the log once.
    if (injected(e))
        return log_call(e);
    if (!callback)
        return log_result(e, device_error_invalid_params);
    // A copy, so the loop stays valid even if the callback calls set_enumerated_devices.
    std::vector<enumerated_device> list = devices_substituted ? substitute_devices
                                                              : std::vector<enumerated_device>{machine_device()};
    for (const enumerated_device& d : list) {
        // Missing strings are passed as empty ones, so the callback never gets a null name or
        // description. A false return ends the enumeration early, which is still a success.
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
    // Unlike enumerate_devices, this needs a device to have been created.
    if (!device.exists)
        return log_result(e, device_error_invalid_call);
    if (!callback)
        return log_result(e, device_error_invalid_params);
    // The same four formats as in match_format: each one handed out here can be passed back to
    // create_texture. A format added to one list belongs in the other too.
    for (texture_format t : {texture_format::r5g6b5, texture_format::a1r5g5b5,
                             texture_format::a4r4g4b4, texture_format::a8r8g8b8}) {
        // A local of this turn of the loop: a callback that wants to keep the format has to copy
        // it.
        pixel_format f = texture_pixel_format(t);
        if (!callback(&f, context))
            break;
    }
    return log_call(e);
}

// Decides which guids create_device and enumerate_z_buffer_formats accept, following the same
// choice of list as enumerate_devices.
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
    // The depth mask takes the place where the texture formats have their red mask. There is one
    // format to report, so the callback's answer is not looked at.
    pixel_format f = {pixel_format_z_buffer, 16, 0xFFFF, 0, 0, 0};
    callback(&f, context);
    return log_call(e);
}

int32_t create_device(const device_guid& guid, const colour_target& colour, const depth_target* depth)
{
    device_log_entry e = log_entry(device_call::create_device);
    if (injected(e))
        return log_call(e);
    // All checks come before the first change, so a refused call leaves an existing device as it
    // was.
    if (!device_listed(guid) || !valid_colour_target(colour) ||
        (depth && !valid_depth_target(*depth, colour)))
        return log_result(e, device_error_invalid_params);
    // Work queued for the previous device must be finished before its record, with its targets, is
    // replaced below.
    flush_device();
    // A thread count chosen earlier is kept. Otherwise one thread per processor, from 1 to 8: a
    // machine with 16 gets 8, and where the count is unknown hardware_concurrency gives 0, which
    // becomes 1.
    if (!device_threads_chosen()) {
        set_device_threads(std::clamp(static_cast<int32_t>(std::thread::hardware_concurrency()), 1, 8));
    }
    // Replaces the whole record, so nothing carries over from an earlier device. default_states
    // has to come after this, or its values would be wiped.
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
    // The queue is emptied while the device still counts as existing. Afterwards the targets and
    // states stay in the record, and it is the cleared exists flag that makes later calls refuse.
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

bool target_has_depth()
{
    // has_depth can still be set in the record of a released device, hence the test of both.
    return device.exists && device.has_depth;
}

int32_t set_render_target(const colour_target& colour, const depth_target* depth)
{
    device_log_entry e = log_entry(device_call::set_render_target);
    if (injected(e))
        return log_call(e);
    // Refused between begin_scene and end_scene, so one scene draws to one target.
    if (!device.exists || device.scene)
        return log_result(e, device_error_invalid_call);
    if (!valid_colour_target(colour) || (depth && !valid_depth_target(*depth, colour)))
        return log_result(e, device_error_invalid_params);
    // Draws already queued belong in the old target and must land there before it is exchanged.
    flush_device();
    device.colour = colour;
    device.has_depth = depth != nullptr;
    // Without a depth buffer the old description is cleared, so no pointer to the former one stays
    // behind.
    device.depth = depth ? *depth : depth_target{};
    // The viewport survives if it still fits. One of 640 by 480 at 0, 0 is kept on an 800 by 600
    // target, but on a 512 by 384 target it is reset to the whole 512 by 384.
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
    // Written as a subtraction because x + width could overflow for a huge width. With x known not
    // to be negative, width - x cannot; where x lies past the edge it is negative or 0, and the
    // positive width is refused.
    if (v.x < 0 || v.y < 0 || v.width <= 0 || v.height <= 0 || v.width > device.colour.width - v.x ||
        v.height > device.colour.height - v.y)
        return log_result(e, device_error_invalid_params);
    device.viewport = v;
    return log_call(e);
}

// Packs the top 5, 6 and 5 bits of red, green and blue and drops alpha. 0xFF8040C0 gives red 128
// >> 3 = 16, green 64 >> 2 = 16 and blue 192 >> 3 = 24, which is 0x8218.
static uint16_t pixel_of(uint32_t argb)
{
    return static_cast<uint16_t>(((argb >> 19) & 31) << 11 | ((argb >> 10) & 63) << 5 | ((argb >> 3) & 31));
}

int32_t clear(int32_t count, const clear_rect* rects, uint32_t flags, uint32_t colour, float z)
{
    device_log_entry e = log_entry(device_call::clear);
    // The log entry has no fields of its own for a clear: the flags go in state, the colour in
    // value and the number of rectangles in vertex_count.
    e.state = flags;
    e.value = colour;
    e.vertex_count = count;
    if (injected(e))
        return log_call(e);
    if (!device.exists)
        return log_result(e, device_error_invalid_call);
    // A null rects is allowed with a count of 0, which stands for the whole viewport.
    if (count < 0 || (count > 0 && !rects) || (flags & ~(clear_target | clear_z_buffer)))
        return log_result(e, device_error_invalid_params);
    // Taken once, so all rectangles of the call are cleared under the same state.
    raster_state s = current_raster(false);
    const viewport_rect& v = device.viewport;
    clear_rect whole = {v.x, v.y, v.x + v.width, v.y + v.height};
    command c{};
    c.kind = command_kind::clear;
    c.clear_colour = (flags & clear_target) != 0;
    c.clear_depth = (flags & clear_z_buffer) != 0;
    c.pixel = pixel_of(colour);
    c.z = z;
    // Runs once for a count of 0, with the viewport as its rectangle; otherwise each rectangle
    // becomes a command of its own. The corners are x1, y1 and x2, y2, the second found by adding
    // width and height to the first.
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
    // Scenes do not nest: a second begin_scene fails and leaves the first one open.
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
    // Finishes all that the scene queued, so that the target holds the complete picture when the
    // call returns.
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
    // The order of the tests matters: state is used as an index into device.states, so known_state
    // has to accept it first. A refused value leaves the old one in place.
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
    // This query is neither logged nor open to injected failures. On an error the caller's value
    // is left untouched.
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
    // Stays null for any pair of state and value that is not offered, so that one test below
    // refuses them all. For instance, modulate on stage 1 or a mip filter other than none ends as
    // unsupported.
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
    // Set by match_format alone, so it may be read only once that has succeeded. Sizes are checked
    // before the format: a texture wrong in both reports invalid parameters.
    texture_format f;
    if (!texture || width < 1 || height < 1 || width > max_texture_size || height > max_texture_size)
        return log_result(e, device_error_invalid_params);
    if (!match_format(format, &f))
        return log_result(e, device_error_unsupported);
    if (!new_texture(f, width, height, texture))
        return log_result(e, device_error_out_of_memory);
    // The handle exists only now, so a failed creation is logged without it.
    e.texture = *texture;
    return log_call(e);
}

// Starts the log entry of a call on one texture: null when an injected failure took the call
// or the handle is not a live texture, with the result set.
static texture_slot* begin_texture_call(device_log_entry& e, device_call call, texture_id texture)
{
    e = log_entry(call);
    e.texture = texture;
    // On null the result is already in e, and the callers just log it and return.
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
    // Queued draws may still sample this texture, so they have to finish before its texels go.
    flush_device();
    // A released texture must not stay bound, or later draws would refer to a freed slot; 0 means
    // no texture.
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
    // One lock at a time: a second one fails until unlock_texture is called. The pointer handed
    // out leads straight into the texture's own memory, with rows pitch apart.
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
    // Set at every unlock, whether or not texels were written, since nothing here can tell.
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
    // Stages 1 to 7 are checked like stage 0, but their texture is not kept, since one texture at
    // a time is offered. Handle 0 passes without a lookup and unbinds.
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
    // All four settings are needed for the shortcut. With a test of greater or equal, for example,
    // alpha 0 would pass against a reference of 0 and the primitive would have to be drawn.
    if (!st[render_state_alpha_test_enable] || st[render_state_alpha_func] != compare_greater ||
        st[render_state_alpha_ref] != 0 || st[render_state_texture_map_blend] != texture_blend_modulate_alpha)
        return false;
    // Alpha is the top byte of diffuse: 0x00FFFFFF gives 0 and the search goes on, 0x01FFFFFF
    // gives 1 and the primitive is drawn. Values interpolated between zeros are zero, so looking
    // at the vertices is enough.
    for (int32_t i = 0; i < count; i++) {
        if (vertices[i].diffuse >> 24)
            return false;
    }
    return true;
}

int32_t invisible_primitive_count()
{
    return invisible_primitives;
}

void reset_invisible_primitive_count()
{
    invisible_primitives = 0;
}

// Checks the call, drops primitives that would leave no trace, and queues the rest together with
// the raster state of this moment. The pixels may be written later, at the latest when something
// flushes the queue.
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
    // Requiring the one vertex format is what makes the casts to tl_vertex below valid.
    if (vertex_format != tl_vertex_format || type < primitive_point_list ||
        type > primitive_triangle_fan || count < 0 || count > max_primitive_vertices ||
        (count > 0 && !vertices) || (flags & ~draw_do_not_clip))
        return log_result(e, device_error_invalid_params);
    // Has to come before draws_nothing, which finds no visible vertex among none and would count
    // the call as an invisible primitive. The vertex pointer may also be null here.
    if (count == 0)
        return log_call(e);
    if (draws_nothing(static_cast<const tl_vertex*>(vertices), count)) {
        // A skipped primitive still counts as a success and appears in the log like a queued one.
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
    // Without this the pixel could be read before the draws that cover it have run.
    flush_device();
    const colour_target& c = device.colour;
    if (!device.exists || x < 0 || y < 0 || x >= c.width || y >= c.height)
        return 0;
    // The pitch is in bytes and x in pixels: with a pitch of 1280, pixel 3 of row 2 is at byte 2 *
    // 1280 + 3 * 2 = 2566. The product is made in pointer width, so it cannot overflow 32 bits on
    // a 64-bit build.
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(c.memory) +
                                             static_cast<intptr_t>(y) * c.pitch)[x];
}

float read_target_depth(int32_t x, int32_t y)
{
    flush_device();
    const depth_target& d = device.depth;
    // The bounds are those of the colour target, against which the depth target was checked when
    // it was set. The 0 returned outside them, or without a depth buffer, looks the same as a
    // stored depth of 0.
    if (!device.exists || !device.has_depth || x < 0 || y < 0 || x >= device.colour.width ||
        y >= device.colour.height)
        return 0;
    // Depths are stored as floats: with a pitch of 2560, the one at column 3 of row 2 is at byte 2
    // * 2560 + 3 * 4 = 5132.
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(d.memory) +
                                          static_cast<intptr_t>(y) * d.pitch)[x];
}

} // namespace platform
