// tools/datagen/shapes.h
// The shape library 3DOBJS.BIN under 3ddata\, and a small builder for its shapes, so that other
// generator files can add shapes of their own to the same library.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"

namespace datagen {

constexpr int32_t shape_slots = 2136;       // the count the game relies on
constexpr int32_t object_unit = 16;         // world units per true-object coordinate unit

// Shapes the tests know.
constexpr int32_t box_shape = 1;            // a textured cube, Gouraud-lit, casts a shadow, collidable
constexpr int32_t box_coarse_shape = 2;     // its coarser level of detail, the end of the chain
constexpr int32_t box_half_side = 160;      // object units: the cube is 320 units (5,120 world units)
constexpr int32_t box_lod_distance = 0x100000;  // world units at which the box turns coarse

// One point: three int16 object coordinates, or six lattice bytes for a grid object.
using point_bytes = std::array<uint8_t, 6>;
point_bytes true_point_bytes(int32_t x, int32_t y, int32_t z);
point_bytes grid_point_bytes(int32_t mx, int32_t my, int32_t mz, int32_t sx, int32_t sy, int32_t sz);

struct sub_object {
    int32_t shape;          // 0: taken from the caller's variable list
    int32_t x, y, z;        // in the parent's right, forward and up axes, world units
    std::array<int32_t, 9> matrix;
};
sub_object sub_object_at(int32_t shape, int32_t x, int32_t y, int32_t z);   // identity matrix

// A face list under construction: opcodes and face records in the library's byte code.
struct face_list {
    std::vector<uint8_t> bytes;

    struct textured_vertex {
        uint8_t index;
        uint8_t intensity;  // the normal whose light the vertex takes (mode 19)
        float u, v;
    };
    // Primary faces (opcode 0), vertices clockwise seen from outside.
    face_list& textured_gouraud(uint8_t texture, const std::vector<textured_vertex>& vertices);   // mode 19
    face_list& textured_flat(uint8_t texture, uint8_t intensity, const std::vector<textured_vertex>& vertices); // 15
    face_list& textured(uint8_t texture, const std::vector<textured_vertex>& vertices);          // mode 7
    face_list& light(uint8_t light_type, const std::vector<uint8_t>& vertices);                  // mode 0
    // A face record of any mode written as given: mode, n, then the bytes (for variants).
    face_list& record(const std::vector<uint8_t>& record_bytes);
    // Opcode 1: the next face record written becomes a secondary face.
    face_list& secondary(const face_list& one_face);
    // Opcode 2: the plane of the vertices orders the two sub-lists (each ends with end()).
    face_list& decision_plane(const std::vector<uint8_t>& vertices, const face_list& list_b, const face_list& list_a);
    face_list& gosub(uint8_t sub_object_slot);
    face_list& no_operation();
    face_list& end();
    // Takes a closing end() off again, to append to a finished list.
    face_list& reopen();
};

// A shape: the header words, and the lists the writer lays out after the header.
struct shape {
    std::array<int32_t, skarn::object_3d_header_words> words{};   // list words are filled by the writer
    uint8_t flags = 0;                      // byte 152
    std::string short_name, long_name;
    std::vector<sub_object> sub_objects;
    bool has_sub_objects = false;           // an empty list is still written
    std::vector<point_bytes> visibility;    // 8 points or none
    std::vector<point_bytes> vertices;
    std::vector<std::array<int8_t, 3>> normals;
    face_list faces;
    std::vector<uint8_t> outline;           // word 16: the map outline of a ground object
    std::vector<uint8_t> grid_intensities;  // word 17

