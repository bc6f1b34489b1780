// tests/source/drone/tidy_test.cpp
// The tidy passes after a whole list of tasks is destroyed: random missions over two task lists,
// then every record left must sit in the lowest pool entries with every link into it repaired.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/maps/targets.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

struct tidy_passes : testing::TestWithParam<uint32_t> {
    test_support::drone_shapes shapes;
};

// The records live outside the drone pool, so the passes have no reason to move them; their
// address range alone later tells them from a drone's own target.
constexpr int32_t installation_records = 12;
target_record installations[installation_records];

// What a kept drone must still be after the passes, by its id number.
struct signature {
    // Drones change pool entries during the passes, so the expectations are plain values, with no
    // pointer into the pool among them.
    int32_t waypoints, members, x;
    std::vector<int32_t> route_x;
    // The sum of the id numbers of the carriers on the route, with 0 for a waypoint without one.
    // Waypoints bound for drones 4 and 9 give 13, wherever those two records end up.
    int32_t carrier_ids;
    bool own_listed;
    bool in_map;
};

// Two independent task lists share one set of pools, so their records end up interleaved. List 1
// is kept and list 0 destroyed, which leaves the holes that the passes must close.
struct mission {
    std::mt19937 random;
    task_record* heads[2] = {};
    // Holds raw pointers across steps, so no step may destroy a member: the single-drone case
    // skips carriers, and a task that holds one is left alone.
    std::set<drone_record*> carriers;
    // Numbers start at 1 and are not reused, because they identify a drone after its record has
    // moved and serve as the key of the expected map.
    int32_t next_id = 1;

    explicit mission(uint32_t seed) : random(seed) {}

