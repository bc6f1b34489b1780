// tests/support/mission_builder.h
// Missions made in a test through the game's own record functions: tasks, drones with their
// formations and routes, and target records, over the generated shape library or a whole war
// zone. The statics of each test process start fresh, so a test builds from empty lists.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/config/prefs.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/maps/targets.h"
#include "tests/support/file_tree.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

namespace test_support {

// The shape library of the generated tree and the maths tables, which every drone needs (each
// drone is built as a 3D object); no display, no terrain.
struct drone_shapes {
    file_tree user;
    skarn::visual_initialisation_record record{};

    drone_shapes()
    {
        skarn::initialise_maths_library();
        skarn::register_read_only_path(SKARN_TEST_DATA);
        platform::set_user_folder(user.root.c_str());
        skarn::set_preferences_filename("prefs.cfg");
        std::strcpy(record.data_directory, "3DDATA\\");
        std::strcpy(record.war_zone_directory, (std::string(datagen::fixture_war_zone) + "\\").c_str());
        skarn::visual_initialisation = &record;
        skarn::initialise_3d_objects();
    }
};

// The whole fixture island as the game loads it, for routes that meet the terrain.
inline void load_island(skarn::visual_initialisation_record* record)
{
    load_war_zone(record, datagen::fixture_war_zone);
}

inline skarn::task_record* make_task(int32_t side, int32_t type)
{
    skarn::task_record* task = skarn::create_task();
    skarn::set_task_side(task, side);
    skarn::set_task_type(task, type);
    return task;
}

// A drone of the task at a position; a shape of 0 keeps the set-up shape.
inline skarn::drone_record* make_drone(skarn::task_record* task, int32_t shape = 0, int32_t x = 0, int32_t y = 0,
                                       int32_t z = 0)
{
    skarn::drone_record* drone = skarn::create_drone(task);
    if (shape)
        skarn::set_drone_object_number(drone, shape);
    skarn::set_drone_position(drone, x, y, z);
    return drone;
}

struct route_point {
    int32_t type;
    int32_t x, y, z;
    int32_t speed = 0;
};

// Appends the points to the drone's route (types, positions and speeds as given, heights not
// raised to the terrain) and returns the first waypoint appended.
inline skarn::waypoint_record* add_route(skarn::drone_record* drone, std::initializer_list<route_point> points)
{
    skarn::waypoint_record* first = nullptr;
    for (const route_point& p : points) {
        skarn::waypoint_record* w = skarn::append_waypoint(drone);
        w->type = p.type;
        w->x = p.x;
        w->y = p.y;
        w->z = p.z;
        w->speed = p.speed;
        if (!first)
            first = w;
    }
    return first;
}

// The place of a waypoint in the drone's route, 0 the first; -1 when it is not on it.
inline int32_t waypoint_index(const skarn::drone_record* drone, const skarn::waypoint_record* waypoint)
{
    int32_t i = 0;
    for (const skarn::waypoint_record* w = drone->first_waypoint; w; w = w->next, ++i)
        if (w == waypoint)
            return i;
    return -1;
}

// A carrier waypoint naming its carrier by id, as a mission file does.
inline skarn::waypoint_record* add_carrier_waypoint(skarn::drone_record* drone, int32_t type,
                                                    const skarn::drone_record* carrier)
{
    skarn::waypoint_record* w = skarn::append_waypoint(drone);
    w->type = type;
    w->carrier_id = carrier->id_number;
    return w;
}

// A target record of a side and category (an installation record, owned by the caller) put
// into the target lists.
inline void list_target_record(skarn::target_record* record, int32_t side, int32_t category,
                               int32_t installation = 0)
{
    record->side = side;
    record->category = static_cast<uint32_t>(category) << 16;
    record->major_installation = installation;
    skarn::add_target_record_to_list(record);
}

// The drone's own target record put into the lists of its task's side.
inline void list_own_target_record(skarn::drone_record* drone, int32_t category, int32_t installation = 0)
{
    list_target_record(&drone->own_target, drone->task->side, category, installation);
}

// A waypoint that attacks a target record, the drone entered in the record's drone list.
inline void attack_target_record(skarn::waypoint_record* waypoint, skarn::target_record* record)
{
    waypoint->target = record;
    skarn::create_drone_list_record(record, waypoint->drone);
}

} // namespace test_support