    shape();
};

// A cuboid of a true object: centre and half sides in object units.
struct box_part {
    int32_t cx, cy, cz;
    int32_t half_x, half_y, half_z;
    uint8_t first_texture;  // turns the six sides' pictures round by this many places
};
// Appends the cuboid's 8 vertices, 6 normals and 6 Gouraud faces (mode 19, one normal per side)
// to the shape and the face list (not ended). The sides show the opaque pictures 0, 1, 3, 4, 6
// and 7 (2 and 5 have texdata.lst entries), turned round by first_texture places.
void add_box(shape& s, face_list& faces, const box_part& b);
// A true object of one cuboid centred on the origin, its face list ended; extents, radius,
// height and the visibility points set.
shape box_like(int32_t half_x, int32_t half_y, int32_t half_z, uint8_t first_texture);
// Words 3 to 10 from the true-object vertices, and the corners of that box as visibility
// points when the shape has none.
void set_extents_from_vertices(shape& s);
// A map outline of one rectangle (object units) for word 16.
std::vector<uint8_t> rectangle_outline(int32_t half_x, int32_t half_y);

// Shapes of the generated library the tests know, besides the box.
constexpr int32_t tracer_shapes[] = {7, 345};
constexpr int32_t crater_shapes[] = {11, 257, 385, 62};
constexpr int32_t splash_shape = 384;
constexpr int32_t chimney_shape = 445;
constexpr int32_t ils_shape = 1100;         // a runway's ILS transmitter
constexpr int32_t tacan_shape = 279;        // a TACAN station
constexpr int32_t chimney_destroyed_shape = 890;
constexpr int32_t far_visible_shapes[] = {295, 297};
constexpr int32_t wingman_shape = 453;      // the player's type: two fixed parts, then five variable slots
constexpr int32_t wingman_part_shape = 454;
constexpr int32_t carrier_shape = 1250;
constexpr int32_t armed_shape = 1318;       // the player's aircraft (its game form below)
// The player's aircraft: its moving parts as fixed sub-objects at the paths the articulation
// turns, and variable slots that take the list in its order, depth first: the gear body (0,
// whose slots 1-4 take the cockpit, the canopy, the gun bay 1322 and an empty entry), station
// 2 or hardpoint 6 (1), the left leg 1359 (2), station 1 or hardpoint 5 (5), the right leg 1361
// (6), station 3 or hardpoint 7 (9), the squadron marking (10-4), hardpoints 1-4 (11-2 to
// 11-5), hardpoints 8-11 (12-0, 12-1, 12-2, 12-9), two empty entries (13-1, 13-2) and the two
// fins of the tail marking with their rudders (13-5, 13-6). Gear bodies 1323 and 1354 carry
// the nose gear chain as their child 0; the parts take these free slots.
constexpr int32_t player_nose_bay_shape = 2123;     // doors 0-2, strut 3 (child 0), leg 4
constexpr int32_t player_nose_strut_shape = 2124;
constexpr int32_t player_nose_leg_shape = 2125;     // two wheels, the steering part, the launch bar
constexpr int32_t player_lower_leg_shape = 2127;    // the wheel as child 0
constexpr int32_t player_small_part_shape = 2128;
constexpr int32_t player_left_wing_shape = 2129;    // ten surfaces and slots
constexpr int32_t player_wing_root_shape = 2130;    // spoilers 0, 1, flaps 2, 3, the marking 4
constexpr int32_t player_tail_shape = 2131;         // hook 0, tailerons 3, 4; slots 1, 2, 5, 6
constexpr int32_t player_right_wing_shape = 2133;
constexpr int32_t player_main_leg_shapes[] = {1359, 1361};  // the lower leg as child 0
constexpr int32_t player_gun_bay_shape = 1322;      // the internal gun as child 0
constexpr int32_t player_root_children = 14;
constexpr int32_t player_root_slots[] = {0, 1, 2, 5, 6, 9};
constexpr int32_t player_left_wing_slots[] = {2, 3, 4, 5};
constexpr int32_t player_right_wing_slots[] = {0, 1, 2, 9};
constexpr int32_t player_tail_slots[] = {1, 2, 5, 6};
constexpr int32_t player_gear_body_slots = 4;       // after the nose bay
// The shapes of the player's variable list, small boxes, and the two nozzles of 12 vertices.
// The tail markings are fins with the rudder as child 0, except where a shape of that number
// is already something else (2082 and 2085 are the human figures' limbs).
constexpr int32_t player_list_shapes[] = {1354, 1323, 2016, 1342, 1341, 1322, 1359, 1361, 1321, 1550, 1554,
                                          1567, 1333, 1331, 1586, 2082, 2076, 2085, 2079, 2088, 1035};
constexpr int32_t player_fin_shapes[] = {1333, 1331, 1586, 2082, 2076, 2085, 2079, 2088};
// The stores: pylons by type 1-7 with their store places (variable slots), the sensor pods by
// type 1-7, and the stores the weapons' table shows (source/weapons: `pylons_data`,
// `sensors_data`, `vek_weapon_shapes`). Pods and stores with a place of their own take the
// muzzle flash or the guided bomb's fins there.
struct player_pylon {
    int32_t shape, places;
};
constexpr player_pylon player_pylons[] = {{2091, 1}, {2093, 1}, {2095, 1}, {2097, 2}, {2099, 3}, {2100, 6}, {2103, 2}};
constexpr int32_t player_sensor_pod_shapes[] = {1181, 1473, 1469, 1471, 1437, 1439};
struct player_store {
    int32_t shape, places;
};
constexpr player_store player_stores[] = {
    {1446, 1},      // gun pod: the muzzle flash 1035
    {1447, 0},      // short-range missile
    {1448, 0},      // medium-range missile
    {1449, 1},      // laser-guided bomb: its fins 1450
    {1450, 0},
    {1451, 0},      // bomb
    {1452, 0},      // rocket pod
};
constexpr int32_t player_nozzle_shapes[] = {1325, 2108};
// The forms the engine's tests read, each a copy at a number the game does not name, so that the
// game's own shapes above can take their game forms: the wingman's two parts at (0, 0, 0) and at
// an offset, the carrier, the box of fixed level of detail and the armed shape.
constexpr int32_t wingman_form_shape = 2110;
constexpr int32_t carrier_form_shape = 2111;
constexpr int32_t fixed_lod_form_shape = 2112;
constexpr int32_t armed_form_shape = 2113;
// The game's carrier (1250): a hull whose deck, 65 feet up, covers the deck outline, and 25
// top-level parts the deck moves: deflector plates 1-4, lift platforms 16 and 18 with
// their barriers 17 and 19, the radar masts 10 (antenna child 0) and 24 (child 3 holding the
// antenna), the island 12; the rest small boxes. Its parts take these free slots. The hull's
// box ends at the deck: what stands on it collides by its own box, so an aircraft that runs off
// the deck's edge is clear of the ship.
constexpr int32_t carrier_deflector_shape = 2114;
constexpr int32_t carrier_lift_shape = 2115;
constexpr int32_t carrier_barrier_shape = 2116;
constexpr int32_t carrier_antenna_shape = 2117;
constexpr int32_t carrier_mast_shape = 2118;        // mast 10: the antenna as child 0
constexpr int32_t carrier_array_shape = 2119;       // mast 24: four children, child 3 the antenna holder
constexpr int32_t carrier_holder_shape = 2120;      // a box holding the antenna as child 0
constexpr int32_t carrier_small_part_shape = 2121;
constexpr int32_t carrier_island_shape = 2134;      // part 12: the island, a box of its own
constexpr int32_t carrier_parts = 25;
constexpr int32_t carrier_radius = 153600;          // 600 ft
constexpr int32_t carrier_deck_height = 16640;      // 65 ft
// The landing aid's lens on the deck, object units from the carrier's origin.
constexpr int32_t landing_aid_x = -2100, landing_aid_y = -4000;
// The player's type's variable parts: gear up 2063, gear down 2065 and 2064, and the squadron
// markings (the plain one and those of the second to fourth airfield squadrons).
constexpr int32_t wingman_variable_slots = 5;
constexpr int32_t wingman_variable_parts[] = {2063, 2064, 2065, 248, 2072, 2073, 2074};
constexpr int32_t pylon_shape = 460;        // one variable store below it
constexpr int32_t store_shapes[] = {461, 462};
constexpr int32_t green_shapes[] = {2016, 2017, 2018, 2019, 2020};
// The human figures' limb parts: thigh, shin, foot, arm, forearm, arm holding, forearm holding.
constexpr int32_t human_part_shapes[] = {2080, 2081, 2082, 2083, 2084, 2085, 2086};
constexpr int32_t harmless_shape = 2107;
constexpr int32_t decision_plane_shape = 501;
constexpr int32_t secondary_face_shape = 502;
constexpr int32_t light_shape = 503;        // light points (mode 0) at the top of a mast
constexpr int32_t grid_shape = 504;         // a grid object: a block on the lattice
// Drone shapes whose variable sub-object slots the drone code fills (gear, turrets, markings),
// with their small part shapes. Every drone is built as the set-up shape first.
constexpr int32_t drone_setup_shape = 34;           // two slots: gear down 1422, 1424; up 1435, 1423
constexpr int32_t drone_setup_parts[] = {1422, 1424, 1435, 1423};
constexpr int32_t three_gear_shape = 225;           // three slots: 1228, 1231, 1229
constexpr int32_t three_gear_parts[] = {1228, 1231, 1229};
constexpr int32_t third_gear_shape = 231;           // three slots, the third 1215 down or 1209 up
constexpr int32_t third_gear_parts[] = {1215, 1209};
constexpr int32_t sixteen_slot_shape = 606;         // sixteen slots, the sixteenth 1034
constexpr int32_t sixteen_slot_part = 1034;
constexpr int32_t drone_part_half_side = 20;        // object units
// Shapes with parts the drone code turns: the set-up shape's four propellers after its gear
// slots, the two rotors of 64, the dome of 1085, the two wings of the swing-wing shapes after
// their three gear slots and the wingman type's two outer wings after its seven sub-objects.
constexpr int32_t moving_part_shape = 2122;
constexpr int32_t rotor_shape = 64;
constexpr int32_t dome_shape = 1085;
constexpr int32_t swing_wing_shapes[] = {1066, 228};
constexpr int32_t swing_wing_gear_parts[] = {1069, 1068, 1072, 1194, 1192, 1195};

// The relative places of the wingman's two parts and the armed shape's three sub-objects.
constexpr int32_t wingman_part_offset[3] = {300, 500, 200};
constexpr int32_t pylon_offset_x = 1000;

// Header, then the lists (sub-objects, visibility, vertices, normals, faces, outline,
// intensities), each list word the offset from the header's start.
std::vector<uint8_t> encode_shape(const shape& s);
// The whole file: slot table of `slots` entries, then the shapes in number order.
std::vector<uint8_t> write_shape_library(const std::map<int32_t, shape>& shapes, int32_t slots);

// Every shape the engine names, by number.
std::map<int32_t, shape> engine_shapes();

bool write_shapes(const std::string& folder);

// The shapes of the drones: every shape a drone header row or a formation names. Those the
// library has no form for yet are small boxes.
constexpr int32_t drone_type_shapes[] = {
    3, 34, 54, 64, 68, 71, 74, 77, 80, 84, 87, 90, 93, 96, 99, 100, 103, 130, 201, 203, 204, 205, 206,
    207, 208, 211, 214, 215, 216, 219, 222, 225, 228, 231, 234, 237, 240, 244, 253, 256, 257, 299, 307,
    316, 320, 347, 372, 398, 401, 416, 419, 422, 426, 447, 450, 453, 456, 460, 464, 469, 472, 473, 484,
    489, 496, 504, 507, 514, 516, 523, 526, 532, 556, 559, 562, 565, 571, 574, 577, 606, 607, 640, 686,
    743, 792, 852, 912, 916, 917, 918, 919, 920, 921, 924, 932, 957, 966, 984, 987, 988, 989, 990, 994,
    995, 1013, 1014, 1016, 1038, 1045, 1050, 1056, 1066, 1076, 1085, 1145, 1232, 1250, 1307, 1318,
    1376, 1474, 1519, 1524, 1530, 1543, 1558, 1575, 1592, 1603, 1623, 1658, 1661, 1679, 1884, 1887,
    1894, 1898, 1916,
    46, 111, 328,       // the radars without a drone header row of their own, kept last
};

} // namespace datagen
