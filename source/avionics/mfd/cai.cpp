// source/avionics/mfd/cai.cpp
#include "source/avionics/mfd/cai.h"

#include <cstdint>

#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/weapons/vekweap.h"

namespace skarn {

char cai_cautions[cai_caution_slots][cai_text_size];
int32_t cautions_index;
char cai_advisories[cai_advisory_slots][cai_text_size];
int32_t advisory_index;
float altitude_caution_airborne_time;
int32_t altitude_caution_tone_time;
int32_t altitude_caution_last_ground, altitude_caution_last_carrier;
int32_t altitude_caution_monitored;

void reset_cai()
{
    cautions_index = 0;
    advisory_index = 0;
    for (auto& slot : cai_cautions)
        slot[0] = '\0';
    for (auto& slot : cai_advisories)
        slot[0] = '\0';
}

static void copy_into_slot(char* slot, const char* text)
{
    int32_t n = 0;
    for (; text && text[n] && n < cai_text_size - 1; n++)
        slot[n] = text[n];
    slot[n] = '\0';
}

void add_cai_caution(const char* text)
{
    if (cautions_index >= cai_caution_slots)
        return;
    copy_into_slot(cai_cautions[cautions_index++], text);
}

void add_cai_advisory(const char* text)
{
    if (advisory_index >= cai_advisory_slots)
        return;
    copy_into_slot(cai_advisories[advisory_index++], text);
}

static void caution_if(int32_t condition, const char* text)
{
    if (condition)
        add_cai_caution(text);
}

static int32_t either_side(const int16_t pair[2])
{
    return pair[0] != 0 || pair[1] != 0;
}

static constexpr int32_t recon_pod_sensor = 5;

void update_cai_indicators()
{
    reset_cai();
    const skarn_fault_record& f = skarn_faults;
    caution_if(either_side(f.afterburner_failure), "BURNER");
    caution_if(skarn_fault_bit(fault_comms), "COMMS");
    caution_if(skarn_fault_bit(fault_autopilot), "AUTOPILOT");
    caution_if(skarn_fault_bit(fault_recon_pod) && is_sensor_fitted(recon_pod_sensor), "RECON");
    caution_if(skarn_fault_bit(fault_gear_damage), "GEAR");
    caution_if(skarn_fault_bit(fault_hook), "HOOK");
    caution_if(skarn_fault_bit(fault_flaps), "FLAPS");
    caution_if(skarn_fault_bit(fault_gun), "GUN");
    caution_if(skarn_fault_bit(fault_jettison), "JETT");
    caution_if(skarn_fault_bit(fault_ew), "EW");
    caution_if(skarn_fault_bit(fault_iff), "IFF");
    caution_if(skarn_fault_bit(fault_nctr), "NCTR");
    caution_if(skarn_fault_bit(fault_oxygen), "OBOGS DEG");
    caution_if(skarn_fault_bit(fault_radar), "RADAR");
    caution_if(skarn_fault_bit(fault_hud), "HUD");
    caution_if(skarn_fault_bit(fault_ufc), "UFC");
    caution_if(skarn_fault_bit(fault_mpcd), "MPCD");
    caution_if(skarn_fault_bit(fault_flir), "FLIR");
    caution_if(either_side(f.fuel_leak), "FUEL");
    caution_if(skarn_fault_bit(fault_electrical), "GEN");
    caution_if(skarn_condition & condition_altitude_caution, "ALTITUDE");
    update_altitude_caution_sound();
    caution_if(f.engine_fault[0], "L ENG");
    caution_if(f.engine_fault[1], "R ENG");
    caution_if(f.bleed_air_failure[0], "L BLEED");
    caution_if(f.bleed_air_failure[1], "R BLEED");
    caution_if(f.engine_fire[0], "L FIRE");
    caution_if(f.engine_fire[1], "R FIRE");
    caution_if(skarn_fault_bit(fault_apu_fire), "APU FIRE");
    caution_if(skarn_fault_bit(fault_hydraulic_oil), "HYD OIL");
    caution_if(skarn_fault_bit(fault_speedbrake), "SPDBRK");

    if (flaps_state == 1)
        add_cai_advisory("HALF");
    else if (flaps_state == 2)
        add_cai_advisory("FULL");
    if (autopilot_state == 1)
        add_cai_advisory("A/P");
    if (autopilot_heading_mode == ap_hdg_select)
        add_cai_advisory("HSEL");
    if (autopilot_heading_mode == ap_hdg_route || autopilot_heading_mode == ap_hdg_tacan ||
        autopilot_pitch_mode == ap_pitch_route)
        add_cai_advisory("CPLD");
    if (autopilot_pitch_mode == ap_pitch_radar)
        add_cai_advisory("RALT");
    else if (autopilot_pitch_mode == ap_pitch_baro)
        add_cai_advisory("BALT");
}

void display_cai()
{
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    update_cai_indicators();
    set_text_font(&rgb_3x5);
    // 1. Advisories along the bottom.
    set_text_colour(COL_MFD_Y10);
    for (int32_t i = 0; i < advisory_index; i++)
        print_mfd_text(mfd_units(-12.8) + i * mfd_units(8.0), mfd_units(-11.2), cai_advisories[i]);
    // 2. Cautions in rows of three upwards, the whole block blinking.
    if (hud_flash_25_value != 0)
        return;
    set_text_colour(COL_MFD_R10);
    for (int32_t k = 0; k < cautions_index; k++)
        print_mfd_text(mfd_units(-12.8) + (k % 3) * mfd_units(8.0), mfd_units(-8.0) + (k / 3) * 104857,
                       cai_cautions[k]);
}

void update_altitude_caution_sound()
{
    altitude_caution_monitored = 1;
    const int32_t on_ground = model_ground_check != 0, on_deck = skarn_on_carrier != 0;
    // 1. The airborne time runs from the moment the wheels leave the ground or the deck.
    const bool just_left = (!on_ground && altitude_caution_last_ground) || (!on_deck && altitude_caution_last_carrier);
    if (on_ground || on_deck)
        altitude_caution_airborne_time = 0.0f;
    else if (just_left || altitude_caution_airborne_time > 0.0f)
        altitude_caution_airborne_time += static_cast<float>(frame_time);
    else
        altitude_caution_airborne_time = 0.0f;
    // 2-3. The caution.
    const int32_t feet = cockpit_display_values.radar_altitude / 256;
    const int32_t active = !hud_steering_mode[steer_ils] &&
                           (altitude_caution_airborne_time > 10.0f || get_game_flow() == game_flow_quick_start) &&
                           !on_ground && !on_deck && uc_state != 3 && feet <= 200;
    skarn_condition = static_cast<uint16_t>(active ? skarn_condition | condition_altitude_caution
                                                   : skarn_condition & ~condition_altitude_caution);
    // 4. The tone at once with the master caution, then every 5 s.
    if (active && (skarn_condition & condition_master_caution)) {
        if (altitude_caution_tone_time == 0)
            altitude_caution_tone_time = game_clock_time;
        if (static_cast<int64_t>(altitude_caution_tone_time) - game_clock_time < 20) {
            play_cockpit_sound_effect(sound_altitude_tone);
            altitude_caution_tone_time = static_cast<int32_t>(static_cast<uint32_t>(game_clock_time) + 1000u);
        }
    } else {
        altitude_caution_tone_time = 0;
    }
    // 5.
    altitude_caution_last_ground = on_ground;
    altitude_caution_last_carrier = on_deck;
}

} // namespace skarn
