// source/drone/flols.cpp
#include "source/drone/flols.h"

#include <cmath>

#include "library/fx/lights.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"

namespace skarn {

// Turns the position of the landing aircraft into a pattern of lit light classes. Each update
// writes the wanted state into light_on, and export_flols sends just the differences from shown to
// the light system. A landing starts on the first update that finds the deck's landing flag set
// while last_flols_landing_in_progress is still 0; that update looks up the landing point again.
// The flash phase and the wave-off latch live in flols_state between calls.
flols_state_record flols_state;
waypoint_record* drone_landing_point;
int32_t last_flols_landing_in_progress;
int32_t flols_light_switches;

namespace {

constexpr int32_t cell_high = 8, cell_above = 9, cell_on = 10, cell_below = 11, cell_low = 12;
constexpr int32_t datum_class = 13, datum_clear_class = 14, wave_off_class = 15, spare_class = 16;
constexpr int32_t deck_datum = 16640;          // 65 ft
constexpr int32_t flash_ticks = 133;
constexpr int32_t player_aircraft_object = 1318;

// The class must lie in 8 to 16, as the index is not checked: class 10 uses light_on[2].
int32_t& wanted(int32_t light_class) { return flols_state.light_on[light_class - flols_first_class]; }

void clear_wanted()
{
    for (int32_t& on : flols_state.light_on)
        on = 0;
}

// Every class switched off at once, as at a new landing or the end of one.
void all_classes_off()
{
    clear_wanted();
    // These calls go out whatever shown says, so lights and record agree again even if they had
    // drifted apart. They are not counted in flols_light_switches.
    for (int32_t i = 0; i < flols_classes; i++) {
        turn_light_class_off(flols_first_class + i);
        flols_state.shown[i] = 0;
    }
    export_flols();
}

waypoint_record* landing_point_of(drone_record* aircraft)
{
    return aircraft ? get_next_waypoint_of_type(aircraft->first_waypoint, waypoint_carrier_landing) : nullptr;
}

// The flight-start reset without the latch: a landing that ends keeps the memory of a wave-off.
void reset_lights_status()
{
    all_classes_off();
    drone_landing_point = landing_point_of(user_drone);
    last_flols_landing_in_progress = 0;
}

// The cell that shows an elevation in degrees.
int32_t cell_for(double e)
{
    // The lower edge belongs to the cell and the middle bands are 0.34 degrees wide, so the tests
    // must run from high to low.
    if (e >= 3.51)
        return cell_high;
    if (e >= 3.17)
        return cell_above;
    if (e >= 2.83)
        return cell_on;
    if (e >= 2.49)
        return cell_below;
    return cell_low;
}

} // namespace

void initialise_flols_lights_status()
{
    // A wave-off belongs to its flight: the next one starts with the latch clear.
    flols_state.wave_off_latch = 0;
    reset_lights_status();
}

void initialise_flols(drone_record* landing_aircraft)
{
    all_classes_off();
    drone_landing_point = landing_point_of(landing_aircraft);
}

void export_flols()
{
    for (int32_t i = 0; i < flols_classes; i++) {
        int32_t on = flols_state.light_on[i] ? 1 : 0;
        if (on == flols_state.shown[i])
            continue;
        if (on)
            turn_light_class_on(flols_first_class + i);
        else
            turn_light_class_off(flols_first_class + i);
        flols_state.shown[i] = on;
        flols_light_switches++;
    }
}

void deinitialise_flols()
{
    all_classes_off();
}

void update_flols(carrier_deck_record* deck, drone_record* landing_aircraft)
{
    flols_state_record& f = flols_state;
    // 1.
    if (!deck)
        return;
    if (!landing_aircraft || !drone_landing_point) {
        // This also looks up the player's landing point again, so a later update can get past this
        // test once there is one.
        reset_lights_status();
        return;
    }

    // 2.
    if (game_clock_time - f.last_toggle > flash_ticks) {
        f.flash_phase ^= 1;
        f.last_toggle = game_clock_time;
    }

    // 3.
    if (!deck->landing_in_progress) {
        clear_wanted();
        export_flols();
        last_flols_landing_in_progress = 0;
        f.previous_flash_phase = f.flash_phase;
        return;
    }

    // 4.
    if (!last_flols_landing_in_progress)
        initialise_flols(landing_aircraft);
    const waypoint_record* l = drone_landing_point;
    // The landing flag stays 0 here, so the landing has not started as far as the next update is
    // concerned.
    if (!l) {
        f.previous_flash_phase = f.flash_phase;
        return;
    }

    // 5. Over the landing point itself the elevation is 90 degrees: the top cell.
    const viewpoint& p = landing_aircraft->position;
    // The unsigned subtraction wraps instead of overflowing, and the squares of the signed results
    // fit in 64 bits.
    int64_t dx = static_cast<int32_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(l->x));
    int64_t dy = static_cast<int32_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(l->y));
    uint64_t square = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    double r = isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32));
    // At 1,000 ft out (256000) and 55 ft above the datum (14080) the angle is about 3.15 degrees,
    // which lights cell 10.
    double h = static_cast<double>(p.z) - deck_datum;
    double elevation = std::atan2(h, r) * 57.296;

    // 6.
    if (model_aborted_landing && get_drone_object_number(landing_aircraft) == player_aircraft_object)
        f.wave_off_latch = 1;

    // 7.
    if (!f.wave_off_latch)
        wanted(wave_off_class) = 0;
    else if (f.flash_phase && !f.previous_flash_phase)
        wanted(wave_off_class) = 1;
    else if (!f.flash_phase && f.previous_flash_phase)
        wanted(wave_off_class) = 0;
    wanted(spare_class) = 0;
    wanted(datum_class) = 1;
    wanted(datum_clear_class) = f.wave_off_latch ? 0 : 1;

    // 8.
    for (int32_t c = cell_high; c <= cell_low; c++)
        wanted(c) = 0;
    wanted(cell_for(elevation)) = 1;

    // 9.
    export_flols();
    // Set after the export, so the next update does not start the landing again and blank the
    // lights.
    last_flols_landing_in_progress = 1;
    f.previous_flash_phase = f.flash_phase;
}

} // namespace skarn
