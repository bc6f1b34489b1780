// library/3dvisual/gndobjs.cpp
#include "library/3dvisual/gndobjs.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/sectscan.h"
#include "library/debug/debug.h"
#include "library/os/file.h"

namespace skarn {

// Keeps the objects that stand on the ground in per-sector lists, one static set read from a file
// and one dynamic set supplied through visual_initialisation, and scans, draws, alters and
// searches them. Both sets share one layout, a 16-bit count followed by packed entries, so the
// code walks them alike, static before dynamic. Loading checks the whole file before publishing
// it. The scan files entries of the current sector into the object buffer, from which
// draw_ground_object later draws them. Queries hand out pointers into the lists themselves, so a
// change such as craterising shows in later scans and searches.
static const char source[] = "\\library\\3dvisual\\gndobjs";

// Owned here and released with std::free. Static entry pointers handed out by the queries point
// into this block and dangle once initialise_ground_objects runs again.
uint8_t* ground_object_data;
int32_t ground_object_data_size;
// Goes up for each list a query asks for through sector_list, even an absent or empty one; the
// drawing scan calls the getters directly and is not counted.
int32_t ground_object_lists_visited;

// Shapes that are already the destroyed form of something: they cannot be destroyed again.
static constexpr uint16_t destroyed_forms[] = {125, 127, 387, 441, 442, 482, 483, 505, 890, 906, 908};
// Bytes per entry in the file. The loader steps by this number while the lists are indexed as
// ground_object_entry arrays, so the two sizes must agree.
static constexpr int32_t entry_size = 12;
// A level-of-detail chain longer than this is taken to loop.
static constexpr int32_t max_lod_steps = 64;

// The two middle states also say which of the current sector's lists the search is reading. The
// outer two hold no position, so a search cannot be continued from them.
enum search_state : int32_t {
    search_invalid = 0,
    search_static = 1,
    search_dynamic = 2,
    search_completed = 3,
};
static int32_t search_in_progress;
static int32_t search_range;
static int32_t search_x, search_y, search_z;
// Both ends are inclusive.
static int32_t search_sx_min, search_sx_max, search_sy_min, search_sy_max;
static int32_t search_sx, search_sy;
static int32_t search_entry;        // index in the current list

// ---- Lists ----------------------------------------------------------------------------------------

static bool sector_on_map(int32_t sx, int32_t sy)
{
    return sx >= 0 && sx < ground_object_sectors && sy >= 0 && sy < ground_object_sectors;
}

static int32_t list_count(const uint8_t* list)
{
    // A count that reads as negative makes the list empty, so loops over it do not run.
    int32_t n = read_le16(list);
    return n < 0 ? 0 : n;
}

ground_object_list get_static_sector_list(int32_t sx, int32_t sy)
{
    if (!ground_object_data || !sector_on_map(sx, sy))
        return {nullptr, 0};
    // The file opens with a table of 4-byte offsets, one per sector, with sy running fastest:
    // sector (1, 2) is at index ground_object_sectors + 2. An offset of 0 means the sector has no
    // list.
    int32_t offset = read_le32(ground_object_data + 4 * (sx * ground_object_sectors + sy));
    if (!offset)
        return {nullptr, 0};
    // Offsets count from the start of the file, table included, and the entries begin right after
    // the 2-byte count.
    uint8_t* list = ground_object_data + offset;
    return {reinterpret_cast<ground_object_entry*>(list + 2), list_count(list)};
}

ground_object_list get_dynamic_sector_list(int32_t sx, int32_t sy)
{
    if (!visual_initialisation || !visual_initialisation->dynamic_sector_lists || !sector_on_map(sx, sy))
        return {nullptr, 0};
    // Indexed in the same order as the static table, but holding pointers instead of offsets.
    uint8_t* list = visual_initialisation->dynamic_sector_lists[sx * ground_object_sectors + sy];
    if (!list)
        return {nullptr, 0};
    return {reinterpret_cast<ground_object_entry*>(list + 2), list_count(list)};
}

static ground_object_list sector_list(int32_t sx, int32_t sy, bool dynamic)
{
    ground_object_lists_visited++;
    return dynamic ? get_dynamic_sector_list(sx, sy) : get_static_sector_list(sx, sy);
}

// An entry stores its place within its sector in steps of 256 world units, so the caller must pass
// the sector whose list holds it. In sector 3 an x field of 0x2000 gives 3 x 4194304 + 8192 x 256
// = 14680064. The height is 0 for all ground objects.
vec3d ground_object_position(const ground_object_entry* e, int32_t sx, int32_t sy)
{
    return {(sx << 22) + ground_object_field_value(e, ground_object_x_field) * 256,
            (sy << 22) + ground_object_field_value(e, ground_object_y_field) * 256, 0};
}

// ---- Loading --------------------------------------------------------------------------------------

void initialise_ground_objects()
{
    // The old data goes first, so a load that fails below leaves no static objects rather than
    // stale ones. The search is reset with it because its position refers to the old lists.
    std::free(ground_object_data);
    ground_object_data = nullptr;
    ground_object_data_size = 0;
    search_in_progress = search_invalid;

    const char* dir = visual_initialisation ? visual_initialisation->war_zone_directory : "";
    std::string name = std::string(dir) + "GNDOBJS.BIN";
    int32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(load_variable_length_file_verbose(name.c_str(), &size, source, __LINE__));
    if (!data)
        return;
    // The loops below read the whole offset table, so it must be present in full.
    if (size < ground_object_table_size) {
        std::free(data);
        debug_log_fatal_long("Ground object file %s is %d bytes, shorter than its list table", source, __LINE__,
                             name.c_str(), size);
        return;
    }
    // Every list is checked before any is changed: the destroyed flags set here and the
    // craters set in play rewrite entries in place, so no list may lie on the table or on a
    // part of another list (a list shared whole by two sectors is one list).
    struct list_span {
        // Bytes from begin up to but not including end, in 64 bits so that a large offset plus a
        // list's length cannot overflow.
        int64_t begin, end;
    };
    std::vector<list_span> spans;
    for (int32_t sector = 0; sector < ground_object_sectors * ground_object_sectors; sector++) {
        int32_t offset = read_le32(data + 4 * sector);
        if (!offset)
            continue;
        // The count is read only when its two bytes lie past the table and inside the file;
        // otherwise -1 sends the list to the failure below. A list of 3 entries takes 2 + 3 x 12 =
        // 38 bytes, and may end exactly at the end of the file.
        int64_t count = offset >= ground_object_table_size && int64_t{offset} + 2 <= size ? read_le16(data + offset) : -1;
        if (count < 0 || int64_t{offset} + 2 + count * entry_size > size) {
            std::free(data);
            debug_log_fatal_long("Ground object list of sector %d, %d lies outside %s", source, __LINE__,
                                 sector / ground_object_sectors, sector % ground_object_sectors, name.c_str());
            return;
        }
        spans.push_back({offset, offset + 2 + count * entry_size});
    }
    // Sorting by begin lets the next loop compare neighbours alone: if no list starts before the
    // one ahead of it ends, no two lists further apart can overlap. The second key brings
    // identical spans together.
    std::sort(spans.begin(), spans.end(), [](const list_span& a, const list_span& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
    });
    for (size_t i = 1; i < spans.size(); i++) {
        bool same = spans[i].begin == spans[i - 1].begin && spans[i].end == spans[i - 1].end;
        // Lists that merely touch pass, as begin then equals the previous end.
        if (!same && spans[i].begin < spans[i - 1].end) {
            std::free(data);
            debug_log_fatal_long("Ground object lists overlap at byte %d of %s", source, __LINE__,
                                 static_cast<int32_t>(spans[i].begin), name.c_str());
            return;
        }
    }
    // A list shared by several sectors is visited once for each of them, which does no harm
    // because setting the flag again changes nothing.
    for (int32_t sector = 0; sector < ground_object_sectors * ground_object_sectors; sector++) {
        int32_t offset = read_le32(data + 4 * sector);
        if (!offset)
            continue;
        int64_t count = read_le16(data + offset);
        for (int64_t i = 0; i < count; i++) {
            auto* e = reinterpret_cast<ground_object_entry*>(data + offset + 2 + i * entry_size);
            for (uint16_t s : destroyed_forms)
                if (ground_object_shape(e) == s)
                    set_ground_object_field(e, ground_object_flags_field,
                                            ground_object_flags(e) | ground_object_destroyed);
        }
    }
    // Published only after all checks have passed, so the getters see either a fully checked file
    // or none.
    ground_object_data = data;
    ground_object_data_size = size;
}

// ---- Scan and drawing ------------------------------------------------------------------------------

static uint8_t shape_flag_bits(int32_t shape)
{
    const object_3d_header* h = find_3d_object_header(shape);
    return h ? header_flag_bits(h) : 0;
}

void scan_ground_objects()
{
    // Covers the one sector that x_sector and y_sector name at the time of the call.
    for (int dynamic = 0; dynamic <= 1; dynamic++) {
        ground_object_list list = dynamic ? get_dynamic_sector_list(x_sector, y_sector)
                                          : get_static_sector_list(x_sector, y_sector);
        for (int32_t i = 0; i < list.count; i++) {
            const ground_object_entry* g = &list.entries[i];
            int32_t shape = ground_object_shape(g);
            // A shape the library does not have cannot be drawn.
            if (!shape || !find_3d_object_header(shape))
                continue;
            vec3d p = ground_object_position(g, x_sector, y_sector);
            int32_t d = get_point_eye_depth(p.x, p.y, 0);
            // A static object whose shape has this flag skips both depth limits, the near one as
            // well as the far one. Dynamic objects are held to the band whatever their shape.
            bool far_visible = !dynamic && (shape_flag_bits(shape) & object_far_visible);
            if (!far_visible &&
                !(visual_configuration.near_depth_limit < d && d < visual_configuration.far_depth_limit))
                continue;
            object_buffer_entry* e = get_object_buffer_space();
            // With no entry to be had the whole scan ends, so the remaining objects, dynamic ones
            // included, are not filed.
            if (!e)
                return;
            e->type = object_ground;
            e->range = get_signed_eye_range(p.x, p.y, 0, d);
            e->data.ground.shape = shape;
            e->data.ground.x = p.x;
            e->data.ground.y = p.y;
            // The stored heading moves to the upper half of a 32-bit angle: 0x4000 becomes
            // 0x40000000.
            e->data.ground.heading = static_cast<uint32_t>(ground_object_field_value(g, ground_object_heading_field))
                                     << 16;
            e->data.ground.flags = ground_object_flags(g) & ground_object_instance_bit;
            e->data.ground.value = ground_object_field_value(g, ground_object_value_field);
            distance_sort_object(e);
        }
    }
}

// Follows the level-of-detail links to the first shape that has no sub-objects and itself links
// further. If shape 10 has sub-objects and links to 20, and 20 has none and links to 30, the
// answer is 20. A chain that ends, meets an unknown shape or runs for max_lod_steps first gives
// back the shape asked for.
int32_t get_ground_object_draw_shape(int32_t shape)
{
    int32_t current = shape;
    for (int32_t step = 0; step < max_lod_steps; step++) {
        const object_3d_header* h = find_3d_object_header(current);
        if (!h)
            break;
        int32_t next = header_word(h, header_lod_shape);
        if (next <= 0)
            break;
        if (!header_word(h, header_sub_objects))
            return current;
        current = next;
    }
    return shape;
}

void draw_ground_object(object_buffer_entry* entry)
{
    const auto& g = entry->data.ground;
    if (!g.shape)
        return;
    int32_t shape = get_ground_object_draw_shape(g.shape);
    // The scan files only shapes the library has; a game's entry may name another.
    const object_3d_header* h = find_3d_object_header(shape);
    if (!h)
        return;
    // A local that the instance below points to, so neither may be kept after this function
    // returns.
    viewpoint world = {g.x, g.y, 0, {}};
    // Shapes of kind 0 are turned by the heading; other kinds get the identity matrix and ignore
    // it.
    if (header_word(h, header_kind) == 0)
        get_skew_only_transformation_matrix(g.heading, world.matrix);
    else
        mat_identity_3x3(world.matrix);
    object_3d_instance instance{};
    instance.range = entry->range;
    instance.world = &world;
    // The entry's own flag bit is passed on as bit 12 of the instance flags.
    instance.flags = instance_drawable | ((g.flags & ground_object_instance_bit) ? 1u << 12 : 0u);
    instance.shape = static_cast<uint16_t>(shape);
    draw_3d_object(&instance);
}

// Swaps the shape in place for its destroyed form and leaves position and flags alone. An unknown
// shape or a negative link gives shape 0, which the scan and the queries skip, so the object is
// gone while its slot and the list's count stay as they were.
void craterise_ground_object(ground_object_entry* entry)
{
    const object_3d_header* h = find_3d_object_header(ground_object_shape(entry));
    int32_t destroyed = h ? header_word(h, header_destroyed_shape) : -1;
    set_ground_object_field(entry, ground_object_shape_field, static_cast<uint16_t>(destroyed < 0 ? 0 : destroyed));
}

// ---- Queries -------------------------------------------------------------------------------------

// The header of a collidable object other than the excluded one; none otherwise.
static const object_3d_header* collidable_header(const ground_object_entry* e, const ground_object_entry* excluded)
{
    // The exclusion compares addresses, so it leaves out that one entry and not others of the same
    // shape.
    if (e == excluded || !ground_object_shape(e))
        return nullptr;
    const object_3d_header* h = find_3d_object_header(ground_object_shape(e));
    return h && (header_flag_bits(h) & object_collidable) ? h : nullptr;
}

// Treats each object as an upright cylinder standing at height 0 and looks in the sector that
// holds the point. The first hit in list order is returned, not the nearest, and out_position is
// written only on a hit.
ground_object_entry* ground_object_point_collision_test(const vec3d* point, vec3d* out_position,
                                                        const ground_object_entry* excluded)
{
    // Above tallest_object the lists need not be read at all.
    if (!position_on_map(point->x, point->y) || point->z > tallest_object)
        return nullptr;
    int32_t sx = point->x >> 22, sy = point->y >> 22;
    for (int dynamic = 0; dynamic <= 1; dynamic++) {
        ground_object_list list = sector_list(sx, sy, dynamic);
        for (int32_t i = 0; i < list.count; i++) {
            ground_object_entry* e = &list.entries[i];
            const object_3d_header* h = collidable_header(e, excluded);
            // A point exactly level with the top still counts as a hit, while one exactly at the
            // radius does not.
            if (!h || header_word(h, header_height) < point->z)
                continue;
            vec3d p = ground_object_position(e, sx, sy);
            if (get_approx_2d_range(point->x - p.x, point->y - p.y) < header_word(h, header_radius)) {
                *out_position = p;
                return e;
            }
        }
    }
    return nullptr;
}

// Searches the rectangle of sectors spanned by the two ends and returns the object nearest to the
// line, which need not be the first one met going from p1 to p2. As in the point test,
// out_position is written only on a hit.
ground_object_entry* ground_object_line_collision_test(const vec3d* p1, const vec3d* p2, vec3d* out_position,
                                                       const ground_object_entry* excluded)
{
    if (!position_on_map(p1->x, p1->y) || !position_on_map(p2->x, p2->y))
        return nullptr;
    if (p1->z > tallest_object && p2->z > tallest_object)
        return nullptr;
    // An object lower than the lower end is passed over. One that reaches that height stays in,
    // and its distance from the line then decides.
    int32_t low = p1->z < p2->z ? p1->z : p2->z;
    int32_t sx1 = p1->x >> 22, sx2 = p2->x >> 22, sy1 = p1->y >> 22, sy2 = p2->y >> 22;
    int32_t sx_min = sx1 < sx2 ? sx1 : sx2, sx_max = sx1 < sx2 ? sx2 : sx1;
    int32_t sy_min = sy1 < sy2 ? sy1 : sy2, sy_max = sy1 < sy2 ? sy2 : sy1;
    ground_object_entry* best = nullptr;
    int32_t best_distance = 0x7FFFFFFF;
    for (int dynamic = 0; dynamic <= 1; dynamic++)
        for (int32_t sx = sx_min; sx <= sx_max; sx++)
            for (int32_t sy = sy_min; sy <= sy_max; sy++) {
                ground_object_list list = sector_list(sx, sy, dynamic);
                for (int32_t i = 0; i < list.count; i++) {
                    ground_object_entry* e = &list.entries[i];
                    const object_3d_header* h = collidable_header(e, excluded);
                    if (!h || header_word(h, header_height) < low)
                        continue;
                    int32_t r = header_word(h, header_radius);
                    vec3d p = ground_object_position(e, sx, sy);
                    // The object's x and y must each pass the span test for the two ends, given
                    // its radius, before its distance from the line is considered.
                    if (!inside_grown_span(p.x, p1->x, p2->x, r) || !inside_grown_span(p.y, p1->y, p2->y, r))
                        continue;
                    int32_t t = get_3d_perpendicular_distance_of_point_from_line(p1, p2, &p);
                    // The strict comparison keeps the first of two equally near objects, so a
                    // static one wins over a dynamic one.
                    if (t < r && t < best_distance) {
                        best = e;
                        best_distance = t;
                        *out_position = p;
                    }
                }
            }
    return best;
}

// Resumes the walk from the static search variables and returns at a match without moving past it,
// so a caller who wants the next match must first advance search_entry. For each sector it reads
// the static list, then the dynamic one.
static ground_object_entry* find_ground_object_in_range(vec3d* out_position)
{
    for (;;) {
        ground_object_list list = sector_list(search_sx, search_sy, search_in_progress == search_dynamic);
        for (; search_entry < list.count; search_entry++) {
            ground_object_entry* e = &list.entries[search_entry];
            if (!ground_object_shape(e))
                continue;
            vec3d p = ground_object_position(e, search_sx, search_sy);
            // Objects stand at height 0, so the point's own height is the whole vertical
            // difference.
            int32_t r = get_approx_3d_range(search_x - p.x, search_y - p.y, search_z);
            if (r < search_range) {
                *out_position = p;
                return e;
            }
        }
        // The next list starts from its first entry, whichever list that turns out to be.
        search_entry = 0;
        if (search_in_progress == search_static) {
            search_in_progress = search_dynamic;
            continue;
        }
        search_in_progress = search_static;
        // sy runs fastest: bounds of 4 to 5 in sx and 7 to 8 in sy are walked as (4,7), (4,8),
        // (5,7), (5,8).
        if (++search_sy > search_sy_max) {
            search_sy = search_sy_min;
            if (++search_sx > search_sx_max) {
                // Marks the walk as finished, so a further continue is reported as an error
                // instead of starting over.
                search_in_progress = search_completed;
                return nullptr;
            }
        }
    }
}

// Starts a search or, with search_continue, fetches its next match; point and range are not read
// when continuing. There is one set of search variables, so starting a second search abandons the
// first, and nested searches are not possible.
ground_object_entry* get_ground_object_in_range(const vec3d* point, int32_t range, vec3d* out_position,
                                                int32_t flag)
{
    if (flag == search_continue) {
        switch (search_in_progress) {
        case search_static:
        case search_dynamic:
            // Steps past the entry returned last time, which would otherwise match again.
            search_entry++;
            return find_ground_object_in_range(out_position);
        case search_invalid:
            debug_log_fatal_long("Attempted to continue invalid search.", source, __LINE__);
            return nullptr;
        case search_completed:
            debug_log_fatal_long("Attempted to continue completed search.", source, __LINE__);
            return nullptr;
        default:
            debug_log_fatal_long("Invalid search type.", source, __LINE__);
            return nullptr;
        }
    }
    // A point higher than the range cannot have an object at height 0 within it.
    if (!position_on_map(point->x, point->y) || point->z > range)
        return nullptr;
    search_x = point->x;
    search_y = point->y;
    search_z = point->z;
    search_range = range;
    get_range_sector_bounds(point->x, range, &search_sx_min, &search_sx_max);
    get_range_sector_bounds(point->y, range, &search_sy_min, &search_sy_max);
    search_sx = search_sx_min;
    search_sy = search_sy_min;
    search_entry = 0;
    // Must be set before the walk begins, as it selects the list to read first.
    search_in_progress = search_static;
    return find_ground_object_in_range(out_position);
}

// Finds the entry standing at a position such as ground_object_position gives, ignoring its
// height. Slots of shape 0 do not match, and a static entry is preferred to a dynamic one at the
// same place.
ground_object_entry* locate_ground_object(const vec3d* position)
{
    if (!position_on_map(position->x, position->y))
        return nullptr;
    int32_t sx = position->x >> 22, sy = position->y >> 22;
    // Undoes ground_object_position: the shift drops the part below 256 units and the mask removes
    // the sector. An x of 14680064 becomes 57344, then 0x2000, in sector 3.
    uint16_t x = static_cast<uint16_t>((position->x >> 8) & 0x3FFF), y = static_cast<uint16_t>((position->y >> 8) & 0x3FFF);
    for (int dynamic = 0; dynamic <= 1; dynamic++) {
        ground_object_list list = sector_list(sx, sy, dynamic);
        for (int32_t i = 0; i < list.count; i++) {
            ground_object_entry* e = &list.entries[i];
            if (ground_object_shape(e) && ground_object_field_value(e, ground_object_x_field) == x &&
                ground_object_field_value(e, ground_object_y_field) == y)
                return e;
        }
    }
    return nullptr;
}

} // namespace skarn