    // Gives 0 to n - 1. The caller must pass a positive n, since the remainder by zero is
    // undefined; hence the emptiness checks before the picks from vectors.
    int32_t pick(int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); }

    std::vector<task_record*> tasks(int32_t list)
    {
        std::vector<task_record*> v;
        for (task_record* t = heads[list]; t; t = t->next)
            v.push_back(t);
        return v;
    }

    // Follows only the tasks' own chains. Formation members hang from first_member and are not
    // returned, so no step picks one directly.
    std::vector<drone_record*> drones(int32_t list)
    {
        std::vector<drone_record*> v;
        for (task_record* t : tasks(list))
            for (drone_record* d = t->first_drone; d; d = d->next)
                v.push_back(d);
        return v;
    }

    // Restricting the choice to one list keeps a carrier link within that list. A kept waypoint
    // therefore cannot refer to a carrier that goes away with the other list.
    std::vector<drone_record*> list_carriers(int32_t list)
    {
        std::vector<drone_record*> v;
        for (drone_record* d : drones(list))
            if (carriers.count(d))
                v.push_back(d);
        return v;
    }

    task_record* new_task()
    {
        task_record* t = create_task();
        set_task_side(t, 1 + pick(2));
        set_task_type(t, pick(26));
        return t;
    }

    // One drone in three gets formation type 11 or 12, the two entries the test installs; the rest
    // get 0. Only the drone itself is numbered here, so its members are checked by count.
    drone_record* new_drone(task_record* t)
    {
        drone_record* d = create_drone(t);
        d->id_number = next_id++;
        set_drone_formation_type(d, pick(3) == 0 ? 11 + pick(2) : 0);
        return d;
    }

    // Adds one to four waypoints. Of six equally likely kinds, 0 flies to a carrier, 1 attacks an
    // installation, 2 attacks a carrier's own target record, and 3 to 5 stay plain. Kinds 0 and 2
    // also fall back to plain when the list has no carrier.
    void add_waypoints(int32_t list, drone_record* d)
    {
        std::vector<drone_record*> c = list_carriers(list);
        int32_t n = 1 + pick(4);
        for (int32_t i = 0; i < n; i++) {
            waypoint_record* w = append_waypoint(d);
            w->x = pick(1 << 28);
            w->y = pick(1 << 28);
            w->speed = pick(3) * 1000;
            int32_t kind = pick(6);
            // A carrier is not given an approach to a carrier, so it cannot be sent to itself.
            if (kind == 0 && !c.empty() && !carriers.count(d)) {
                drone_record* carrier = c[static_cast<size_t>(pick(static_cast<int32_t>(c.size())))];
                w->type = waypoint_carrier_approach;
                w->carrier = carrier;
                // The number is stored beside the pointer. After the passes the two must still
                // agree, which tells a link to the right drone from one to some other live entry.
                w->carrier_id = carrier->id_number;
            } else if (kind == 1) {
                test_support::attack_target_record(w, &installations[pick(installation_records)]);
            } else if (kind == 2 && !c.empty()) {
                drone_record* carrier = c[static_cast<size_t>(pick(static_cast<int32_t>(c.size())))];
                if (carrier->own_target.in_use)
                    test_support::attack_target_record(w, &carrier->own_target);
            }
        }
    }

    // A drone already in a sector list is left alone: placing it twice would link the same node
    // again, and moving it would part its position from the sector it is listed under.
    void place_in_map(drone_record* d)
    {
        if (d->object.map_list)
            return;
        set_drone_position(d, pick(1 << 28), pick(1 << 28), 0);
        place_mobile_object(&d->object);
    }

    // One random operation on one list. The library works on the global first_planned_task, so the
    // list's head is lent to it for the step and taken back at the end.
    void step(int32_t list)
    {
        first_planned_task = heads[list];
        std::vector<task_record*> t = tasks(list);
        std::vector<drone_record*> d = drones(list);
        // An empty list can only gain a task. This also keeps any_task from picking out of an
        // empty vector; any_drone relies on the checks in the cases that use it.
        int32_t op = t.empty() ? 0 : pick(10);
        auto any_task = [&] { return t[static_cast<size_t>(pick(static_cast<int32_t>(t.size())))]; };
        auto any_drone = [&] { return d[static_cast<size_t>(pick(static_cast<int32_t>(d.size())))]; };
        switch (op) {
        case 0:
            new_task();
            break;
        case 1:
        case 2: {
            drone_record* n = new_drone(any_task());
            // At most eight carriers exist over both lists together. Each is given a target record
            // at once, so that waypoints of kind 2 have something to attack.
            if (pick(5) == 0 && carriers.size() < 8) {
                carriers.insert(n);
                test_support::list_own_target_record(n, pick(17), pick(4));
            }
            break;
        }
        case 3:
            if (!d.empty())
                add_waypoints(list, any_drone());
            break;
        case 4:
            if (!d.empty()) {
                drone_record* s = any_drone();
                // The copy goes to a task of the same list and gets a fresh number, since a second
                // drone with the same one would fail the uniqueness check on the expected map.
                if (!carriers.count(s))
                    copy_drone(s, any_task())->id_number = next_id++;
            }
            break;
        case 5:
            if (!d.empty()) {
                drone_record* s = any_drone();
                if (!carriers.count(s))
                    destroy_drone(s, 0);
            }
            break;
        case 6:
            if (!d.empty()) {
                drone_record* s = any_drone();
                // The in_use check keeps a record from being linked into the target lists a second
                // time.
                if (!carriers.count(s) && !s->own_target.in_use)
                    test_support::list_own_target_record(s, pick(17), pick(4));
            }
            break;
        case 7:
            if (!d.empty())
                place_in_map(any_drone());
            break;
        case 8: {
            task_record* s = any_task();
            bool holds_carrier = false;
            for (drone_record* x = s->first_drone; x; x = x->next)
                holds_carrier = holds_carrier || carriers.count(x);
            // The draw is made only when the task holds no carrier, and only a 0 lets it be
            // destroyed, so one eligible task in three goes.
            if (holds_carrier || pick(3))
                break;
            destroy_task(s, 0);
            break;
        }
        case 9:
            if (!d.empty()) {
                // The selections are taken from whichever list this step works on, so at the end
                // some may point at drones about to be destroyed and others at drones about to
                // move.
                set_current_drone(any_drone());
                drone_record** selections[] = {&user_drone, &debug_drone, &camera_drone, &last_drone};
                *selections[pick(4)] = any_drone();
                if (any_drone()->first_waypoint)
                    set_current_waypoint(any_drone()->first_waypoint);
            }
            break;
        }
        // Creating or destroying a task may have changed the head, so it is read back before the
        // other list takes its turn.
        heads[list] = first_planned_task;
    }
};

