// library/3dvisual/nightvis.cpp
#include "library/3dvisual/nightvis.h"

#include "library/3dvisual/3dmain.h"

namespace skarn {

// Keeps the colour that unshaded faces are drawn in and the strength of the night-vision wash.
// Brightness is gathered into one requested level by the add calls, and update_night_vision then
// adds daylight, moves the level towards the request and clears it, so an amount counts in a frame
// only if it is added before that frame's update. Bright things are also logged by call number,
// whether or not they reach the request. All of this is plain global state with no locking.
uint32_t unshaded_colour = 0xFFFFFFFFu;

int32_t nightvfx_r = 0, nightvfx_g = 255, nightvfx_b = 0;
float nightvfx_r_over255 = 0.0f, nightvfx_g_over255 = 1.0f, nightvfx_b_over255 = 0.0f;
int32_t nightvfx;

float night_vision_fx_level;
float night_vision_fx_requested_level;
int32_t night_vision_fx_faulty;
int32_t night_vision_greeniness_factor = 60;

float bright_thing_log[bright_thing_log_size];
int32_t bright_thing_calls;

// How far the wash fades in one frame when the scene grows darker.
static constexpr float fade_per_frame = 0.08f;
// Darkness below this lets daylight into the goggles.
static constexpr float daylight_darkness = 0.6f;

void nightv_fx_on()
{
    nightvfx = 1;
    // Alpha is full and the channels are packed unmasked, so each must stay within 0..255 or it
    // spills into its neighbour; 0, 255, 0 gives 0xFF00FF00.
    unshaded_colour = 0xFFu << 24 | static_cast<uint32_t>(nightvfx_r) << 16 | static_cast<uint32_t>(nightvfx_g) << 8 |
                      static_cast<uint32_t>(nightvfx_b);
}

void nightv_fx_off()
{
    nightvfx = 0;
    unshaded_colour = 0xFFFFFFFFu;
}

void initialise_night_vision_fx()
{
    night_vision_fx_level = 0.0f;
    night_vision_fx_requested_level = 0.0f;
    nightvfx_r_over255 = static_cast<float>(nightvfx_r) * (1.0f / 255.0f);
    nightvfx_g_over255 = static_cast<float>(nightvfx_g) * (1.0f / 255.0f);
    nightvfx_b_over255 = static_cast<float>(nightvfx_b) * (1.0f / 255.0f);
}

void reset_night_vision_fx() {}

void add_to_night_vision_fx_brightness(float amount)
{
    // The test also drops the negative amount that update_night_vision passes in when the darkness
    // is above 0.6.
    if (amount > 0.0f)
        night_vision_fx_requested_level += amount;
}

void add_bright_thing_to_night_vision_fx_brightness(float amount)
{
    // Calls past the log's 64 entries are still counted, but their amounts are not kept.
    if (bright_thing_calls >= 0 && bright_thing_calls < bright_thing_log_size)
        bright_thing_log[bright_thing_calls] = amount;
    // Stops at the int32 maximum, because a wrapped negative count would be undefined behaviour.
    if (bright_thing_calls < 0x7FFFFFFF)
        bright_thing_calls++;
    uint16_t more = visual_configuration.more_flags;
    if ((more & visual_pilot_eye) && !(more & visual_no_blinding))
        add_to_night_vision_fx_brightness(amount);
}

void update_night_vision()
{
    // In single precision, as the goggles have always reckoned it: from a darkness of 0.6 on
    // daylight adds nothing.
    add_to_night_vision_fx_brightness(daylight_darkness - static_cast<float>(primary_light_level) / 2147483648.0f);
    float requested = night_vision_fx_requested_level;
    if (requested > night_vision_fx_level) {
        night_vision_fx_level = requested;
    } else if (requested < night_vision_fx_level) {
        // The step may pass the request, so it is held there: level 0.50 with request 0.45 falls
        // to 0.42 and is set back to 0.45.
        night_vision_fx_level -= fade_per_frame;
        if (night_vision_fx_level < requested)
            night_vision_fx_level = requested;
    }
    night_vision_fx_requested_level = 0.0f;
}

void set_night_vision_fx_faulty(int32_t flag)
{
    night_vision_fx_faulty = flag;
}

void set_night_vision_greeniness_factor(int32_t value)
{
    night_vision_greeniness_factor = value;
}

// The factor is a plain counter: held at the int32 ends rather than wrapping.
void inc_night_vision_greeniness_factor()
{
    if (night_vision_greeniness_factor < 0x7FFFFFFF)
        night_vision_greeniness_factor++;
}

void dec_night_vision_greeniness_factor()
{
    if (night_vision_greeniness_factor > -0x7FFFFFFF - 1)
        night_vision_greeniness_factor--;
}

void clear_bright_thing_log()
{
    // Only the count is cleared; older amounts stay in the array until new calls overwrite them,
    // so read no further than the count.
    bright_thing_calls = 0;
}

} // namespace skarn
