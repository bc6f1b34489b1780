// library/fx/overlay.cpp
#include "library/fx/overlay.h"

#include <cmath>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/random.h"

namespace skarn {

// Texture stash slots of the overlay pictures, -1 until assigned; each is looked up through
// overlay_texture only when its effect draws.
int32_t night_v_texture = -1;
int32_t red_out_blotch_texture = -1;
int32_t black_out_texture = -1;
int32_t rain_texture_index = -1;
int32_t snow_texture_index = -1;

// Strengths of the two G-force effects; update_gforce_fx draws at most one of them, red-out first.
float lib_red_out, lib_black_out;
// Glare strength, added to by set_blinded and worn down by update_blinded; only the drawn alpha is
// capped, not this sum.
float blind;
// Turn of the weather sheet in whole degrees, shared by rain and snow, so one carries on from the
// other's angle.
int32_t spin;
// Width of the weather's texture window, corner to opposite corner: 1.0 puts each corner half a
// texture from the centre.
float size = 1.0f;

// Degrees to radians as the overlays have always turned their textures.
static constexpr double radians_per_degree = 0.01745329252222222;
static constexpr int32_t night_vision_z_bias = 5;
static constexpr int32_t gforce_z_bias = 8;
static constexpr int32_t max_night_vision_alpha = 240;
static constexpr int32_t max_glare_alpha = 200;
// The rain or snow sheet lies far out: nearer things that wrote depth show in front of it.
static constexpr float weather_depth = 0.002f;
static constexpr uint32_t weather_alpha = 100;

const Gtex* overlay_texture(int32_t slot)
{
    return get_game_texture_slot(slot);
}

// trunc(f x 255) held to 0..limit; NaN gives 0.
static uint32_t alpha_of(float f, int32_t limit)
{
    double a = static_cast<double>(f) * 255.0;
    // Negated so that NaN, which fails every comparison, leaves here too; the casts below then
    // only see values in range. For example 0.5 gives 127.5 and so 127.
    if (!(a > 0.0))
        return 0;
    if (a >= limit)
        return static_cast<uint32_t>(limit);
    return static_cast<uint32_t>(a);
}

// The shared quad over the whole display, corners clockwise from the top left: one colour, the
// texture once over it, no fog.
static vertex_record* screen_rectangle(uint32_t colour)
{
    float w = static_cast<float>(DDGet_Width()), h = static_cast<float>(DDGet_Height());
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int32_t k = 0; k < 4; k++) {
        // quad is shared with the other screen effects, so every field the draw relies on is
        // written again, and the result holds only until the next user fills it.
        vertex_record& v = quad[k];
        v.sx = corners[k][0];
        v.sy = corners[k][1];
        v.sz = 1.0f;
        v.rhw = 1.0f;
        v.colour = colour;
        v.specular = 0xFF000000u;
        v.fu = (k == 1 || k == 2) ? 1.0f : 0.0f;
        v.fv = k >= 2 ? 1.0f : 0.0f;
    }
    return &quad[0];
}

// The rectangle's texture coordinates: centre plus or minus s along the turn of corner k,
// (turn + 90 k) degrees.
static void turn_texture(double turn, double s, double u_centre, double v_centre, double sign)
{
    // Must run after screen_rectangle, which resets fu and fv. With turn 0, s 0.5, centre 1.5, 1.5
    // and sign -1, corner 0 gets (1.5, 1.0) and corner 1 gets (1.0, 1.5).
    for (int32_t k = 0; k < 4; k++) {
        double phi = (turn + 90.0 * k) * radians_per_degree;
        quad[k].fu = static_cast<float>(u_centre + sign * s * std::sin(phi));
        quad[k].fv = static_cast<float>(v_centre + sign * s * std::cos(phi));
    }
}

// ---- Night vision ---------------------------------------------------------------------------------

void draw_night_vision_fx()
{
    uint32_t alpha = alpha_of(night_vision_fx_level, max_night_vision_alpha);
    // A faulty set flickers: remainders 7, 8 and 9 skip the frame, about three in ten. The random
    // number is drawn only when faulty.
    if (night_vision_fx_faulty && skarn::rand() % 10 > 6)
        return;
    uint32_t colour = alpha << 24 | static_cast<uint32_t>(nightvfx_r & 255) << 16 |
                      static_cast<uint32_t>(nightvfx_g & 255) << 8 | static_cast<uint32_t>(nightvfx_b & 255);
    D3DTextureWrapOn();
    D3DBeginScene();
    D3DSetZBias(night_vision_z_bias);
    D3DDrawGouraudShadedTexturedPoly(screen_rectangle(colour), overlay_texture(night_v_texture));
    // The bias is device state that outlasts the draw, so it goes back to 0 for whatever is drawn
    // next.
    D3DSetZBias(0);
    D3DEndScene();
    D3DTextureWrapOff();
}