// The count is an exclusive bound, so an address past the kept records fails even if it lies
// inside the array. The range is tested before in_use is read.
bool drone_entry(const drone_record* d)
{
    return d >= drone_data && d < drone_data + last_drone_cntr && d->in_use;
}

bool waypoint_entry(const waypoint_record* w)
{
    return w >= waypoint_data && w < waypoint_data + last_waypoint && w->in_use;
}

bool is_installation(const target_record* r)
{
    return r >= installations && r < installations + installation_records;
}

// A record that stands for a kept drone or an installation, named by its drone.
bool target_record_valid(const target_record* r)
{
    if (is_installation(r))
        return true;
    // A drone's own target record is a member of the drone and moves with it. Its back pointer
    // must lead to the very drone that contains it, which a pointer to the old entry would not.
    return r->drone && drone_entry(r->drone) && &r->drone->own_target == r;
}

// Used for list drones and formation members alike. Each record points at its own parts and those
// parts point back, so a plain copy to another entry would leave these links on the old one. The
// ASSERT leaves only this helper, not the test.
void check_drone(drone_record* d, task_record* t)
{
    ASSERT_TRUE(drone_entry(d));
    EXPECT_EQ(d->task, t);
    EXPECT_EQ(d->object.world, &d->position);
    EXPECT_EQ(d->object.owner, d);
    EXPECT_EQ(d->own_handle.object, &d->object);
    EXPECT_EQ(d->own_target.drone, d);
    if (d->next) {
        EXPECT_EQ(d->next->previous, d);
    }
}

} // namespace

