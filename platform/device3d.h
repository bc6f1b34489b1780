// platform/device3d.h
#pragma once
#include <cstdint>

// The 3D device: a deterministic software rasteriser of pre-transformed, pre-lit, pre-clipped
// triangles, lines and points, drawing into a 16-bit 5-6-5 colour target with a float depth
// buffer. One device exists at a time; textures outlive it (they belong to the display, which
// re-creates the device on every mode change and keeps its textures).
//
// Depth convention: 1.0 is at the eye and 0.0 far away; the depth buffer is cleared to 0.0 and
// compared greater-or-equal, so z-bias pushes towards the eye by adding to the depth.

namespace platform {

// Results of every call: 0 success, negative failure.
enum : int32_t {
    device_ok = 0,
    device_error_generic = -1,
    device_error_invalid_call = -2,      // wrong moment: no device, scene nesting, texture locked
    device_error_invalid_params = -3,
    device_error_unsupported = -4,       // a render state or value the device does not offer
    device_error_out_of_memory = -5,
};

// ---- Identity and capabilities --------------------------------------------------------------

struct device_guid {
    uint32_t data1;
    uint16_t data2, data3;
    uint8_t data4[8];
};
bool operator==(const device_guid& a, const device_guid& b);

// The kinds of device a display may offer; this machine offers the hardware one.
extern const device_guid hal_device_guid;
extern const device_guid rgb_device_guid;
extern const device_guid mmx_device_guid;
extern const device_guid ramp_device_guid;

// Bits of device_description::flags: which fields carry information.
enum : uint32_t {
    description_colour_model = 1u << 0,
    description_device_caps = 1u << 1,
    description_line_caps = 1u << 2,
    description_triangle_caps = 1u << 3,
    description_render_bit_depth = 1u << 4,
    description_z_buffer_bit_depth = 1u << 5,
    description_max_texture_size = 1u << 6,
};
enum : uint32_t { colour_model_mono = 1, colour_model_rgb = 2 };
enum : uint32_t { device_caps_separate_texture_memories = 1u << 0, device_caps_draw_primitives = 1u << 1 };
enum : uint32_t { bit_depth_8 = 1u << 0, bit_depth_16 = 1u << 1, bit_depth_24 = 1u << 2, bit_depth_32 = 1u << 3 };

enum : uint32_t { misc_caps_cull_none = 1u << 0, misc_caps_cull_cw = 1u << 1, misc_caps_cull_ccw = 1u << 2 };
enum : uint32_t {
    raster_caps_fog_vertex = 1u << 0,
    raster_caps_fog_table = 1u << 1,
    raster_caps_subpixel = 1u << 2,
    raster_caps_z_test = 1u << 3,
    raster_caps_z_bias = 1u << 4,
};
enum : uint32_t {
    shade_caps_colour_flat_rgb = 1u << 0,
    shade_caps_colour_gouraud_rgb = 1u << 1,
    shade_caps_specular_gouraud_rgb = 1u << 2,
    shade_caps_alpha_flat_blend = 1u << 3,
    shade_caps_alpha_flat_stippled = 1u << 4,
    shade_caps_alpha_gouraud_blend = 1u << 5,
    shade_caps_fog_gouraud = 1u << 6,
};
enum : uint32_t {
    texture_caps_perspective = 1u << 0,
    texture_caps_alpha = 1u << 1,
    texture_caps_non_power_of_two = 1u << 2,
};
enum : uint32_t { texture_filter_caps_nearest = 1u << 0, texture_filter_caps_linear = 1u << 1 };
enum : uint32_t {
    texture_blend_caps_decal = 1u << 0,
    texture_blend_caps_modulate = 1u << 1,
    texture_blend_caps_modulate_alpha = 1u << 2,
};
enum : uint32_t { texture_address_caps_wrap = 1u << 0, texture_address_caps_clamp = 1u << 1 };

// Compare and blend caps carry one bit per offered value: bit (value - 1).
struct primitive_caps {
    uint32_t misc_caps;
    uint32_t raster_caps;
    uint32_t z_compare_caps;
    uint32_t source_blend_caps;
    uint32_t dest_blend_caps;
    uint32_t alpha_compare_caps;
    uint32_t shade_caps;
    uint32_t texture_caps;
    uint32_t texture_filter_caps;
    uint32_t texture_blend_caps;
    uint32_t texture_address_caps;
};

struct device_description {
    uint32_t flags;
    uint32_t colour_model;
    uint32_t device_caps;
    primitive_caps line_caps;
    primitive_caps triangle_caps;
    uint32_t render_bit_depth;
    uint32_t z_buffer_bit_depth;
    uint32_t max_texture_width;
    uint32_t max_texture_height;
    uint16_t max_simultaneous_textures;
    uint16_t max_texture_blend_stages;
};

// One device as the enumeration reports it: the hardware side and the emulation side.
struct enumerated_device {
    device_guid guid;
    const char* description;
    const char* name;
    device_description hardware;
    device_description software;
};

// Called once per device; return 1 to go on, 0 to stop.
using device_callback = int (*)(const device_guid* guid, const char* description, const char* name,
                                const device_description* hardware,
                                const device_description* software, void* context);
int32_t enumerate_devices(device_callback callback, void* context);

// ---- Pixel formats ----------------------------------------------------------------------------

enum : uint32_t {
    pixel_format_rgb = 1u << 0,
    pixel_format_alpha_pixels = 1u << 1,
    pixel_format_palette_indexed_8 = 1u << 2,
    pixel_format_z_buffer = 1u << 3,
};
struct pixel_format {
    uint32_t flags;
    uint32_t bit_count;
    uint32_t red_mask;      // the depth mask for a z-buffer format
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t alpha_mask;
};

// The texture formats the device samples.
enum class texture_format : uint8_t { r5g6b5, a1r5g5b5, a4r4g4b4, a8r8g8b8 };
pixel_format texture_pixel_format(texture_format format);

using pixel_format_callback = int (*)(const pixel_format* format, void* context);
// The four texture formats, in the order of texture_format; needs a device.
int32_t enumerate_texture_formats(pixel_format_callback callback, void* context);
// The one z-buffer format: advertised as 16 bits, stored as one float per pixel.
int32_t enumerate_z_buffer_formats(const device_guid& guid, pixel_format_callback callback,
                                   void* context);

// ---- The device and its target ------------------------------------------------------------------

// Memory owned by the display; rows are pitch bytes apart.
struct colour_target {
    uint16_t* memory;       // 5-6-5 pixels
    int32_t pitch;
    int32_t width;
    int32_t height;
};
struct depth_target {
    float* memory;
    int32_t pitch;
    int32_t width;          // at least the colour target's size
    int32_t height;
};

// Creates the device of the guid (one that enumerate_devices reports) on the target, replacing
// any earlier device. depth may be null: depth tests are then off whatever the states say.
int32_t create_device(const device_guid& guid, const colour_target& colour, const depth_target* depth);
void release_device();
bool device_exists();
// Hands the device another target of the same use (a flipped back buffer); not inside a scene.
int32_t set_render_target(const colour_target& colour, const depth_target* depth);
// Whether the device draws into a depth buffer: without one every depth state is without effect.
bool target_has_depth();

struct viewport_rect {
    int32_t x, y, width, height;    // pixels, inside the target
};
int32_t set_viewport(const viewport_rect& viewport);

enum : uint32_t { clear_target = 1u << 0, clear_z_buffer = 1u << 1 };
struct clear_rect {
    int32_t x1, y1, x2, y2;         // x2 and y2 one past the last pixel
};
// Clears the rectangles, cut to the viewport (the whole viewport when count is 0); the colour is
// 32-bit ARGB, written as 5-6-5 by truncation.
int32_t clear(int32_t count, const clear_rect* rects, uint32_t flags, uint32_t colour, float z);

// Scenes do not nest; drawing happens only inside one.
int32_t begin_scene();
int32_t end_scene();
bool in_scene();
// Everything drawn so far is in the target's memory once this, or end_scene, returns.
void flush_device();

// ---- Render states ------------------------------------------------------------------------------

// Render states, numbered as the engine knows them.
enum : uint32_t {
    render_state_texture_address = 3,       // 1 wrap (tile), 3 clamp
    render_state_texture_perspective = 4,
    render_state_z_enable = 7,
    render_state_fill_mode = 8,             // 1 point, 2 wireframe, 3 solid
    render_state_shade_mode = 9,            // 1 flat, 2 gouraud
    render_state_z_write_enable = 14,
    render_state_alpha_test_enable = 15,
    render_state_last_pixel = 16,
    render_state_source_blend = 19,
    render_state_dest_blend = 20,
    render_state_texture_map_blend = 21,    // 1 decal, 2 modulate, 4 modulate-alpha
    render_state_cull_mode = 22,            // 1 none, 2 clockwise, 3 counter-clockwise
    render_state_z_func = 23,
    render_state_alpha_ref = 24,
    render_state_alpha_func = 25,
    render_state_dither_enable = 26,
    render_state_alpha_blend_enable = 27,
    render_state_fog_enable = 28,
    render_state_specular_enable = 29,
    render_state_subpixel = 31,
    render_state_fog_colour = 34,
    render_state_colour_key_enable = 41,
    render_state_z_bias = 47,               // 0 to 16, units of 1/65536 of the depth range
};
enum : uint32_t { texture_address_wrap = 1, texture_address_clamp = 3 };
enum : uint32_t { fill_point = 1, fill_wireframe = 2, fill_solid = 3 };
enum : uint32_t { shade_flat = 1, shade_gouraud = 2 };
enum : uint32_t { texture_blend_decal = 1, texture_blend_modulate = 2, texture_blend_modulate_alpha = 4 };
enum : uint32_t { cull_none = 1, cull_clockwise = 2, cull_counter_clockwise = 3 };
enum : uint32_t {
    compare_never = 1, compare_less, compare_equal, compare_less_equal,
    compare_greater, compare_not_equal, compare_greater_equal, compare_always,
};
enum : uint32_t { blend_zero = 1, blend_one = 2, blend_source_alpha = 5, blend_inverse_source_alpha = 6 };

int32_t set_render_state(uint32_t state, uint32_t value);
int32_t get_render_state(uint32_t state, uint32_t* value);

// Texture stage states. Stage 0 samples the texture; stage 1 is offered only disabled.
enum : uint32_t {
    stage_state_colour_op = 1,              // stage 0: 1 disable, 4 modulate; stage 1: 1 disable
    stage_state_mag_filter = 16,            // 1 nearest, 2 linear
    stage_state_min_filter = 17,            // 1 nearest, 2 linear
    stage_state_mip_filter = 18,            // 1 none
};
enum : uint32_t { colour_op_disable = 1, colour_op_modulate = 4 };
enum : uint32_t { filter_nearest = 1, filter_linear = 2 };
enum : uint32_t { mip_filter_none = 1 };
int32_t set_texture_stage_state(uint32_t stage, uint32_t state, uint32_t value);

// ---- Textures -------------------------------------------------------------------------------

// 0 is no texture; a released handle is never handed out again.
using texture_id = uint32_t;

// Any width and height from 1 to 4096, in one of the four texture formats.
int32_t create_texture(int32_t width, int32_t height, const pixel_format& format, texture_id* texture);
int32_t release_texture(texture_id texture);
struct texture_lock {
    void* memory;           // texels in the declared format, rows pitch bytes apart
    int32_t pitch;
    int32_t width;
    int32_t height;
    texture_format format;
};
// The CPU may write the texels between lock and unlock; the next draw sees them.
int32_t lock_texture(texture_id texture, texture_lock* lock);
int32_t unlock_texture(texture_id texture);
int32_t set_texture(uint32_t stage, texture_id texture);

// ---- Primitives -------------------------------------------------------------------------------

// The transformed-and-lit vertex: screen position in pixels (y down), depth 0..1 (1 nearest),
// reciprocal of the eye depth, diffuse ARGB, specular ARGB whose alpha is the fog factor
// (255 clear, 0 fully fogged), texture coordinates (1.0 spans the texture once).
struct tl_vertex {
    float sx, sy, sz, rhw;
    uint32_t diffuse;
    uint32_t specular;
    float tu, tv;
};
static_assert(sizeof(tl_vertex) == 32, "the vertex is 32 bytes");
constexpr uint32_t tl_vertex_format = 0x1C4;

enum : uint32_t {
    primitive_point_list = 1,
    primitive_line_list = 2,
    primitive_line_strip = 3,
    primitive_triangle_list = 4,
    primitive_triangle_strip = 5,
    primitive_triangle_fan = 6,
};
// The caller has clipped: the device only keeps to the target. Without it the device cuts
// everything to the viewport and clamps depth to 0..1.
enum : uint32_t { draw_do_not_clip = 1u << 2 };
constexpr int32_t max_primitive_vertices = 65535;

// Triangles with a non-finite position, and degenerate ones, are dropped; so are lines and
// points with a non-finite position.
int32_t draw_primitive(uint32_t type, uint32_t vertex_format, const void* vertices, int32_t count,
                       uint32_t flags);

// ---- Rasterising on several cores ----------------------------------------------------------------

// Draws and clears inside a scene are queued and drawn at end_scene (or flush_device, or any call
// that needs the pixels or changes a texture) band of rows by band, on this many threads, the
// caller among them; on more than one, the other threads already draw what is queued while the
// scene is still being made. The result is exactly that of one thread. Until set, the machine's
// cores up to 8. Not inside a scene.
void set_device_threads(int32_t threads);
int32_t device_threads();

// ---- Test hooks ----------------------------------------------------------------------------------

enum class device_call : uint8_t {
    enumerate_devices,
    enumerate_texture_formats,
    enumerate_z_buffer_formats,
    create_device,
    release_device,
    set_render_target,
    set_viewport,
    clear,
    begin_scene,
    end_scene,
    set_render_state,
    set_texture_stage_state,
    set_texture,
    draw_primitive,
    create_texture,
    release_texture,
    lock_texture,
    unlock_texture,
};

// One call as made, with its result. Fields not used by a call are 0.
struct device_log_entry {
    device_call call;
    int32_t result;
    uint32_t state;         // render state, stage state, or clear flags
    uint32_t value;         // its value
    uint32_t stage;
    texture_id texture;
    uint32_t primitive;
    int32_t vertex_count;
    uint32_t flags;         // draw flags
};
// The log keeps the first 65,536 calls after a clear.
int32_t device_log_count();
const device_log_entry* device_log();
void clear_device_log();

// Primitives draw_primitive logged but did not queue because they could change no pixel: every
// vertex with diffuse alpha 0 under modulate-alpha and an alpha test of "greater than 0".
int32_t invisible_primitive_count();
void reset_invisible_primitive_count();

// Seconds spent drawing queued work since the last reset, inside end_scene, flush_device and the
// calls that flush, and by the device's threads while a scene is made: what a frame's drawing
// costs the device alone.
double device_drawing_seconds();
void reset_device_drawing_seconds();

// The next call of this kind (for render and stage states: of this state, or of any state when
// state is any_state) fails with the result and has no effect.
constexpr uint32_t any_state = 0xFFFFFFFFu;
void fail_next_device_call(device_call call, int32_t result = device_error_generic,
                           uint32_t state = any_state);

// Replaces what enumerate_devices reports (null restores the machine's own list); create_device
// accepts any guid of the list.
void set_enumerated_devices(const enumerated_device* devices, int32_t count);

// Readback of the current target (0 outside it).
uint16_t read_target_pixel(int32_t x, int32_t y);
float read_target_depth(int32_t x, int32_t y);

} // namespace platform
