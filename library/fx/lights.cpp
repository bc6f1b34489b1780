// library/fx/lights.cpp
#include "library/fx/lights.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/texload.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/lensflare.h"
#include "library/os/file.h"

namespace skarn {

static const char source[] = "\\library\\fx\\lights";
static const char point_file[] = "3ddata\\lpoint.lst";
static const char flash_file[] = "3ddata\\flashes.lst";

light_class m_light[light_class_count];
platform::tl_vertex light_point[max_light_points];
int32_t m_num_lights;

static constexpr int32_t line_piece = 999;              // characters of a definition line read
static constexpr float eye_scale = 333.333f;            // the view's floating-point units to world units
static constexpr float steady_width_scale = 256.0f;     // lpoint.lst widths to sizes
static constexpr float flash_width_scale = 0.768f;      // flashes.lst widths to set-1 sizes
static constexpr float ticks_per_second = 200.0f;
static constexpr uint32_t night_core_colour = 0xFF007800u;  // alpha 255, green 120
static constexpr uint32_t night_glow_green = 0x00C800u;     // green 200, the glow's own alpha
static constexpr uint32_t lamp_specular = 0xff000000u;
static constexpr int32_t light_point_z_bias = 2;

static bool valid_class(int32_t index)
{
    return index >= 0 && index < light_class_count;
}

// ---- Classes ----------------------------------------------------------------------------------------

// A lamp square's corners, clockwise on the screen: the material buffer draws its triangles with
// the scene's culling, which drops the other winding. u runs to the right, v upwards.
static const float corner_across[4] = {-1, -1, 1, 1}, corner_up[4] = {-1, 1, 1, -1};

static void link_square(vertex_record* square)
{
    static const float corner_u[4] = {0.0f, 0.0f, 1.0f, 1.0f}, corner_v[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    for (int32_t i = 0; i < 4; i++) {
        square[i] = {};
        square[i].fu = corner_u[i];
        square[i].fv = corner_v[i];
        square[i].specular = lamp_specular;
        square[i].next = i < 3 ? &square[i + 1] : nullptr;
    }
}

void add_secondary_info(int32_t index, uint32_t core_colour_1, uint32_t glow_colour_1, float core_size_1,
                        float glow_size_1, float hold_0, float ramp_0_to_1, float hold_1, float ramp_1_to_0)
{
    if (!valid_class(index))
        return;
    light_class& l = m_light[index];
    l.core_colour[1] = core_colour_1;
    l.glow_colour[1] = glow_colour_1;
    l.core_size[1] = core_size_1;
    l.glow_size[1] = glow_size_1;
    l.hold_0 = hold_0;
    l.ramp_0_to_1 = ramp_0_to_1;
    l.hold_1 = hold_1;
    l.ramp_1_to_0 = ramp_1_to_0;
}

void add_light_type(int32_t index, uint32_t core_colour_0, uint32_t core_colour_1, uint32_t glow_colour_0,
                    uint32_t glow_colour_1, float core_size_0, float core_size_1, float glow_size_0,
                    float glow_size_1, float hold_0, float ramp_0_to_1, float hold_1, float ramp_1_to_0)
{
    if (!valid_class(index))
        return;
    light_class& l = m_light[index];
    l.last_frame = -1;
    l.flashing = 0;
    l.on = 1;
    l.core_colour[0] = core_colour_0;
    l.glow_colour[0] = glow_colour_0;
    l.core_size[0] = core_size_0;
    l.glow_size[0] = glow_size_0;
    add_secondary_info(index, core_colour_1, glow_colour_1, core_size_1, glow_size_1, hold_0, ramp_0_to_1, hold_1,
                       ramp_1_to_0);
    l.offset = 0.0f;
    l.core_half_size = 0.0f;
    l.glow_half_size = 0.0f;
    link_square(l.core_square);
    link_square(l.glow_square);
}

void turn_light_class_on(int32_t index)
{
    if (valid_class(index))
        m_light[index].on = 1;
}

void turn_light_class_off(int32_t index)
{
    if (valid_class(index))
        m_light[index].on = 0;
}

light_class* get_light_pointer(int32_t index)
{
    return valid_class(index) ? &m_light[index] : nullptr;
}

// ---- The definition files ---------------------------------------------------------------------------
// Each definition line is read as its scan format reads it; a line that does not hold every
// field is skipped, as is one whose class lies outside 0..255.

static void skip_blanks(const char*& p)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
}

static bool scan_float(const char*& p, float* out)
{
    skip_blanks(p);
    char* end = nullptr;
    float v = std::strtof(p, &end);
    if (end == p || !std::isfinite(v))
        return false;
    p = end;
    *out = v;
    return true;
}

// "%d,%d,%d,%d": red, green, blue, alpha, each held to 0..255, as one ARGB word.
static bool scan_colour(const char*& p, uint32_t* argb)
{
    int32_t c[4];
    for (int32_t i = 0; i < 4; i++) {
        if ((i > 0 && !scan_literal(p, ',')) || !scan_int(p, c[i]))
            return false;
        c[i] = c[i] < 0 ? 0 : c[i] > 255 ? 255 : c[i];
    }
    *argb = static_cast<uint32_t>(c[3]) << 24 | static_cast<uint32_t>(c[0]) << 16 |
            static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[2]);
    return true;
}

