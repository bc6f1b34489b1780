// source/models/fuel.cpp
#include "source/models/fuel.h"

#include "source/gameloop.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps the contents of nine tanks, six internal and three external, and chooses which one each
// engine draws from. initialise_fuel_tanks sets everything up for the chosen load; after that
// get_all_Skarn_fuel matches the external tanks to the stores still fitted and sums the contents,
// while determine_fuel_tank_status moves the feed on as tanks run dry and steps the fuel dump. The
// feed reads tank contents but does not reduce them; it publishes tank indices, starvation flags
// and dump rates. Stages and empty flags carry over between calls, so the set-up must run before a
// new flight.
int32_t active_left_engine_tank, active_right_engine_tank;
int32_t left_engine_fuel_stage, right_engine_fuel_stage;
int32_t external_tank_empty[3];
float initial_fuel_levels[8];
int32_t internal_fuel_jettison_in_progress, internal_fuel_jettison_complete;
float internal_fuel_jettison_timer;
float left_internal_fuel_jettison_rate, right_internal_fuel_jettison_rate;

const float fuel_load_table[fuel_load_levels][6] = {
    {1250, 780, 880, 1150, 0, 0},
    {1860, 1270, 1370, 1650, 460, 460},
    {2000, 1480, 1630, 2990, 460, 460},
    {2810, 2210, 1780, 3130, 770, 770},
    {3780, 2700, 1680, 4800, 770, 770},
};
// Each total is the sum of the matching row of fuel_load_table, so the two must change together:
// level 0 is 1250 + 780 + 880 + 1150 = 4060.
static const double fuel_load_totals[fuel_load_levels] = {4060, 7070, 9020, 11470, 14500};

// What each station held at the last check, so that a tank's disappearance can be told from a
// station that was already bare.
static int32_t previous_external_tank_kind[3];
// Lets the first update of a dump restart its timer.
static int32_t jettison_was_in_progress;

constexpr double full_internal_fuel = 14500.0;
constexpr int32_t small_tank_store = 6, large_tank_store = 7;
// The pod stations that can carry a tank, and the tank index each feeds.
static const int32_t tank_stations[3] = {0, 2, 4};
constexpr int32_t first_external_tank = 6;
// The internal feed of each engine, by stage: tanks 5, 1, 2 and 6, 4, 3.
static const int32_t left_feed[3] = {4, 0, 1}, right_feed[3] = {5, 3, 2};

static fuel_block& fuel() { return model.fuel; }

void set_tank_properties(fuel_tank_record* tank, int32_t number, double amount, int32_t flag)
{
    tank->tank_number = number;
    // Capacity and contents get the same amount, so a tank set here is full; an amount of 0 makes
    // one that can hold nothing.
    tank->tank_capacity = tank->tank_contents = amount;
    tank->tank_flag = flag;
}

void check_for_external_tanks()
{
    fuel_block& f = fuel();
    f.external_tanks_fitted = 0;
    for (int32_t s = 0; s < 3; s++) {
        int32_t type = vek_sensors.station[tank_stations[s]].type;
        int32_t kind = type == small_tank_store ? 1 : type == large_tank_store ? 2 : 0;
        // 0 is no tank, 1 small and 2 large. The contents are cleared just on the change from
        // fitted to bare, and a newly fitted tank is not filled here.
        f.external_tank_kind[s] = kind;
        if (kind)
            f.external_tanks_fitted = 1;
        // A tank jettisoned takes its fuel with it.
        if (!kind && previous_external_tank_kind[s])
            f.tanks[first_external_tank + s].tank_contents = 0.0;
        previous_external_tank_kind[s] = kind;
    }
}

void initialise_fuel_levels()
{
    // An unknown load level leaves the previous amounts in place.
    if (current_fuel_load < 0 || current_fuel_load >= fuel_load_levels)
        return;
    for (int32_t i = 0; i < 6; i++)
        initial_fuel_levels[i] = fuel_load_table[current_fuel_load][i];
    initial_fuel_levels[6] = static_cast<float>(small_external_tank_fuel);
    initial_fuel_levels[7] = static_cast<float>(large_external_tank_fuel);
}

