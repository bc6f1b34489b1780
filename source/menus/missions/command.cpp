// source/menus/missions/command.cpp
#include "source/menus/missions/command.h"

#include <cstdlib>
#include <cstring>

#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"

namespace skarn {

// Decides by random draws which tasks and drones of a mission stay in play, and keeps the
// debriefing settings the mission reader fills in. All draws advance one shared seed in list
// order, each task before its own drones, so the same seed and the same lists give the same
// forces. The generator has to be seeded before the first draw.
uint32_t command_random_number_seed;
int32_t save_campaign_mission_number;
debrief_configuration_record debrief_configuration;

void seed_command_random_number(uint32_t seed)
{
    command_random_number_seed = seed;
}

void seed_command_random_number_from_clock()
{
    seed_command_random_number(static_cast<uint32_t>(fast_clock()));
}

int32_t command_random_number()
{
    command_random_number_seed = command_random_number_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((command_random_number_seed >> 16) & 0x7FFF);
}

// A percentage fails its draw when it lies below the draw modulo 100.
static bool draw_fails(int32_t percentage)
{
    // Draws run from 0 to 99: 30 passes on 0-30 and fails on 31-99, 0 still passes on a draw of 0,
    // and 99 cannot fail.
    return percentage < command_random_number() % 100;
}

static void draw_drones(task_record* task)
{
    for (drone_record* d = task->first_drone; d;) {
        // The link is taken first, because destroy_drone may release the record.
        drone_record* next = d->next;
        const int32_t percentage = d->random_drone;
        if (percentage != 100) {
            if (!d->first_member) {
                if (draw_fails(percentage))
                    destroy_drone(d, 1);
            } else {
                uint32_t status = static_cast<uint32_t>(d->destroyed_status);
                if (draw_fails(percentage))
                    status |= 1u;
                // Members are numbered from 1 in the order of the formation list.
                int32_t n = 1;
                // Bit 0 is the leader's, so the 32-bit status has room for 31 members; the limit
                // also keeps the shift below 32.
                for (drone_record* m = d->first_member; m && n < 32; m = m->next, n++)
                    if (draw_fails(percentage))
                        status |= 1u << n;
                d->destroyed_status = static_cast<int32_t>(status);
            }
        }
        d = next;
    }
}

void draw_random_tasks_and_drones(task_record* first_task)
{
    for (task_record* t = first_task; t;) {
        task_record* next = t->next;
        // A task at 100 takes no draw and leaves the generator where it was; so do the drones of a
        // destroyed task.
        if (t->random_task != 100 && draw_fails(t->random_task))
            destroy_task(t, 1);
        else
            draw_drones(t);
        t = next;
    }
}

void select_random_tasks_in_qs_or_training_mission(task_record* first_task)
{
    seed_command_random_number_from_clock();
    draw_random_tasks_and_drones(first_task);
}

void set_debrief_logic_string(int32_t number, const char* text)
{
    if (number < 1 || number > 4)
        return;
    char*& slot = debrief_configuration.logic_strings[number - 1];
    std::free(slot);
    slot = text ? strdup(text) : nullptr;
}

void initialise_debrief_configuration()
{
    // The strings go before the record is zeroed, or their pointers would be lost.
    for (char*& s : debrief_configuration.logic_strings)
        std::free(s);
    debrief_configuration = {};
}

void destroy_all_interceptor_sector_records() { note_call("destroy_all_interceptor_sector_records"); }

void calculate_user_squadron_carrier_take_off_delays(task_record*)
{
    note_call("calculate_user_squadron_carrier_take_off_delays");
}

} // namespace skarn
