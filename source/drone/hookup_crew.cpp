// source/drone/hookup_crew.cpp
#include "source/drone/hookup_crew.h"

#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/crew_logic.h"
#include "source/drone/deck_crew.h"
#include "source/drone/deck_planes.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/speech.h"

namespace skarn {

// Moves one catapult crew member per call through a small state machine held in two records: the
// slot's state says what he does now (17 signals, 28 walks, 32 rests) and the station's stage says
// which leg of the job he is on. Stage 1 leads to 2 and then to 0, with a signal after each of
// those arrivals before the next walk. A landing cuts in with stage 20. The first of a pair to
// finish stage 1 also moves the other on.
constexpr uint8_t station_hold = 1;
constexpr int32_t arrived_distance = 1536;     // 6 ft
constexpr int32_t hazard_range = 11520;        // 45 ft
constexpr int32_t ingestion_range = 5120;      // 20 ft

// The turn is carried out by carrier_perform_action_states, which adds the ship's heading back.
// With the ship on 90 degrees and 120 wanted, 30 is stored; unsigned wrap-around keeps this right
// across north.
void face_world_heading(carrier_deck_record* deck, int32_t crew, uint32_t heading)
{
    drone_record* d = deck->crew[crew].drone;
    human_record* h = get_human_record(d);
    if (!h || d->heading == heading)
        return;
    // The human model keeps a crew member's wanted heading relative to the ship.
    d->desired_heading = heading - (deck->carrier ? deck->carrier->heading : 0u);
    h->action_state = 11;
}

// Flipping the lowest bit pairs an even number with the next odd one: 14 gives 15 and 15 gives 14.
static int32_t partner_in_pair(int32_t crew)
{
    return crew ^ 1;
}

// Stage 1 or 2 completes once the crew member faces forward; the hold flag makes it signal once.
static bool faces_forward(carrier_deck_record* deck, int32_t crew)
{
    const uint32_t forward = deck->carrier ? deck->carrier->heading : 0u;
    face_world_heading(deck, crew, forward);
    return check_the_angle(deck->crew[crew].drone->heading, forward, 10) != 0;
}

static void walk_to_target(carrier_deck_record* deck, int32_t crew, human_record* h)
{
    crew_station_record& s = deck->stations[crew];
    if (!walked_within(deck, crew, h, arrived_distance))
        return;
    switch (s.stage) {
    case 1:
        if (faces_forward(deck, crew)) {
            s.stage = 2;
            s.flags |= station_hold;
            crew_station_record& p = deck->stations[partner_in_pair(crew)];
            // The partner is moved on even if he is still walking. His hold flag turns his next
            // pass into a signal, after which signal() gives him his own secondary points.
            if (p.stage != 2) {
                p.stage = 2;
                p.flags |= station_hold;
            }
        }
        break;
    case 2:
        if (faces_forward(deck, crew)) {
            s.stage = 0;
            s.flags |= station_hold;
        }
        break;
    case 0:
        face_world_heading(deck, crew,
                           static_cast<uint32_t>(set_heading(crew)) * angle_per_degree +
                               (deck->carrier ? deck->carrier->heading : 0u));
        break;
    default:
        break;
    }
}

static void signal(carrier_deck_record* deck, int32_t crew, human_record* h)
{
    carrier_object_slot& c = deck->crew[crew];
    crew_station_record& s = deck->stations[crew];
    if (!signal_finished(h, 16, 22))
        return;
    // Only the signal that closes stage 1 opens a walk to the secondary points. After the one that
    // closes stage 2 the target stays until the catapult is free.
    if (s.stage == 2) {
        set_secondary_goto_points(deck, crew);
        if ((crew == 14 || crew == 15) && deck->crew[13].partner == crew_player_partner)
            play_radio_sample(0, 460, 0, 0, 3);
    }
    s.flags &= static_cast<uint8_t>(~station_hold);
    c.state = 28;
}

static void rest(human_record* h)
{
    if (h->move_state == 29)
        return;
    h->move_state = h->action_state = 0;
    h->flags &= ~human_flag_arrived;
    h->animation_clock = 0;
    h->fidget_time = game_clock_time + 1000;
}

void process_non_dynamic_cat_crew(carrier_deck_record* deck, int32_t crew)
{
    carrier_object_slot& c = deck->crew[crew];
    crew_station_record& s = deck->stations[crew];
    human_record* h = get_human_record(c.drone);
    if (!h)
        return;
    catapult_record& cat = deck->catapults[s.catapult_number & 3];
    // 1. Landing recovery.
    if (deck->landing_in_progress == 1 && crew > 7)
        s.stage = 20;
    if (s.stage == 20) {
        set_landing_positions(deck, crew);
        c.state = 28;
    }
    // 2. Hook-up.
    if (cat.occupied == 1 && c.state != 28 && s.stage == 1) {
        // State 28, set below, keeps this block from running again while the walk lasts.
        cat.deflector_up = 1;
        set_non_dynamic_cat_crew_nose_wheel_way_point(deck, crew);
        c.state = 28;
        if (crew == 14 || crew == 15)
            deck->stations[13].stage = 3;
    }
    // 3. Going home.
    if (cat.occupied == 0 && !(s.flags & station_hold) && s.stage == 0) {
        // The hold flag must be clear first, so the last signal is finished before he leaves.
        set_home_target(deck, crew);
        c.state = 28;
    }
    // 4.
    if (s.flags & station_hold)
        c.state = 17;
    // 5. Hazards of the player's jet; crew 14 and 15 are safe once the bar is linked.
    if (skarn_on_carrier) {
        if (s.launch_bar == 0 && !s.struck) {
            const int32_t d = distance_from_player(deck, crew);
            if (d <= hazard_range) {
                work_out_that_avoidance_point(deck, crew);
                club_me_with_that_wing(deck, crew);
            }
            if (d <= ingestion_range)
                suck_that_bugger_up(deck, crew);
        }
        handle_the_killing_fields(deck, crew);
    }
    // 6. By state.
    switch (c.state) {
    // A held member gets here even if a step above chose a walk, because the hold test comes after
    // those steps and overwrites the state.
    case 17:
        signal(deck, crew, h);
        break;
    case 28:
        walk_to_target(deck, crew, h);
        break;
    case 32:
        rest(h);
        break;
    default:
        break;
    }
}

} // namespace skarn