TEST_P(tidy_passes, leave_the_kept_records_lowest_with_every_link_valid)
{
    // Static, because the global formations table keeps the pointers after the test body returns.
    static formation_record three{3, {{0, 0, 0, 1}, {0, 0, 0, 1422}, {0, 0, 0, 1424}}};
    static formation_record two{2, {{0, 0, 0, 1435}, {0, 0, 0, 1423}}};
    formations[11] = &three;
    formations[12] = &two;

    {
        uint32_t seed = GetParam();
        initialise_mobile_object_map();
        for (int32_t i = 0; i < installation_records; i++) {
            // The array outlives each seed's run, so links left by the previous run are cleared
            // before the record is listed again.
            installations[i] = {};
            test_support::list_target_record(&installations[i], 1 + i % 2, i % 17, i % 3);
        }

        mission m(seed);
        for (int32_t i = 0; i < 500; i++)
            m.step(m.pick(2));

        // What the kept list must still hold.
        std::map<int32_t, signature> expected;
        // Taken before anything is destroyed, while every pointer of list 1 still holds.
        for (drone_record* d : m.drones(1)) {
            signature s{};
            s.waypoints = d->waypoint_count;
            for (drone_record* x = d->first_member; x; x = x->next)
                s.members++;
            s.x = d->position.x;
            for (waypoint_record* w = d->first_waypoint; w; w = w->next) {
                s.route_x.push_back(w->x);
                s.carrier_ids += w->carrier ? w->carrier->id_number : 0;
            }
            s.own_listed = d->own_target.in_use;
            s.in_map = d->object.map_list != 0;
            // A repeated number would silently overwrite an earlier drone's entry in the map.
            ASSERT_EQ(expected.count(d->id_number), 0u);
            expected[d->id_number] = s;
        }
        int32_t kept_drones = 0, kept_waypoints = 0;
        for (drone_record* d : m.drones(1)) {
            kept_drones += 1;
            // Members occupy pool entries of their own: a drone with two members accounts for
            // three. Waypoints are counted only for the drones in the tasks' chains.
            for (drone_record* x = d->first_member; x; x = x->next)
                kept_drones++;
            kept_waypoints += d->waypoint_count;
        }
        // Guards against a mission too small to prove anything.
        ASSERT_GT(kept_drones, 20);

        // List 1 has to be put away as the user's designed tasks before list 0 becomes the planned
        // list, as destroy_all_tasks works on the planned one. The checks below still walk from
        // m.heads[1], so task records must keep their addresses.
        first_planned_task = m.heads[1];
        save_current_planned_task_to_user_designed_tasks();
        first_planned_task = m.heads[0];
        destroy_all_tasks();
        EXPECT_EQ(first_planned_task, nullptr);

        // The pools: exactly the kept records, in the lowest entries.
        ASSERT_EQ(last_drone_cntr, kept_drones);
        ASSERT_EQ(last_waypoint, kept_waypoints);
        // Scans the whole pool, not just up to the count. With 25 kept, entries 0 to 24 must be in
        // use and everything from 25 on free, so a hole or a leftover shows up by its index.
        for (int32_t i = 0; i < max_drones; i++)
            ASSERT_EQ(drone_data[i].in_use, i < kept_drones ? 1 : 0) << i;
        for (int32_t i = 0; i < max_waypoints; i++)
            ASSERT_EQ(waypoint_data[i].in_use, i < kept_waypoints ? 1 : 0) << i;

        // Every link of the kept list.
        std::set<drone_record*> seen;
        for (task_record* t = m.heads[1]; t; t = t->next) {
            if (t->first_drone) {
                EXPECT_EQ(t->first_drone->previous, nullptr);
            }
            for (drone_record* d = t->first_drone; d; d = d->next) {
                check_drone(d, t);
                seen.insert(d);
                ASSERT_EQ(expected.count(d->id_number), 1u);
                const signature& s = expected[d->id_number];
                int32_t members = 0;
                if (d->first_member) {
                    EXPECT_EQ(d->first_member->previous, nullptr);
                }
                for (drone_record* x = d->first_member; x; x = x->next) {
                    check_drone(x, t);
                    seen.insert(x);
                    members++;
                }
                EXPECT_EQ(members, s.members);
                EXPECT_EQ(d->position.x, s.x);
                EXPECT_EQ(d->own_target.in_use != 0, s.own_listed);
                EXPECT_EQ(d->object.map_list != 0, s.in_map);
                int32_t n = 0, carrier_ids = 0;
                // No current waypoint is acceptable; otherwise it must turn up on this drone's own
                // route, not merely be a live entry.
                bool current_on_route = d->current_waypoint == nullptr;
                for (waypoint_record* w = d->first_waypoint; w; w = w->next, n++) {
                    ASSERT_TRUE(waypoint_entry(w));
                    EXPECT_EQ(w->drone, d);
                    if (w->next) {
                        EXPECT_EQ(w->next->previous, w);
                    }
                    if (n == 0) {
                        EXPECT_EQ(w->previous, nullptr);
                    }
                    // Stops a route that has grown, or that loops, before the index below runs
                    // past the recorded points.
                    ASSERT_LT(static_cast<size_t>(n), s.route_x.size());
                    EXPECT_EQ(w->x, s.route_x[static_cast<size_t>(n)]);
                    current_on_route = current_on_route || d->current_waypoint == w;
                    if (w->carrier) {
                        ASSERT_TRUE(drone_entry(w->carrier));
                        EXPECT_EQ(w->carrier->id_number, w->carrier_id);
                        carrier_ids += w->carrier->id_number;
                    }
                    if (w->target) {
                        EXPECT_TRUE(target_record_valid(w->target));
                        // The list may name several drones, and those from the destroyed list must
                        // be gone from it.
                        for (drone_list_record* e = w->target->first_drone_list_record; e; e = e->next)
                            EXPECT_TRUE(drone_entry(e->drone));
                    }
                }
                EXPECT_EQ(n, s.waypoints);
                EXPECT_EQ(carrier_ids, s.carrier_ids);
                EXPECT_TRUE(current_on_route);
            }
        }
        // A set counts each record once, so equality means that the kept drones and members were
        // all reached and none was linked in two places.
        EXPECT_EQ(static_cast<int32_t>(seen.size()), kept_drones);

        // The selections and the planner's current waypoint.
        for (drone_record* s : {user_drone, current_drone, debug_drone, camera_drone, last_drone})
            if (s) {
                // A selection is either cleared or follows its drone to the new entry; one left on
                // a destroyed drone, or on an old address, is not among those seen.
                EXPECT_TRUE(seen.count(s));
            }
        if (current_waypoint) {
            EXPECT_TRUE(waypoint_entry(current_waypoint));
        }

        // The target lists and the installations' lists.
        for (int32_t side = 0; side < target_sides; side++)
            for (int32_t category = 0; category < target_categories; category++) {
                target_record* head = get_first_target_record(side, category);
                if (head) {
                    EXPECT_EQ(head->previous, nullptr);
                }
                for (target_record* r = head; r; r = r->next) {
                    EXPECT_TRUE(target_record_valid(r));
                    EXPECT_EQ(r->in_use, 1);
                    if (r->next) {
                        EXPECT_EQ(r->next->previous, r);
                    }
                }
            }
        // Target records are chained twice, by side and category and again by major installation.
        // The second chain has its own links and needs its own repair.
        for (int32_t mi = 1; mi < major_installations; mi++)
            for (target_record* r = get_first_mi_target_record(mi); r; r = r->mi_next) {
                EXPECT_TRUE(target_record_valid(r));
                EXPECT_EQ(r->major_installation, mi);
                if (r->mi_next) {
                    EXPECT_EQ(r->mi_next->mi_previous, r);
                }
            }
        // Installations may have been attacked only by destroyed drones, so they are checked even
        // when no kept waypoint leads to them.
        for (const target_record& r : installations)
            for (drone_list_record* e = r.first_drone_list_record; e; e = e->next)
                EXPECT_TRUE(drone_entry(e->drone));

        // Every sector list of the mobile-object map.
        int32_t in_map = 0;
        for (int32_t sector = 0; sector < map_sectors * map_sectors; sector++) {
            object_3d_instance* head = mobile_object_map[sector];
            if (head) {
                EXPECT_EQ(head->previous, nullptr);
            }
            for (object_3d_instance* i = head; i; i = i->next) {
                // The owner is an untyped pointer. The cast holds because this mission places only
                // drones in the map.
                auto* owner = static_cast<drone_record*>(i->owner);
                ASSERT_TRUE(drone_entry(owner));
                EXPECT_EQ(&owner->object, i);
                // The stored number is one more than the sector's index, which leaves 0 to mean
                // that the object is not in the map.
                EXPECT_EQ(i->map_list, sector + 1);
                if (i->next) {
                    EXPECT_EQ(i->next->previous, i);
                }
                in_map++;
            }
        }
        int32_t expected_in_map = 0;
        for (auto& e : expected)
            expected_in_map += e.second.in_map ? 1 : 0;
        // The totals catch what the walk alone cannot: a kept drone that dropped out of its sector
        // list.
        EXPECT_EQ(in_map, expected_in_map);
    }
}

// Each seed is a separate, repeatable mission.
INSTANTIATE_TEST_SUITE_P(seeds, tidy_passes, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));
