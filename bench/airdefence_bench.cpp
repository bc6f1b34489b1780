// bench/airdefence_bench.cpp
// The war model's set-up and the two grid-wide walks of its step over the benchmark zone, each
// beside a floor that touches the same cells and entries, counted as the measured work touches
// them, with nothing else done:
// - set-up with 100 radar drones of shape 46 on a lattice (their cover patches, each with the terrain of
//   itself and its inner neighbour, and the release of every cell at the end);
// - a CAP scan of the whole grid with 992 sectors held by both sides and three aircraft of each
//   side in each (every listed aircraft's height and the floor under it);
// - the air-defence step with two AAA and two SAM sites in each of 400 sectors round the player,
//   every site holding a target and waiting to fire again (the sector sides, and each site's
//   target range and bearing).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/models/model.h"
#include "source/warmodel/air_defence.h"
#include "source/warmodel/cap.h"
#include "source/warmodel/ewr.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

constexpr int32_t sector = 1 << 22;

void fresh_world()
{
    bench_support::load_bench_war_zone(320, 200);
    initialise_drone_headers();
    destroy_all_tasks();
    initialise_mobile_object_map();
    initialise_warmodel_map();
    std::memset(gameplay_data, 0, sizeof(gameplay_data));
}

drone_record* aircraft(task_record* task, int32_t shape, int32_t x, int32_t y, int32_t z)
{
    drone_record* d = create_drone(task);
    if (shape)
        set_drone_object_number(d, shape);
    d->drone_class = 2;
    set_drone_position(d, x, y, z);
    return d;
}

// ---- Set-up with 100 radars --------------------------------------------------------------------

void bench_initialise_war_model(benchmark::State& state)
{
    fresh_world();
    // The radars on a 10 x 10 lattice two sectors apart, the southern half allied, the northern
    // enemy. (Cover of the whole map for both sides would need 8,192 sector records; the pool
    // holds 2,000.)
    for (int32_t x = 0; x < 64; x++)
        for (int32_t y = 0; y < 64; y++)
            gameplay_data[x][y].side = y < 18 ? 1 : 2;
    task_record* task = create_task();
    std::vector<drone_record*> radars;
    for (int32_t i = 0; i < 100; i++) {
        const int32_t x = (8 + (i % 10) * 2) * sector + sector / 2, y = (8 + (i / 10) * 2) * sector + sector / 2;
        drone_record* d = aircraft(task, 46, x, y, 0);
        waypoint_record* w = append_waypoint(d);
        w->x = x;
        w->y = y;
        radars.push_back(d);
    }
    auto set_up = [] {
        initialise_war_model();
        deinitialise_war_model();
    };
    // The patches each radar sets (rings of 8k + 4 with the corners twice), each reading the
    // terrain under itself and its inner neighbour and the neighbour's floor, then every cell of
    // the grid released.
    static int32_t floors[192][192];
    auto floor = [&radars] {
        for (const drone_record* d : radars) {
            const int32_t ox = d->position.x / ewr_patch_size, oy = d->position.y / ewr_patch_size;
            floors[ox][oy] = 128000;
            for (int32_t k = 1; k <= 16; k++)
                for (int32_t i = 0; i <= 2 * k; i++) {
                    const int32_t p[4][2] = {{ox - k, oy - k + i}, {ox - k + i, oy + k}, {ox + k, oy + k - i},
                                             {ox + k - i, oy - k}};
                    for (const auto& q : p) {
                        if (q[0] < 0 || q[1] < 0 || q[0] >= 192 || q[1] >= 192)
                            continue;
                        const int32_t l = q[0] + (ox > q[0]) - (ox < q[0]), m = q[1] + (oy > q[1]) - (oy < q[1]);
                        const int32_t t = get_EWR_patch_terrain_elevation(q[0], q[1]);
                        const int32_t n = get_EWR_patch_terrain_elevation(l, m);
                        const int32_t g = std::max({floors[l][m], t, n});
                        if (g < floors[q[0]][q[1]] || floors[q[0]][q[1]] == 0)
                            floors[q[0]][q[1]] = g;
                    }
                }
        }
        for (auto& cell : war_model)
            for (auto& c : cell)
                benchmark::DoNotOptimize(c.allied);
        std::memset(floors, 0, sizeof(floors));
    };
    ratio_of(state, set_up, floor, 3, 3.0);
}

// ---- A CAP scan of the whole grid --------------------------------------------------------------