void fill_all_fuel_tanks()
{
    fuel_block& f = fuel();
    for (int32_t i = 0; i < 6; i++)
        set_tank_properties(&f.tanks[i], i + 1, initial_fuel_levels[i], 0);
    for (int32_t s = 0; s < 3; s++) {
        // Relies on check_for_external_tanks having set the kinds and on initialise_fuel_levels
        // having set the amounts.
        int32_t kind = f.external_tank_kind[s];
        double amount = kind == 1 ? initial_fuel_levels[6] : kind == 2 ? initial_fuel_levels[7] : 0.0;
        set_tank_properties(&f.tanks[first_external_tank + s], first_external_tank + s + 1, amount, 0);
        external_tank_empty[s] = kind ? 0 : 1;
    }
}

static double sum_contents(int32_t first, int32_t count)
{
    double sum = 0.0;
    for (int32_t i = first; i < first + count; i++)
        sum += fuel().tanks[i].tank_contents;
    return sum;
}

double get_current_internal_fuel() { return sum_contents(0, 6); }
double get_current_external_fuel() { return sum_contents(first_external_tank, 3); }

double get_all_Skarn_fuel()
{
    fuel_block& f = fuel();
    // Checked before summing, so that fuel in a tank just dropped no longer counts.
    check_for_external_tanks();
    f.internal_fuel = get_current_internal_fuel();
    f.external_fuel = get_current_external_fuel();
    f.total_fuel = f.internal_fuel + f.external_fuel;
    return f.total_fuel;
}

void initialise_fuel_tanks(fuel_block* f)
{
    // The order matters: the kinds decide which external tanks the fill gives fuel, and the totals
    // need filled tanks.
    check_for_external_tanks();
    initialise_fuel_levels();
    fill_all_fuel_tanks();
    f->total_fuel = get_all_Skarn_fuel();
    // The internal maximum stays at 14500 whatever the load. Level 0 with two small tanks gives a
    // total of 4060 + 4500 = 8560 against a maximum of 19000.
    f->max_internal_fuel = full_internal_fuel;
    f->max_external_fuel = f->external_tanks_fitted ? get_current_external_fuel() : 0.0;
    f->max_total_fuel = f->max_internal_fuel + f->max_external_fuel;
    left_engine_fuel_stage = right_engine_fuel_stage = 0;
    // Overrides the flags the fill has just set for bare stations; the external feed raises them
    // again when it finds a tank with no contents.
    for (int32_t& e : external_tank_empty)
        e = 0;
    f->left_engine_starved = f->right_engine_starved = 0;
    internal_fuel_jettison_in_progress = internal_fuel_jettison_complete = 0;
    internal_fuel_jettison_timer = 0.0f;
    left_internal_fuel_jettison_rate = right_internal_fuel_jettison_rate = 0.0f;
    jettison_was_in_progress = 0;
    active_left_engine_tank = left_feed[0];
    active_right_engine_tank = right_feed[0];
}

static int32_t tank_is_empty(int32_t index) { return fuel().tanks[index].tank_contents <= 0.0; }

// One step of an engine's internal feed: an empty tank moves the stage on, at most once a call;
// past the last tank the engine starves on it.
static int32_t internal_feed(int32_t& stage, const int32_t* feed, int32_t& starved)
{
    // At load level 0 tanks 5 and 6 hold nothing, so the first internal call for each engine moves
    // straight to stage 1. Stage 3 means that the last tank is dry as well, and it stays there
    // until the next set-up.
    if (stage < 3 && tank_is_empty(feed[stage]))
        stage++;
    if (stage >= 3) {
        starved = 1;
        return feed[2];
    }
    return feed[stage];
}

