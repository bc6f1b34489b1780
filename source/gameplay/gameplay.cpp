// source/gameplay/gameplay.cpp
#include "source/gameplay/gameplay.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/menus/maps/map.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"

namespace skarn {

// Keeps the flight's ground war: a grid of map sectors with a side each, a shared pool of objects
// that the sectors' slots point into, and per-sector blocks of ground entries that stand for some
// of those objects in the world. Objects are first added to sectors, then
// place_dynamic_gameplay_objects builds the blocks from them and ties each object to its entry
// through a target handle. Later status and shape changes reach the entry through that handle.
// Sector sides also feed the front-line distances, the shapes chosen and the landing test.
// Destroyed-object lists and reserve counts are kept separately.
static const char gameplay_path[] = "\\source\\gameplay\\gameplay";

// The pool behind the sector slots. An entry is available while its type is gameplay_free, and the
// slots hold plain pointers into this array, so an entry must be wiped and its slot cleared
// together.
gameplay_object gameplay_objects[max_gameplay_objects];
// Indexed by [x >> 22][y >> 22], with x first. Its slot arrays refer to gameplay_objects and own
// nothing.
gameplay_sector gameplay_data[gameplay_sectors][gameplay_sectors];
// Steps from each sector to the nearest sector on a side border, counted along rows and columns;
// 255 means that none was reached.
uint8_t front_distances[gameplay_sectors][gameplay_sectors];
// One block per sector at index sx * gameplay_sectors + sy, null until the first insertion there.
// A block is a 16-bit count followed directly by the entries; size_allocated holds its capacity in
// entries, not bytes.
uint8_t* dynamic_sector_lists[dynamic_sector_count];
int32_t size_allocated[dynamic_sector_count];

static int32_t gameplay_objects_taken;     // one past the last object ever taken
// Sides 1-2 and kinds 1-4 index this directly, so row 0 and column 0 stay unused.
static int32_t gameplay_reserves[3][5];
static gameplay_destroyed_record* gameplay_destroyed_heads[5];

// The ground entries' laser-designated bit and side bits (1-2).
static constexpr uint16_t ground_object_laser_designated = 1 << 11;
static constexpr uint16_t ground_object_side_bits = 3 << 1;

static bool sector_on_map(int32_t sx, int32_t sy)
{
    return sx >= 0 && sy >= 0 && sx < gameplay_sectors && sy < gameplay_sectors;
}

// World coordinates span 28 bits. The upper 6 select a sector from 0 to 63 and the lower 22 are
// the position inside it, so this test must come before a shift is used as an index.
static bool point_on_map(int32_t x, int32_t y)
{
    return x >= 0 && y >= 0 && x <= 0x0FFFFFFF && y <= 0x0FFFFFFF;
}

static gameplay_sector* sector_at(int32_t x, int32_t y)
{
    return point_on_map(x, y) ? &gameplay_data[x >> 22][y >> 22] : nullptr;
}

// ---- Sides ----------------------------------------------------------------------------------------

int32_t get_gameplay_sector_side(int32_t sx, int32_t sy)
{
    // The side is the low three bits of the byte. Off the map the answer is 0, so callers need no
    // bounds check of their own.
    return sector_on_map(sx, sy) ? gameplay_data[sx][sy].side & 7 : 0;
}

int32_t get_gameplay_side(int32_t x, int32_t y)
{
    return point_on_map(x, y) ? get_gameplay_sector_side(x >> 22, y >> 22) : 0;
}

// Folds side 4 into 1 and side 5 into 2; other values pass unchanged.
static int32_t absolute_side(int32_t side)
{
    return side == 4 ? 1 : side == 5 ? 2 : side;
}

int32_t get_gameplay_sector_absolute_side(int32_t sx, int32_t sy)
{
    return absolute_side(get_gameplay_sector_side(sx, sy));
}

int32_t get_gameplay_absolute_side(int32_t x, int32_t y)
{
    return absolute_side(get_gameplay_side(x, y));
}

void set_gameplay_sector_side(int32_t side, int32_t sx, int32_t sy)
{
    if (sector_on_map(sx, sy))
        gameplay_data[sx][sy].side = static_cast<uint8_t>(side & 7);
}

void set_gameplay_side(int32_t side, int32_t x, int32_t y)
{
    if (point_on_map(x, y))
        set_gameplay_sector_side(side, x >> 22, y >> 22);
}

// 3 - side turns 1 into 2 and 2 into 1, while other sides and the byte's upper bits are kept.
// Labels are exchanged one for one, so neighbours that differed still differ and front_distances
// remains correct without a rebuild.
void swap_gameplay_sides()
{
    for (auto& row : gameplay_data)
        for (gameplay_sector& s : row) {
            const int32_t side = s.side & 7;
            if (side == 1 || side == 2)
                s.side = static_cast<uint8_t>((s.side & ~7) | (3 - side));
        }
}

// ---- Front distances ------------------------------------------------------------------------------

void initialise_front_distances()
{
    note_call("initialise_front_distances");
    // 255 marks a sector as not reached yet, and being the largest byte value it loses to every
    // real distance in the comparison below.
    std::memset(front_distances, 255, sizeof front_distances);
    // The map's outer sectors are left out as starting points: a neighbour off the map reads as
    // side 0 and would make the map's edge look like a front. They still receive distances when
    // the values spread.
    for (int32_t x = 1; x < gameplay_sectors - 1; x++)
        for (int32_t y = 1; y < gameplay_sectors - 1; y++) {
            const int32_t side = get_gameplay_sector_side(x, y);
            if (side != get_gameplay_sector_side(x - 1, y) || side != get_gameplay_sector_side(x + 1, y) ||
                side != get_gameplay_sector_side(x, y - 1) || side != get_gameplay_sector_side(x, y + 1))
                front_distances[x][y] = 0;
        }
    static constexpr int32_t steps[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
    bool changed = true;
    // Distances spread to the four neighbours until a whole sweep changes nothing. A border sector
    // holds 0, its neighbours get 1, theirs 2. Values are updated in place, so a sweep can carry a
    // distance several sectors in the direction of the scan, while the other directions need
    // further sweeps. Values only fall, so the loop ends, and with no border at all it ends after
    // one sweep.
    while (changed) {
        changed = false;
        for (int32_t x = 0; x < gameplay_sectors; x++) {
            for (int32_t y = 0; y < gameplay_sectors; y++) {
                // Computed as int so that 255 + 1 is 256 and is skipped, not wrapped to 0, which
                // would make an unreached sector spread false distances.
                const int32_t next = front_distances[x][y] + 1;
                if (next > 255)
                    continue;
                for (const auto& step : steps) {
                    const int32_t nx = x + step[0], ny = y + step[1];
                    if (sector_on_map(nx, ny) && front_distances[nx][ny] > next) {
                        front_distances[nx][ny] = static_cast<uint8_t>(next);
                        changed = true;
                    }
                }
            }
            // Gives other threads a turn after each column of sectors, as the sweeps may be many.
            quick_yield();
        }
    }
}

// Off the map the result is -1, which is distinct from the 255 of a sector with no front in reach.
int32_t get_distance_to_front_line(int32_t x, int32_t y)
{
    return point_on_map(x, y) ? front_distances[x >> 22][y >> 22] : -1;
}

// ---- Objects --------------------------------------------------------------------------------------

struct slot_span {
    gameplay_object** slots;
    int32_t count;
};

// Turns a type into the sector's matching slot array and its length, so that adding, removing,
// counting and searching share one loop form. An unknown type gives a null array with count 0:
// those loops then do nothing, and add_gameplay_object uses the null to report it.
static slot_span slots_of(gameplay_sector* s, int32_t type)
{
    switch (type) {
    case gameplay_aaa: return {s->aaa, gameplay_aaa_slots};
    case gameplay_sam: return {s->sam, gameplay_sam_slots};
    case gameplay_tank: return {s->tanks, gameplay_tank_slots};
    case gameplay_apc: return {s->apc, gameplay_apc_slots};
    case gameplay_recon: return {s->recon, gameplay_recon_slots};
    case gameplay_laser: return {s->laser, gameplay_laser_slots};
    case gameplay_keep: return {s->keep, gameplay_keep_slots};
    case gameplay_extra: return {s->extra, gameplay_extra_slots};
    default: return {nullptr, 0};
    }
}

void wipe_gameplay_object(gameplay_object* object)
{
    if (!object)
        return;
    // Both the object's own handle and its current target are released before the record is
    // zeroed, since zeroing first would lose the pointers. Handles of type target_kind_none are
    // skipped. The sector slot is not touched here, so the caller must clear it.
    for (target_handle* handle : {object->handle, object->current_target})
        if (handle && handle->type != target_kind_none)
            release_target_sanely(handle);
    *object = {};
}

void initialise_gameplay_object(gameplay_object* object, int32_t x, int32_t y, int32_t type)
{
    *object = {};
    object->type = type;
    // Positions are snapped down to the 256-unit grid that ground entries use: 0x12345 becomes
    // 0x12300. find_gameplay_object_at and find_dynamic_ground_object match on that grid. The
    // record is overwritten without releasing handles, so it must be a free one.
    object->x = x & ~0xFF;
    object->y = y & ~0xFF;
}

void add_gameplay_object(int32_t type, int32_t x, int32_t y)
{
    gameplay_sector* s = sector_at(x, y);
    // A point off the map or with terrain elevation above 0 is refused without a message, and
    // nothing is added.
    if (!s || get_terrain_elevation(x, y) > 0)
        return;
    const slot_span slots = slots_of(s, type);
    if (!slots.slots) {
        debug_log_fatal_long("Adding Unknown Gameplay Object", gameplay_path, __LINE__);
        return;
    }
    gameplay_object* object = nullptr;
    int32_t index = 0;
    for (; index < max_gameplay_objects; index++)
        if (gameplay_objects[index].type == gameplay_free) {
            object = &gameplay_objects[index];
            break;
        }
    if (!object)
        return;
    // The pool entry is claimed only once a free sector slot is found. If the sector is full for
    // this type, the entry keeps its free type and nothing has to be undone.
    for (int32_t i = 0; i < slots.count; i++)
        if (!slots.slots[i]) {
            initialise_gameplay_object(object, x, y, type);
            slots.slots[i] = object;
            // This mark only rises here; removals leave it alone, and destroy_all_gameplay_data
            // resets it.
            if (index >= gameplay_objects_taken)
                gameplay_objects_taken = index + 1;
            return;
        }
}

static int64_t square_distance(const gameplay_object* o, int32_t x, int32_t y)
{
    // Differences can reach 28 bits and their squares 56, so the arithmetic is done in 64 bits.
    const int64_t dx = int64_t{o->x} - x, dy = int64_t{o->y} - y;
    return dx * dx + dy * dy;
}

// Removes the object of this type nearest to the point, within the point's sector only and with no
// limit on distance. On a tie the lower slot goes, and with no such object nothing happens.
void remove_gameplay_object(int32_t type, int32_t x, int32_t y)
{
    gameplay_sector* s = sector_at(x, y);
    // The empty span stands in for an off-map point, so the loop below runs zero times and no
    // separate exit is needed.
    const slot_span slots = s ? slots_of(s, type) : slot_span{nullptr, 0};
    int32_t best = -1;
    for (int32_t i = 0; i < slots.count; i++)
        if (slots.slots[i] && (best < 0 || square_distance(slots.slots[i], x, y) <
                                               square_distance(slots.slots[best], x, y)))
            best = i;
    if (best < 0)
        return;
    // The wipe reaches the object through the slot, so the slot is cleared after it. Leaving the
    // pointer would let the slot refer to a pool entry that can be handed out again.
    wipe_gameplay_object(slots.slots[best]);
    slots.slots[best] = nullptr;
}

// Empties every slot of the type in the sector containing the point, whatever the exact position.
void remove_gameplay_objects(int32_t type, int32_t x, int32_t y)
{
    gameplay_sector* s = sector_at(x, y);
    const slot_span slots = s ? slots_of(s, type) : slot_span{nullptr, 0};
    for (int32_t i = 0; i < slots.count; i++)
        if (slots.slots[i]) {
            wipe_gameplay_object(slots.slots[i]);
            slots.slots[i] = nullptr;
        }
}

static int32_t number_of(int32_t type, int32_t x, int32_t y)
{
    gameplay_sector* s = sector_at(x, y);
    const slot_span slots = s ? slots_of(s, type) : slot_span{nullptr, 0};
    int32_t n = 0;
    for (int32_t i = 0; i < slots.count; i++)
        n += slots.slots[i] != nullptr;
    return n;
}

int32_t get_gameplay_number_aaa(int32_t x, int32_t y) { return number_of(gameplay_aaa, x, y); }
int32_t get_gameplay_number_sam(int32_t x, int32_t y) { return number_of(gameplay_sam, x, y); }
int32_t get_gameplay_number_tanks(int32_t x, int32_t y) { return number_of(gameplay_tank, x, y); }
int32_t get_gameplay_number_apc(int32_t x, int32_t y) { return number_of(gameplay_apc, x, y); }
int32_t get_gameplay_number_recon(int32_t x, int32_t y) { return number_of(gameplay_recon, x, y); }
int32_t get_gameplay_number_laser(int32_t x, int32_t y) { return number_of(gameplay_laser, x, y); }
int32_t get_gameplay_number_keep(int32_t x, int32_t y) { return number_of(gameplay_keep, x, y); }
int32_t get_gameplay_number_extra(int32_t x, int32_t y) { return number_of(gameplay_extra, x, y); }

int32_t get_gameplay_object_count()
{
    // An upper bound for walking the pool, not the number of live objects: after removals there
    // can be free entries below it, so the type must be checked.
    return gameplay_objects_taken;
}

gameplay_object* get_gameplay_object(int32_t index)
{
    return index >= 0 && index < max_gameplay_objects ? &gameplay_objects[index] : nullptr;
}

gameplay_object* find_gameplay_object_at(int32_t category, int32_t x, int32_t y)
{
    gameplay_sector* s = sector_at(x, y);
    if (!s)
        return nullptr;
    // Category 18 searches the gameplay_aaa slots, 19 the gameplay_sam slots, and other values the
    // types from gameplay_tank through gameplay_apc. The match is exact on the 256-unit grid, not
    // a nearest search.
    const int32_t first = category == 18 ? gameplay_aaa : category == 19 ? gameplay_sam : gameplay_tank;
    const int32_t last = category == 18 ? gameplay_aaa : category == 19 ? gameplay_sam : gameplay_apc;
    for (int32_t type = first; type <= last; type++) {
        const slot_span slots = slots_of(s, type);
        for (int32_t i = 0; i < slots.count; i++)
            if (slots.slots[i] && slots.slots[i]->x == (x & ~0xFF) && slots.slots[i]->y == (y & ~0xFF))
                return slots.slots[i];
    }
    return nullptr;
}

// Resets sectors, pool and reserves. Every pool entry is wiped, so that target handles are
// released even though the slots are already cleared. The dynamic blocks and the destroyed lists
// are not emptied here; they have their own clearing functions.
void destroy_all_gameplay_data()
{
    for (int32_t x = 0; x < gameplay_sectors; x++) {
        for (gameplay_sector& s : gameplay_data[x]) {
            s = {};
            s.side = 3;
        }
    }
    for (int32_t i = 0; i < max_gameplay_objects; i++) {
        wipe_gameplay_object(&gameplay_objects[i]);
        if (i % 64 == 63)
            quick_yield();
    }
    gameplay_objects_taken = 0;
    for (auto& side : gameplay_reserves)
        for (int32_t& r : side)
            r = 0;
}

// ---- Shapes ---------------------------------------------------------------------------------------

static int32_t zone_shape(int32_t side, int32_t enemy_shape, int32_t allied_shape)
{
    // The map number is only checked for the range 1 to 4 and does not alter the shape. Outside it
    // the error is logged and the shape is 0. Side 2 gets the first shape, other sides the second.
    const int32_t map = get_map();
    if (map < 1 || map > 4) {
        debug_log_fatal_long("Invalid map", gameplay_path, __LINE__);
        return 0;
    }
    return side == 2 ? enemy_shape : allied_shape;
}

int32_t get_static_tank_type(int32_t side, int32_t) { return zone_shape(side, 90, 244); }
int32_t get_static_apc_type(int32_t side, int32_t) { return zone_shape(side, 54, 208); }
int32_t get_static_sam_type(int32_t side) { return zone_shape(side, 84, 80); }
int32_t get_static_aaa_type(int32_t side) { return zone_shape(side, 99, 211); }

// ---- Dynamic ground objects -----------------------------------------------------------------------

static constexpr int32_t dynamic_block_start = 32;

static int32_t block_count(const uint8_t* block)
{
    // The count is stored low byte first: bytes 2 and 1 mean 258. It is read as a signed 16-bit
    // number, so a block can count up to 32,767 entries.
    return static_cast<int16_t>(block[0] | block[1] << 8);
}

static void set_block_count(uint8_t* block, int32_t count)
{
    block[0] = static_cast<uint8_t>(count);
    block[1] = static_cast<uint8_t>(count >> 8);
}

static ground_object_entry* block_entries(uint8_t* block)
{
    return reinterpret_cast<ground_object_entry*>(block + 2);
}

static size_t block_bytes(int32_t entries)
{
    return 2 + static_cast<size_t>(entries) * sizeof(ground_object_entry);
}

// Frees the blocks, so pointers into them, including those held in target handles, are no longer
// usable. A null block needs no test because free accepts it.
void clear_dynamic_ground_objects()
{
    for (int32_t i = 0; i < dynamic_sector_count; i++) {
        std::free(dynamic_sector_lists[i]);
        dynamic_sector_lists[i] = nullptr;
        size_allocated[i] = 0;
    }
}

static int32_t sort_value_of(int32_t shape)
{
    const object_3d_header* header = find_3d_object_header(shape);
    return header ? header_word(header, header_sort_value) : 0;
}

void insert_dynamic_ground_object(int32_t x, int32_t y, int32_t shape, int32_t heading, int32_t side)
{
    if (!point_on_map(x, y)) {
        debug_log_fatal_long("Cannot play dynamic ground object outside map", gameplay_path, __LINE__);
        return;
    }
    // Must be the same index formula as in find_dynamic_ground_object, or inserted entries could
    // not be found again.
    const int32_t index = (x >> 22) * gameplay_sectors + (y >> 22);
    uint8_t*& block = dynamic_sector_lists[index];
    if (!block) {
        // The zeroed memory also gives the new block a count of 0.
        block = static_cast<uint8_t*>(std::calloc(1, block_bytes(dynamic_block_start)));
        size_allocated[index] = dynamic_block_start;
    }
    int32_t count = block_count(block);
    if (count >= size_allocated[index]) {
        // Capacity grows by half, 32 to 48 to 72. The entries move to a new block, so entry
        // pointers taken before an insertion may be stale after it.
        const int32_t room = size_allocated[index] + size_allocated[index] / 2;
        auto* grown = static_cast<uint8_t*>(std::calloc(1, block_bytes(room)));
        std::memcpy(grown, block, block_bytes(count));
        std::free(block);
        block = grown;
        size_allocated[index] = room;
    }
    // Shape 99, which get_static_aaa_type gives for side 2, is stored as 100. This comes before
    // the sort value is looked up, so the entry is ordered by the shape it really carries.
    if (shape == 99)
        shape = 100;
    ground_object_entry* entries = block_entries(block);
    const int32_t value = sort_value_of(shape);
    int32_t at = 0;
    // Entries are kept in descending sort value, and a new one goes behind its equals. Inserting 5
    // into 9, 5, 5, 2 stops at index 3, before the 2. Shapes without a header count as 0.
    while (at < count && sort_value_of(ground_object_shape(&entries[at])) >= value)
        at++;
    std::memmove(&entries[at + 1], &entries[at], static_cast<size_t>(count - at) * sizeof(ground_object_entry));
    ground_object_entry& e = entries[at];
    e = {};
    set_ground_object_field(&e, ground_object_shape_field, static_cast<uint16_t>(shape));
    // The lower 22 bits of a coordinate less the 8 grid bits leave 14 bits, 0 to 16383, for the
    // offset inside the sector. The sector itself is known from the block.
    set_ground_object_field(&e, ground_object_x_field, static_cast<uint16_t>((x >> 8) & 0x3FFF));
    set_ground_object_field(&e, ground_object_y_field, static_cast<uint16_t>((y >> 8) & 0x3FFF));
    // The upper half of the 32-bit heading is kept, so 0x80000000 is stored as 0x8000. The
    // unsigned cast avoids shifting a negative number.
    set_ground_object_field(&e, ground_object_heading_field, static_cast<uint16_t>(static_cast<uint32_t>(heading) >> 16));
    // The side goes into bits 1-2, so side 2 is stored as 4. The instance bit is added when the
    // shape has a colour scheme for this side.
    uint16_t flags = static_cast<uint16_t>((side & 3) << 1);
    if (get_drone_colour_scheme(shape, side))
        flags |= ground_object_instance_bit;
    set_ground_object_field(&e, ground_object_flags_field, flags);
    set_block_count(block, count + 1);
}

// Matches x and y on the 256-unit grid and ignores the height in position[2]. If two entries share
// a cell, the one earlier in the sort order is returned.
ground_object_entry* find_dynamic_ground_object(const int32_t position[3])
{
    const int32_t x = position[0], y = position[1];
    if (!point_on_map(x, y))
        return nullptr;
    uint8_t* block = dynamic_sector_lists[(x >> 22) * gameplay_sectors + (y >> 22)];
    if (!block)
        return nullptr;
    const uint16_t ex = static_cast<uint16_t>((x >> 8) & 0x3FFF), ey = static_cast<uint16_t>((y >> 8) & 0x3FFF);
    ground_object_entry* entries = block_entries(block);
    for (int32_t i = 0; i < block_count(block); i++)
        if (ground_object_field_value(&entries[i], ground_object_x_field) == ex &&
            ground_object_field_value(&entries[i], ground_object_y_field) == ey)
            return &entries[i];
    return nullptr;
}

// The kinds that stand in the world as dynamic ground objects, with their shapes.
static int32_t placed_shape(int32_t type, int32_t side, int32_t variant)
{
    switch (type) {
    case gameplay_aaa: return get_static_aaa_type(side);
    case gameplay_sam: return get_static_sam_type(side);
    case gameplay_tank: return get_static_tank_type(side, variant);
    default: return get_static_apc_type(side, variant);
    }
}

// Calls visit with the sector and object for the filled slots of the types gameplay_aaa through
// gameplay_apc. It depends on those types having consecutive values; lasers and the other kinds
// have no dynamic entry and are not visited.
template <typename Visit>
static void for_each_placed_object(Visit visit)
{
    for (int32_t sx = 0; sx < gameplay_sectors - 1; sx++)
        for (int32_t sy = 0; sy < gameplay_sectors - 1; sy++)
            for (int32_t type = gameplay_aaa; type <= gameplay_apc; type++) {
                const slot_span slots = slots_of(&gameplay_data[sx][sy], type);
                for (int32_t i = 0; i < slots.count; i++)
                    if (slots.slots[i])
                        visit(sx, sy, slots.slots[i]);
            }
}

void place_dynamic_gameplay_objects()
{
    note_call("place_dynamic_gameplay_objects");
    // The blocks are rebuilt from the objects, so the old entries must go first or each object
    // would appear twice.
    clear_dynamic_ground_objects();
    for_each_placed_object([](int32_t sx, int32_t sy, gameplay_object* o) {
        const int32_t side = get_gameplay_sector_side(sx, sy);
        insert_dynamic_ground_object(o->x, o->y, placed_shape(o->type, side, o->variant), o->heading, side);
        const int32_t at[3] = {o->x, o->y, 0};
        // The insertion returns no pointer and the entry's index depends on its sort value, so it
        // is looked up by position. Entries of side 2 then have their heading replaced by 0x8000,
        // half a turn.
        ground_object_entry* e = find_dynamic_ground_object(at);
        if (e && (ground_object_flags(e) & ground_object_side_bits) == 2 << 1)
            set_ground_object_field(e, ground_object_heading_field, 0x8000);
    });
    // Handles are made in a second pass, when the blocks are complete. An insertion can shift
    // entries or move the whole block, which would leave handles made earlier pointing at the
    // wrong memory.
    setup_dynamic_gameplay_objects();
}

void setup_dynamic_gameplay_objects()
{
    for_each_placed_object([](int32_t, int32_t, gameplay_object* o) {
        const int32_t at[3] = {o->x, o->y, get_terrain_elevation(o->x, o->y)};
        ground_object_entry* e = find_dynamic_ground_object(at);
        if (!e) {
            debug_log_fatal_long("Couldn't find dynamic ground object's ground_object instance", gameplay_path,
                                 __LINE__);
            return;
        }
        // The previous handle is released before it is replaced, otherwise nothing would refer to
        // it any more. If no entry was found above, the object keeps the handle it had.
        if (o->handle && o->handle->type != target_kind_none)
            release_target_sanely(o->handle);
        o->handle = designate_ground_target(e, at);
    });
}

static void clear_laser_bits(ground_object_list list)
{
    for (int32_t i = 0; i < list.count; i++)
        set_ground_object_field(&list.entries[i], ground_object_flags_field,
                                ground_object_flags(&list.entries[i]) & ~ground_object_laser_designated);
}

// Distance squared on the 256-unit grid between a point and an entry of sector (sx, sy).
static int64_t grid_distance(const ground_object_entry* e, int32_t sx, int32_t sy, int32_t x, int32_t y)
{
    // The sector origin is added in 64 bits, and the point is reduced to the same grid, so the
    // result is in squared cells.
    const int64_t ex = int64_t{sx} * 16384 + ground_object_field_value(e, ground_object_x_field);
    const int64_t ey = int64_t{sy} * 16384 + ground_object_field_value(e, ground_object_y_field);
    const int64_t dx = ex - (x >> 8), dy = ey - (y >> 8);
    return dx * dx + dy * dy;
}

void find_laser_objects()
{
    note_call("find_laser_objects");
    // Marks from an earlier run are cleared across the whole map first. Dynamic entries lose their
    // marks whenever place_dynamic_gameplay_objects rebuilds them, so this has to run after it.
    for (int32_t sx = 0; sx < gameplay_sectors; sx++)
        for (int32_t sy = 0; sy < gameplay_sectors; sy++) {
            clear_laser_bits(get_static_sector_list(sx, sy));
            clear_laser_bits(get_dynamic_sector_list(sx, sy));
        }
    for (int32_t sx = 0; sx < gameplay_sectors; sx++)
        for (int32_t sy = 0; sy < gameplay_sectors; sy++)
            for (gameplay_object* laser : gameplay_data[sx][sy].laser) {
                if (!laser)
                    continue;
                // Each laser marks the nearest entry of its own sector, however far away; an empty
                // sector gets no mark. The static list is searched first and wins a tie, and two
                // lasers may mark the same entry.
                ground_object_entry* best = nullptr;
                int64_t best_distance = 0;
                for (ground_object_list list : {get_static_sector_list(sx, sy), get_dynamic_sector_list(sx, sy)})
                    for (int32_t i = 0; i < list.count; i++) {
                        const int64_t d = grid_distance(&list.entries[i], sx, sy, laser->x, laser->y);
                        if (!best || d < best_distance) {
                            best = &list.entries[i];
                            best_distance = d;
                        }
                    }
                if (best)
                    set_ground_object_field(best, ground_object_flags_field,
                                            ground_object_flags(best) | ground_object_laser_designated);
            }
}

void initialise_static_objects()
{
    note_call("initialise_static_objects");
    for (int32_t sx = 0; sx < gameplay_sectors; sx++)
        for (int32_t sy = 0; sy < gameplay_sectors; sy++) {
            const ground_object_list list = get_static_sector_list(sx, sy);
            const auto side_bits = static_cast<uint16_t>((get_gameplay_sector_side(sx, sy) & 3) << 1);
            for (int32_t i = 0; i < list.count; i++) {
                ground_object_entry* e = &list.entries[i];
                const object_3d_header* header = find_3d_object_header(ground_object_shape(e));
                // Only shapes whose header has bit 0 of the patch flag take the side of their
                // sector; the rest keep their flags.
                if (!header || !(header_word(header, header_patch_flag) & 1))
                    continue;
                // The old side bits are cleared before the new ones are set, since merging them
                // would mix sides: 2 (side 1) combined with 4 (side 2) would read as side 3.
                set_ground_object_field(e, ground_object_flags_field,
                                        static_cast<uint16_t>((ground_object_flags(e) & ~ground_object_side_bits) | side_bits));
            }
        }
}

static ground_object_entry* entry_named(const gameplay_object* object)
{
    // Without a handle that names a ground object the result is null, and the two setters below
    // then do nothing. They therefore take effect only after setup_dynamic_gameplay_objects has
    // tied the object to its entry.
    if (!object || !object->handle || object->handle->type != target_kind_ground_object)
        return nullptr;
    return static_cast<ground_object_entry*>(object->handle->object);
}

void set_gameplay_object_status(gameplay_object* object, int32_t destroyed)
{
    if (ground_object_entry* e = entry_named(object)) {
        const uint16_t flags = ground_object_flags(e);
        // Only the destroyed bit changes; the side, laser and instance bits in the same word are
        // kept. Zero for destroyed brings the object back.
        set_ground_object_field(e, ground_object_flags_field,
                                destroyed ? flags | ground_object_destroyed : flags & ~ground_object_destroyed);
    }
}

void set_gameplay_object_number(gameplay_object* object, int32_t shape)
{
    // The shape is changed in place, so the entry does not move and handles to it stay valid.
    if (ground_object_entry* e = entry_named(object))
        set_ground_object_field(e, ground_object_shape_field, static_cast<uint16_t>(shape));
}

ground_object_entry* get_nearest_target_object(int32_t x, int32_t y)
{
    if (!point_on_map(x, y))
        return nullptr;
    const int32_t sx = x >> 22, sy = y >> 22;
    constexpr int64_t reach = 100;      // feet
    ground_object_entry* best = nullptr;
    // Distances are compared squared, so the limit is 10,000 and an entry exactly 100 feet away is
    // not accepted. Only the point's own sector is searched, and the dynamic list comes first, so
    // it wins a tie.
    int64_t best_distance = reach * reach;
    for (ground_object_list list : {get_dynamic_sector_list(sx, sy), get_static_sector_list(sx, sy)})
        for (int32_t i = 0; i < list.count; i++) {
            ground_object_entry* e = &list.entries[i];
            const uint16_t shape = ground_object_shape(e);
            if (shape == 0 || shape == 13 || shape == 19 || shape == 141 || shape == 144)
                continue;
            const int64_t d = grid_distance(e, sx, sy, x, y);
            if (d < best_distance) {
                best_distance = d;
                best = e;
            }
        }
    return best;
}

// ---- Landing --------------------------------------------------------------------------------------

int32_t close_enough_for_successful_landing(int32_t x, int32_t y, waypoint_record* waypoint)
{
    // The waypoint is only required to exist; its position is not compared with the landing point.
    // What decides is the side and surface under (x, y).
    if (!waypoint) {
        debug_log_fatal_short("could not find last waypoint");
        return 0;
    }
    const int32_t side = get_gameplay_side(x, y);
    // The plain side is tested, not the absolute one, so side 4 does not pass as side 1.
    if (side != 1 && side != 3)
        return 0;
    const int32_t surface = get_surface_type(x, y);
    if (surface == 4 || surface == 6 || surface == 7)
        return 1;
    // Surface 3 counts only while skarn_on_carrier is set; surfaces 4, 6 and 7 were accepted above
    // without that condition.
    return surface == 3 && skarn_on_carrier ? 1 : 0;
}

// ---- Destroyed objects and reserves -------------------------------------------------------------

static bool list_number(int32_t list)
{
    return list >= 1 && list <= 4;
}

void add_gameplay_destroyed(int32_t list, int32_t a, int32_t b)
{
    if (!list_number(list))
        return;
    auto* node = new gameplay_destroyed_record{nullptr, nullptr, a, b};
    // link points at the pointer to be filled, first the head and then each next field, so an
    // empty list needs no special case. The record is appended at the tail, and previous stays
    // null for the first one.
    gameplay_destroyed_record** link = &gameplay_destroyed_heads[list];
    gameplay_destroyed_record* previous = nullptr;
    while (*link) {
        previous = *link;
        link = &(*link)->next;
    }
    node->previous = previous;
    *link = node;
}

void remove_gameplay_destroyed(int32_t list)
{
    if (!list_number(list))
        return;
    gameplay_destroyed_record* node = gameplay_destroyed_heads[list];
    while (node) {
        // The successor is read before the delete, as the record cannot be read afterwards.
        gameplay_destroyed_record* next = node->next;
        delete node;
        node = next;
    }
    gameplay_destroyed_heads[list] = nullptr;
}

void remove_all_gameplay_destroyed()
{
    for (int32_t list = 1; list <= 4; list++)
        remove_gameplay_destroyed(list);
}

void remove_gameplay_destroyed_record(int32_t list, gameplay_destroyed_record* node)
{
    if (!list_number(list) || !node)
        return;
    // A record without a predecessor moves the head only if it is the head of this list. The
    // record must be a live one from the given list, and it is deleted here, so the caller's
    // pointer is finished.
    if (node->previous)
        node->previous->next = node->next;
    else if (gameplay_destroyed_heads[list] == node)
        gameplay_destroyed_heads[list] = node->next;
    if (node->next)
        node->next->previous = node->previous;
    delete node;
}

void set_gameplay_destroyed_pointer(int32_t list, gameplay_destroyed_record* head)
{
    // The whole chain is taken over and is later deleted record by record, so its records must
    // come from new. The former chain is not deleted, so a caller that still needs it must fetch
    // its head first.
    if (list_number(list))
        gameplay_destroyed_heads[list] = head;
}

gameplay_destroyed_record* get_gameplay_destroyed_pointer(int32_t list)
{
    return list_number(list) ? gameplay_destroyed_heads[list] : nullptr;
}

void set_gameplay_reserve(int32_t side, int32_t kind, int32_t count)
{
    // Sides other than 1-2 and kinds other than 1-4 are ignored here and read as 0 in the getter,
    // which keeps both inside the array.
    if (side >= 1 && side <= 2 && kind >= 1 && kind <= 4)
        gameplay_reserves[side][kind] = count;
}

int32_t get_gameplay_reserve(int32_t side, int32_t kind)
{
    return side >= 1 && side <= 2 && kind >= 1 && kind <= 4 ? gameplay_reserves[side][kind] : 0;
}

void setup_killed_drones_in_task_list(task_record*) { note_call("setup_killed_drones_in_task_list"); }
void setup_killed_gameplay_drones() { note_call("setup_killed_gameplay_drones"); }

} // namespace skarn