// The fields every line starts with: class, colour A, colour B, width A, width B.
struct light_definition {
    int32_t index;
    uint32_t colour_a, colour_b;
    float width_a, width_b;
};

static bool scan_definition(const char*& p, light_definition* d)
{
    return scan_int(p, d->index) && scan_colour(p, &d->colour_a) && scan_colour(p, &d->colour_b) &&
           scan_float(p, &d->width_a) && scan_float(p, &d->width_b) && valid_class(d->index);
}

// " %d %d,%d,%d,%d %d,%d,%d,%d %f %f ": a steady class, glow A and core B in both sets.
static void define_steady_light(const char* line)
{
    light_definition d;
    if (!scan_definition(line, &d))
        return;
    float glow = steady_width_scale * d.width_a, core = steady_width_scale * d.width_b;
    add_light_type(d.index, d.colour_b, d.colour_b, d.colour_a, d.colour_a, core, core, glow, glow, 1.0f, 1.0f,
                   1.0f, 1.0f);
}

// " %d %d,%d,%d,%d %d,%d,%d,%d %f %f %f %f %f %f %f ": set 1 of a class and its cycle, the
// offset, hold 0, ramp 0 to 1, hold 1 and ramp 1 to 0 in seconds.
static void define_flashing_light(const char* line)
{
    light_definition d;
    float time[5];
    if (!scan_definition(line, &d))
        return;
    for (float& t : time)
        if (!scan_float(line, &t))
            return;
    add_secondary_info(d.index, d.colour_b, d.colour_a, flash_width_scale * d.width_b, flash_width_scale * d.width_a,
                       ticks_per_second * time[1], ticks_per_second * time[2], ticks_per_second * time[3],
                       ticks_per_second * time[4]);
    m_light[d.index].offset = ticks_per_second * time[0];
    m_light[d.index].flashing = 1;
}

// Every line of the text that is not blank or a comment, at most line_piece characters of it
// (the rest of a longer line is skipped).
static void read_definitions(const char* text, int32_t size, void (*define)(const char* line))
{
    char line[line_piece + 1];
    int32_t at = 0;
    while (at < size) {
        int32_t n = 0;
        while (at < size && text[at] != '\n' && n < line_piece)
            line[n++] = text[at++];
        while (at < size && text[at] != '\n')
            at++;
        at++;
        line[n] = '\0';
        if (n == 0 || line[0] == '#' || std::isspace(static_cast<unsigned char>(line[0])))
            continue;
        define(line);
    }
}

static void read_light_file(const char* name, const char* failure, void (*define)(const char* line))
{
    int32_t size = 0;
    char* text = nullptr;
    if (file_exists(name))
        text = static_cast<char*>(load_variable_length_file_verbose(name, &size, source, __LINE__));
    if (!text) {
        debug_log_fatal_long("%s", source, __LINE__, failure);
        return;
    }
    read_definitions(text, size, define);
    std::free(text);
}

void init_lights()
{
    read_light_file(point_file, "Unable to open light point file", define_steady_light);
    read_light_file(flash_file, "Unable to open flashes file", define_flashing_light);
}

// ---- Flashing -----------------------------------------------------------------------------------------

void calculate_t_and_phase(const light_class* l, float* t, int32_t* phase)
{
    *t = 0.0f;
    *phase = 0;
    if (!l->flashing)
        return;
    double cycle = std::trunc(static_cast<double>(l->ramp_0_to_1) + l->ramp_1_to_0 + l->hold_0 + l->hold_1);
    // A cycle of no ticks has no position in it.
    if (!(cycle >= 1.0))
        return;
    double p = std::fmod(std::trunc(visual_clock_time + static_cast<double>(l->offset)), cycle);
    if (p < static_cast<double>(l->hold_0) + l->ramp_0_to_1) {
        if (p >= l->hold_0)
            *t = static_cast<float>((p - l->hold_0) / l->ramp_0_to_1);
        return;
    }
    *phase = 1;
    double q = std::trunc(p - l->hold_0 - l->ramp_0_to_1);
    if (q > l->hold_1)
        *t = static_cast<float>(std::trunc(q - l->hold_1) / l->ramp_1_to_0);
}