// ---- G-force ---------------------------------------------------------------------------------------

void red_out_weather()
{
    if (lib_red_out == 0.0f)
        return;
    uint32_t alpha = alpha_of(lib_red_out, 255);
    D3DBeginScene();
    D3DSetZBias(gforce_z_bias);
    D3DDrawGouraudShadedTexturedPoly(screen_rectangle(alpha << 24 | 0xFF0000u), overlay_texture(red_out_blotch_texture));
    D3DSetZBias(0);
    D3DEndScene();
}

void black_out_weather()
{
    if (lib_black_out == 0.0f)
        return;
    // Doubled, so the sheet is fully opaque and black from a strength of 0.5. At 0.25, t is 127,
    // grey 128 and the turn 90 degrees.
    uint32_t t = alpha_of(lib_black_out * 2.0f, 255);
    uint32_t grey = 255 - t;
    double strength = lib_black_out;
    double turn = std::trunc(strength * 360.0);
    if (!std::isfinite(turn))
        turn = 0;
    vertex_record* rectangle = screen_rectangle(t << 24 | grey << 16 | grey << 8 | grey);
    // With wrapping on, a window onto the blotch that grows and turns as the black-out deepens.
    turn_texture(turn, strength * 0.5, 1.5, 1.5, -1.0);
    D3DTextureWrapOn();
    D3DBeginScene();
    D3DSetZBias(gforce_z_bias);
    D3DDrawGouraudShadedTexturedPoly(rectangle, overlay_texture(black_out_texture));
    D3DSetZBias(0);
    D3DTextureWrapOff();
    D3DEndScene();
}

void update_gforce_fx()
{
    // Tests for above zero, so negative strengths draw nothing, whereas the functions called only
    // turn away exact zero.
    if (lib_red_out > 0.0f)
        red_out_weather();
    else if (lib_black_out > 0.0f)
        black_out_weather();
}

// ---- Glare -------------------------------------------------------------------------------------------

void reset_blinded()
{
    blind = 0.0f;
}

void set_blinded(float amount)
{
    // Repeated calls pile up without limit, so a long look at the sun takes longer to clear: from
    // 2.0 it takes 13 updates before the drawn alpha leaves its cap.
    blind += amount;
}

void update_blinded()
{
    // The last step may land just below zero, which alpha_of turns into alpha 0.
    if (blind > 0.0f)
        blind -= 0.1f;
}

void draw_blinded_effect()
{
    uint32_t alpha = alpha_of(blind, max_glare_alpha);
    D3DBeginScene();
    D3DDrawGouraudShadedTexturedPoly(screen_rectangle(alpha << 24 | 0xFFFFFFu), nullptr);
    D3DEndScene();
}

// ---- Weather ------------------------------------------------------------------------------------------

void weather(int32_t texture_slot, int32_t step)
{
    // Leaves before the random draws and the spin update, so neither moves on while no weather is
    // shown.
    if (cloud_mode == 2 || !(visual_configuration.flags & visual_weather))
        return;
    D3DTextureWrapOn();
    // A new random centre on each call makes the sheet jump about, so it reads as falling drops or
    // flakes; wrapping lets the window run over the texture's edge.
    double u0 = skarn::rand() * (1.0 / 32767.0);
    double v0 = skarn::rand() * (1.0 / 32767.0);
    // A step of any size keeps the turn in 0..359.
    spin = static_cast<int32_t>((int64_t{spin} + step) % 360);
    // The remainder takes the sign of the sum: spin 10 with step -30 gives -20, brought back to
    // 340.
    if (spin < 0)
        spin += 360;
    D3DBeginScene();
    // Tinted by the objects' ambient light, so the sheet dims and colours with the scene.
    const light_trunk* ambient = trunk_obj_amb;
    uint32_t colour = weather_alpha << 24 | static_cast<uint32_t>(ambient->int_r & 255) << 16 |
                      static_cast<uint32_t>(ambient->int_g & 255) << 8 | static_cast<uint32_t>(ambient->int_b & 255);
    vertex_record* rectangle = screen_rectangle(colour);
    turn_texture(spin, size * 0.5, u0, v0, 1.0);
    for (vertex_record& v : quad)
        v.sz = weather_depth;
    D3DDrawGouraudShadedTexturedPoly(rectangle, overlay_texture(texture_slot));
    D3DTextureWrapOff();
    D3DEndScene();
}

void draw_rain_fx(int32_t step)
{
    weather(rain_texture_index, step);
}

void draw_snow_fx(int32_t step)
{
    weather(snow_texture_index, step);
}

} // namespace skarn
