// tests/support/player_payloads.h
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "source/menus/maps/payload.h"
#include "source/weapons/weapons.h"

namespace test_support {

// Payloads of the player's aircraft as the stores system would load them: each hardpoint's
// pylons, weapon and rounds per store place, and the pods on their stations.
struct payload_hardpoint_load {
    int32_t hardpoint, weapon_type, quantity, code, main_pylon, intermediate_pylon;
    std::vector<int32_t> rounds;    // per store place; empty: one round on every place
};
struct payload_pod_load {
    int32_t station, sensor_type, pylon_type;
};
struct player_payload {
    const char* name;
    std::vector<payload_hardpoint_load> hardpoints;
    std::vector<payload_pod_load> pods;
};

// Weapon types of the stores table.
constexpr int32_t gun_pod = 22, aim_9m = 23, amraam = 24, rockets = 25, mk_82 = 30, gbu_12 = 32;

inline const std::vector<player_payload>& player_payloads()
{
    static const std::vector<player_payload> payloads = {
        {"air to air",
         {{1, aim_9m, 1, 23, 1, 0, {}}, {11, aim_9m, 1, 23, 1, 0, {}}, {2, amraam, 1, 24, 2, 0, {}},
          {10, amraam, 1, 24, 2, 0, {}}},
         {{2, 7, 3}}},
        {"strike",
         {{3, mk_82, 2, 27, 4, 0, {1, 0}}, {9, mk_82, 2, 27, 7, 0, {}}, {4, gbu_12, 1, 33, 3, 0, {}},
          {8, gbu_12, 1, 33, 3, 0, {}}, {5, aim_9m, 1, 23, 1, 0, {}}, {7, aim_9m, 1, 23, 1, 0, {}},
          {6, gun_pod, 1, 52, 3, 0, {0}}},
         {}},
        {"heavy",
         {{3, mk_82, 6, 30, 6, 1, {}}, {9, mk_82, 6, 30, 6, 1, {1, 1, 0, 1, 1, 0}}, {2, rockets, 3, 42, 5, 0, {}},
          {10, rockets, 3, 42, 5, 0, {}}, {1, aim_9m, 1, 23, 0, 0, {}}},
         {{1, 3, 0}, {3, 2, 2}, {0, 5, 1}, {4, 6, 1}}},
    };
    return payloads;
}

inline void clear_player_payload()
{
    std::memset(skarn::vek_weapons.hardpoint, 0, sizeof(skarn::vek_weapons.hardpoint));
    std::memset(skarn::vek_sensors.station, 0, sizeof(skarn::vek_sensors.station));
    for (skarn::payload_hardpoint& h : skarn::payload)
        h = {};
    skarn::cannon_pod_fired_last_round = 0;
}

// One hardpoint as fitted and counted: its pylons, weapon and rounds per store place, and the
// planned payload's code and quantity.
inline void load_player_hardpoint(const payload_hardpoint_load& h)
{
    skarn::hardpoint_stores& stores = skarn::vek_weapons.hardpoint[h.hardpoint];
    stores = {};
    stores.pylon_type = h.main_pylon;
    stores.intermediate_pylon_type = h.intermediate_pylon;
    stores.weapon_type = h.weapon_type;
    stores.store_count = h.quantity;
    stores.release_count = 1;
    stores.store_places = skarn::vek_store_positions;
    for (int32_t i = 0; i < skarn::vek_store_positions; i++) {
        stores.stores[i].weapon_type = h.weapon_type;
        stores.stores[i].rounds_left =
            h.rounds.empty() ? 1 : (i < static_cast<int32_t>(h.rounds.size()) ? h.rounds[static_cast<size_t>(i)] : 0);
    }
    skarn::payload[h.hardpoint].code = h.code;
    skarn::payload[h.hardpoint].quantity = h.quantity;
}

inline void load_player_payload(const player_payload& p)
{
    clear_player_payload();
    for (const payload_hardpoint_load& h : p.hardpoints)
        load_player_hardpoint(h);
    for (const payload_pod_load& s : p.pods)
        skarn::vek_sensors.station[s.station] = {s.sensor_type, s.pylon_type};
}

} // namespace test_support