// Each channel from towards to by t, truncated; from itself unless 0 < t < 1.
static uint32_t blend_colour(uint32_t from, uint32_t to, float t)
{
    if (!(t > 0.0f && t < 1.0f))
        return from;
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8) {
        float f = static_cast<float>((from >> shift) & 0xFF), g = static_cast<float>((to >> shift) & 0xFF);
        out |= (static_cast<uint32_t>(f + (g - f) * t) & 0xFF) << shift;
    }
    return out;
}

static float blend_size(float from, float to, float t)
{
    if (!(t > 0.0f && t < 1.0f))
        return from;
    return from + (to - from) * t;
}

static void set_square_colour(vertex_record* square, uint32_t colour)
{
    for (int32_t i = 0; i < 4; i++)
        square[i].colour = colour;
}

// The class's colours and half-sizes of this frame, kept for its later lamps.
static void compute_current_light(light_class* l)
{
    float t;
    int32_t phase;
    calculate_t_and_phase(l, &t, &phase);
    int32_t from = phase, to = 1 - phase;
    uint32_t core, glow;
    if (visual_configuration.flags & visual_night_vision) {
        core = night_core_colour;
        glow = (l->glow_colour[from] & 0xFF000000u) | night_glow_green;
        l->core_half_size = l->core_size[from] / 2.0f * 1.25f;
        l->glow_half_size = l->glow_size[from] / 2.0f * 1.8f;
    } else {
        core = blend_colour(l->core_colour[from], l->core_colour[to], t);
        glow = blend_colour(l->glow_colour[from], l->glow_colour[to], t);
        l->core_half_size = blend_size(l->core_size[from], l->core_size[to], t) / 2.0f;
        l->glow_half_size = blend_size(l->glow_size[from], l->glow_size[to], t) / 2.0f;
    }
    set_square_colour(l->core_square, core);
    set_square_colour(l->glow_square, glow);
    l->last_frame = frame_counter;
}

// ---- Lamps and light points -----------------------------------------------------------------------------

void reset_light_buffer()
{
    m_num_lights = 0;
}

void add_light_point(float x, float y, float z, uint32_t colour)
{
    if (m_num_lights >= max_light_points)
        return;
    light_point[m_num_lights++] = {x, y, z, 1.0f, colour, lamp_specular, 0.0f, 0.0f};
}

// A square facing the eye around the eye-space point, half-size h.
static void add_lamp_square(vertex_record* square, float x, float y, float z, float h)
{
    for (int32_t i = 0; i < 4; i++) {
        square[i].fx = x + corner_across[i] * h;
        square[i].fy = y;
        square[i].fz = z + corner_up[i] * h;
    }
    fill_buffered_3d_gouraud_shaded_double_sided_textured_polygon(square, get_game_texture_slot(flare_index));
}

void draw_light(int32_t light_class_index, vertex_record* vertex)
{
    if (!valid_class(light_class_index) || !vertex)
        return;
    light_class* l = &m_light[light_class_index];
    if (!l->on || (visual_configuration.flags & visual_reduced))
        return;
    // Back to world units from the view's scaled eye space: both of z's view scales undone, so
    // that the effect clipper, which applies them again, puts the halo on the lamp in any viewport.
    float s = static_cast<float>(view_fov_scaler);
    float x = eye_scale * vertex->fx / s;
    float y = eye_scale * vertex->fy;
    float z = eye_scale * vertex->fz / (s * fl_scale_z_eye);
    if (l->last_frame != frame_counter)
        compute_current_light(l);
    add_lamp_square(l->glow_square, x, y, z, l->glow_half_size);
    if (vertex->outcode == 0) {
        // Fading out towards the object's light range, held to 0..255 beyond it.
        float a = (1.0f - y / light_range) * 255.0f;
        uint32_t alpha = a > 0.0f ? (a < 255.0f ? static_cast<uint32_t>(a) : 255u) : 0u;
        add_light_point(vertex->sx, vertex->sy, vertex->sz, alpha << 24 | (l->glow_square[0].colour & 0xFFFFFFu));
    }
    add_lamp_square(l->core_square, x, y, z, l->core_half_size);
}

void flush_light_buffer()
{
    set_cached_state(platform::render_state_shade_mode, platform::shade_flat);
    set_cached_state(platform::render_state_alpha_blend_enable, 1);
    clear_stage_texture();
    if (m_num_lights == 0)
        return;
    D3DSetZBias(light_point_z_bias);
    platform::draw_primitive(platform::primitive_point_list, platform::tl_vertex_format, light_point, m_num_lights,
                             platform::draw_do_not_clip);
    D3DSetZBias(0);
}

} // namespace skarn