void determine_fuel_tank_status()
{
    fuel_block& f = fuel();
    const ground_block& g = model.ground;

    // 1.
    int32_t all_empty = external_tank_empty[0] && external_tank_empty[1] && external_tank_empty[2];

    // The external tanks feed in flight; with wheels on the ground or a deck the engines use the
    // internal ones. The flags date from the previous call, so the change to internal feed comes
    // one call after the last external tank is found dry.
    if (!g.on_ground && !g.on_deck && f.external_tanks_fitted && !all_empty) {
        // 2. External feed: 7 and 9, then both from 8.
        int32_t left = first_external_tank, right = first_external_tank + 2, centre = first_external_tank + 1;
        if (tank_is_empty(left)) {
            external_tank_empty[0] = 1;
            left = centre;
        }
        if (tank_is_empty(right)) {
            external_tank_empty[2] = 1;
            right = centre;
        }
        // The centre tank is marked dry once both outer tanks are, because until then it may still
        // be unused.
        if (left == centre && right == centre && tank_is_empty(centre))
            external_tank_empty[1] = 1;
        active_left_engine_tank = left;
        active_right_engine_tank = right;
    } else {
        // 3. Internal feed.
        active_left_engine_tank = internal_feed(left_engine_fuel_stage, left_feed, f.left_engine_starved);
        active_right_engine_tank = internal_feed(right_engine_fuel_stage, right_feed, f.right_engine_starved);
    }

    // 4.
    if (internal_fuel_jettison_in_progress && !internal_fuel_jettison_complete)
        update_internal_fuel_jettison_rate();
}

void initiate_internal_fuel_jettison()
{
    // Quick starts and deathmatches have no dump, and a completed one cannot be started again
    // before the next set-up.
    int32_t flow = get_game_flow();
    if (flow == game_flow_quick_start || flow == game_flow_deathmatch || internal_fuel_jettison_complete)
        return;
    internal_fuel_jettison_in_progress = 1;
}

void update_internal_fuel_jettison_rate()
{
    if (!jettison_was_in_progress)
        internal_fuel_jettison_timer = 0.0f;
    jettison_was_in_progress = internal_fuel_jettison_in_progress;
    internal_fuel_jettison_timer += static_cast<float>(frame_time);
    // The valves open over five seconds: 2 s gives 0.4, and from 5 s on the rate is 1.
    float rate = internal_fuel_jettison_timer < 5.0f ? internal_fuel_jettison_timer * 0.2f : 1.0f;
    left_internal_fuel_jettison_rate = right_internal_fuel_jettison_rate = rate;

    // The dump stops 100 lb above the bingo level.
    if (cockpit_display_values.bingo_fuel_level + 100.0 > model_current_internal_fuel) {
        // With a bingo level of 2000 the dump ends below 2100. Setting complete keeps
        // determine_fuel_tank_status from calling this again.
        left_internal_fuel_jettison_rate = right_internal_fuel_jettison_rate = 0.0f;
        internal_fuel_jettison_complete = 1;
        return;
    }
    const fuel_block& f = fuel();
    // A starved side stops dumping while the other goes on; the dump is complete when both are
    // starved.
    if (f.left_engine_starved) {
        left_internal_fuel_jettison_rate = 0.0f;
        if (f.right_engine_starved) {
            right_internal_fuel_jettison_rate = 0.0f;
            internal_fuel_jettison_complete = 1;
        }
    } else if (f.right_engine_starved) {
        right_internal_fuel_jettison_rate = 0.0f;
    }
}

double get_default_fuel_load_for_route(int32_t have_route, double route_length)
{
    static const double limits[4] = {30.0, 100.0, 170.0, 240.0};
    int32_t level = 4;
    if (have_route) {
        double miles = route_length / world_units_per_nautical_mile;
        level = 0;
        // A length equal to a limit belongs to the next level: 30 miles gives level 1, and 120
        // miles gives level 2, or 9020 lb. Without a route the level stays 4.
        while (level < 4 && !(miles < limits[level]))
            level++;
    }
    current_fuel_load = level;
    return fuel_load_totals[level];
}

// The task and waypoint records come later: until then there is no user task, so the full load.
double get_default_fuel_load()
{
    return get_default_fuel_load_for_route(0, 0.0);
}

double select_fuel_load(int32_t level)
{
    if (level < 0 || level >= fuel_load_levels)
        return 0.0;
    // Reports the total alone and leaves current_fuel_load as it was.
    return fuel_load_totals[level];
}

} // namespace skarn