void bench_cap_scan(benchmark::State& state)
{
    fresh_world();
    set_user_place_mobile_object(war_model_place_mobile_object);
    set_user_remove_mobile_object(war_model_remove_mobile_object);
    std::memset(gameplay_data, 0, sizeof(gameplay_data));
    task_record* allied = create_task();
    set_task_side(allied, 1);
    task_record* enemy = create_task();
    set_task_side(enemy, 2);
    static target_handle radar;
    radar.type = target_kind_fixed_point;
    for (int32_t x = 0; x < 31; x++)
        for (int32_t y = 0; y < 32; y++) {
            gameplay_data[x][y].side = x < 16 ? 1 : 2;
            initialise_war_model_allied_sector(x, y);
            initialise_war_model_enemy_sector(x, y);
            for (war_model_sector_side* r : {war_model[x][y].allied, war_model[x][y].enemy}) {
                r->ewr_owner = &radar;
                for (auto& row : r->radar_floors)
                    for (int32_t& f : row)
                        f = 128000;
            }
            for (int32_t k = 0; k < 6; k++) {
                // Half of them above the floor.
                drone_record* d = aircraft(k < 3 ? allied : enemy, 0, x * sector + 1000 + k * 100000,
                                           y * sector + 1000 + k * 200000, k % 2 ? 5000 * 256 : 200 * 256);
                place_mobile_object(&d->object);
            }
        }
    auto scan = [] { do_cap_scan(); };
    // Every cell's two references; where both sides are there, each listed aircraft's height
    // against the floor of the record, kept in the same kind of list.
    static target_handle* found[2][cap_target_list_size];
    auto floor = [] {
        int32_t counts[2] = {0, 0};
        for (int32_t x = 0; x < 64; x++)
            for (int32_t y = 0; y < 64; y++) {
                const war_model_cell& c = war_model[x][y];
                if (!c.allied || !c.enemy)
                    continue;
                const int32_t side = gameplay_data[x][y].side & 7;
                const war_model_sector_side* seen = side == 1 ? c.enemy : c.allied;
                const war_model_sector_side* own = side == 1 ? c.allied : c.enemy;
                for (int32_t i = 0; i < seen->air_count && i < war_model_list_size; i++) {
                    const vec3d* at = get_target_pos(seen->air_list[i]);
                    const int32_t patch_x = (at->x / ewr_patch_size) % 3, patch_y = (at->y / ewr_patch_size) % 3;
                    int32_t& n = counts[side - 1];
                    if (at->z > own->radar_floors[patch_x][patch_y] && n < cap_target_list_size)
                        found[side - 1][n++] = seen->air_list[i];
                }
            }
        benchmark::DoNotOptimize(counts);
        benchmark::DoNotOptimize(found);
    };
    ratio_of(state, scan, floor, 20, 3.0);
}

// ---- The air-defence step ----------------------------------------------------------------------

void bench_air_defence_step(benchmark::State& state)
{
    fresh_world();
    std::memset(gameplay_data, 0, sizeof(gameplay_data));
    static viewpoint player;
    player.x = 30 * sector;
    player.y = 30 * sector;
    model_vp = &player;
    const int32_t sam_weapon = get_drone_header_main_weapon_type(201);
    const int32_t aaa_weapon = get_drone_header_main_weapon_type(208);
    weapons_data[sam_weapon].category = 2;
    weapons_data[aaa_weapon].category = 1;
    for (int32_t w : {sam_weapon, aaa_weapon}) {
        weapons_data[w].max_range = 4 * 1555456;
        weapons_data[w].fire_interval = 100;
    }
    task_record* enemy = create_task();
    set_task_side(enemy, 2);
    struct site {
        ground_object_entry entry;
        gameplay_object object;
    };
    static std::vector<site> sites(1600);
    std::vector<drone_record*> targets;
    int32_t n = 0;
    for (int32_t x = 20; x < 40; x++)
        for (int32_t y = 20; y < 40; y++) {
            gameplay_data[x][y].side = 1;
            drone_record* bandit = aircraft(enemy, 0, x * sector + sector / 2, y * sector + sector / 2, 5000 * 256);
            place_mobile_object(&bandit->object);
            gameplay_sector& s = gameplay_data[x][y];
            for (int32_t k = 0; k < 4; k++) {
                site& st = sites[n++];
                st.entry = {};
                set_ground_object_field(&st.entry, ground_object_shape_field, k < 2 ? 208 : 201);
                st.object = {};
                st.object.x = x * sector + 1000 + k * 50000;
                st.object.y = y * sector + 1000;
                const int32_t at[3] = {st.object.x, st.object.y, 0};
                st.object.handle = designate_ground_target(&st.entry, at);
                st.object.current_target = &bandit->own_handle;
                // Between shots: the step is the search and the turning alone.
                st.object.next_fire_time = 0x7FFFFFFF;
                (k < 2 ? s.aaa : s.sam)[k % 2] = &st.object;
            }
        }
    int32_t frame = 1;
    auto step = [&frame] {
        num_frames = frame++;
        if (num_frames % 4 == 0)
            num_frames++;               // every site keeps its target: no frame searches
        game_clock_time += 50;
        update_warring_ground_objects();
    };
    // Every sector's side, and for each site its ground object, the range and the bearing to its
    // target and its fire time.
    auto floor = [] {
        int64_t sum = 0;
        for (auto& row : gameplay_data)
            for (gameplay_sector& sector_data : row)
                sum += sector_data.side & 7;
        for (site& st : sites) {
            const vec3d* at = get_target_pos(st.object.current_target);
            const int32_t dx = at->x - st.object.x, dy = at->y - st.object.y;
            sum += get_approx_3d_range(dx, dy, at->z - st.object.handle->position[2]);
            const binary_angle heading = iarctan360f(dx, dy);
            st.object.heading = static_cast<int32_t>(heading);
            set_ground_object_field(&st.entry, ground_object_heading_field, static_cast<uint16_t>(heading >> 16));
            sum += ground_object_flags(&st.entry) + st.object.next_fire_time;
        }
        benchmark::DoNotOptimize(sum);
    };
    ratio_of(state, step, floor, 50, 3.0);
    model_vp = nullptr;
}

} // namespace

BENCHMARK(bench_initialise_war_model)->Name("war_model_set_up_100_radars")->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_cap_scan)->Name("cap_scan_whole_grid")->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_air_defence_step)->Name("air_defence_step_1600_sites")->Iterations(20)->Unit(benchmark::kMillisecond);
