// library/3dvisual/mapfeat.cpp
// Features, super features and ground objects painted on the flat map.
#include "library/3dvisual/mapfeat.h"

#include <algorithm>
#include <cmath>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/sectscan.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/line.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"

namespace skarn {

// Turns feature records and ground object lists of the current map sector into points, lines and
// filled polygons. A record is drawn in two passes: the vertex pass fills map_feature_vertices,
// then the face pass picks vertices out of it by index, so the order cannot be swapped. Polygon
// faces are copied into a linked chain for the clipper and fillers. Ground objects take a separate
// path through outline_vertices and the 2D drawing calls. These arrays are static and reused, so
// two drawings must not overlap. The caller sets the current sector, its visibility and the grid
// tables beforehand.
static const char source[] = "\\library\\3dvisual\\mapfeat";

static constexpr int32_t wholly_visible = 2;
// A face names its vertices by single bytes, so 256 entries cover each index it can hold; its
// count is a byte too, so at most 255 vertices go into the face array.
static constexpr int32_t max_feature_vertices = 256;
static constexpr float texture_scale = 4194304.0f;     // u and v carried as value x 2^22

static vertex_record map_feature_vertices[max_feature_vertices];   // the current feature's
static vertex_record map_face_vertices[max_feature_vertices];      // the current face's, linked

// ---- Vertex passes ------------------------------------------------------------------------------

static void scan_feature_vertices(const uint8_t* list, bool whole)
{
    // A longer list is cut to the size of the array, and its further vertices are not read.
    int32_t count = std::min<int32_t>(read_le16(list), max_feature_vertices);
    const uint8_t* p = list + 2;
    for (int32_t i = 0; i < count; i++) {
        int32_t step[3][2];
        // The reader returns the number of bytes it used, so p can only be moved on by that result
        // and not by a fixed record size.
        p += read_feature_vertex_steps(p, step);
        int32_t lx = step[0][0], ly = step[0][1], mx = step[1][0], my = step[1][1], sx = step[2][0], sy = step[2][1];
        // Each position is the sector corner plus one x and one y step from the large, medium and
        // small tables. The sum is made in 64 bits so that adding seven terms cannot overflow
        // before set_map_vertex takes it.
        int64_t x = int64_t{map_xeo} + map_xgx_l[lx] + map_xgy_l[ly] + map_xgx_m[mx] + map_xgy_m[my] + map_xgx_s[sx] +
                    map_xgy_s[sy];
        int64_t y = int64_t{map_yeo} + map_ygx_l[lx] + map_ygy_l[ly] + map_ygx_m[mx] + map_ygy_m[my] + map_ygx_s[sx] +
                    map_ygy_s[sy];
        set_map_vertex(&map_feature_vertices[i], x, y, whole);
    }
}

// The huge tables reach eight super sectors either way: a super feature's vertices lie within
// them, and a byte beyond is held at the table's end.
static int32_t huge_step(uint8_t b)
{
    // Byte 8 is the zero step: 9 gives 1, 0 gives -8, and 200 gives 192, which is held at
    // huge_grid_reach so that the table is not read past its end.
    return std::clamp(b - 8, -huge_grid_reach, huge_grid_reach);
}

static void scan_super_feature_vertices(const uint8_t* list, bool whole)
{
    int32_t count = std::min<int32_t>(read_le16(list), max_feature_vertices);
    const uint8_t* p = list + 2;
    for (int32_t i = 0; i < count; i++, p += 5) {
        // The large steps are biased by 128 and the huge ones by 8, so bytes 9, 8, 128, 130 mean
        // hx 1, hy 0, lx 0, ly 2. The first of the five bytes is not used here.
        int32_t hx = huge_step(p[1]), hy = huge_step(p[2]), lx = p[3] - 128, ly = p[4] - 128;
        int64_t x = int64_t{map_xeo_ss} + map_xgx_h[hx] + map_xgy_h[hy] + map_xgx_l[lx] + map_xgy_l[ly];
        int64_t y = int64_t{map_yeo_ss} + map_ygx_h[hx] + map_ygy_h[hy] + map_ygx_l[lx] + map_ygy_l[ly];
        set_map_vertex(&map_feature_vertices[i], x, y, whole);
    }
}

// This and the next three functions only fix the whole argument; they share one signature so that
// draw_record can take them as pointers.
void scan_map_completely_visible_feature_vertex_list(const uint8_t* list)
{
    scan_feature_vertices(list, true);
}

void scan_map_partially_visible_feature_vertex_list(const uint8_t* list)
{
    scan_feature_vertices(list, false);
}

void scan_map_completely_visible_super_feature_vertex_list(const uint8_t* list)
{
    scan_super_feature_vertices(list, true);
}

void scan_map_partially_visible_super_feature_vertex_list(const uint8_t* list)
{
    scan_super_feature_vertices(list, false);
}

// ---- Face passes --------------------------------------------------------------------------------

// A float texture coordinate as the fixed-point value the vertex carries (unused on the map).
static int32_t carried_coordinate(float f)
{
    float v = f * texture_scale;
    // Written as a negated comparison so that a NaN also ends here. Converting a float outside the
    // int32_t range is undefined, hence both limits: 1.0 becomes 4194304, while 512.0 would be
    // 2^31 and is held at INT32_MAX.
    if (!(v > -2147483648.0f))
        return INT32_MIN;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(v);
}

// The face's vertices copied in face order and linked; null for a face without vertices.
static vertex_record* link_map_face(const uint8_t* face, int32_t start, int32_t stride, vertex_record** last)
{
    int32_t n = face[2];
    for (int32_t k = 0; k < n; k++) {
        const uint8_t* index = face + start + k * stride;
        // A copy is needed because several faces can use the same vertex, each with its own
        // successor and its own texture coordinates.
        vertex_record* v = &map_face_vertices[k];
        *v = map_feature_vertices[*index];
        if (face[0] == feature_mode_textured) {
            // In a textured face the two floats follow the index byte directly, at offsets 1 and
            // 5.
            v->u = carried_coordinate(read_le_float(index + 1));
            v->v = carried_coordinate(read_le_float(index + 5));
        }
        v->next = k + 1 < n ? &map_face_vertices[k + 1] : nullptr;
    }
    *last = n ? &map_face_vertices[n - 1] : nullptr;
    return n ? map_face_vertices : nullptr;
}

// Mode 0: a pixel per vertex, written straight into the screen's lines.
static void paint_points(const uint8_t* face, int32_t start, uint16_t colour, bool whole)
{
    // In a wholly visible sector the outcode is not consulted, which leaves the screen bounds test
    // as the only guard before the direct write into the line.
    for (int32_t k = 0; k < face[2]; k++) {
        const vertex_record& v = map_feature_vertices[face[start + k]];
        if (!whole && v.outcode)
            continue;
        // A point on the window's edge may round onto the viewport's: the screen bounds it.
        if (v.screen_x < 0 || v.screen_x >= screen_width || v.screen_y < 0 || v.screen_y >= screen_height)
            continue;
        screen_line_start[v.screen_y][v.screen_x] = colour;
    }
}

// Mode 1: an open poly-line.
static void paint_lines(const uint8_t* face, int32_t start, uint16_t colour)
{
    // Four vertices give three segments; the last is not joined back to the first, and a face of
    // one vertex draws nothing.
    for (int32_t k = 0; k + 1 < face[2]; k++) {
        const vertex_record& a = map_feature_vertices[face[start + k]];
        const vertex_record& b = map_feature_vertices[face[start + k + 1]];
        // Vertices outside a wholly visible sector are bad data: clipped all the same.
        if (!(a.outcode | b.outcode)) {
            draw_rgb_line(colour, a.screen_x, a.screen_y, b.screen_x, b.screen_y);
            continue;
        }
        // A bit set in both outcodes means both ends lie beyond the same window edge, so no part
        // of the segment can be seen.
        if (a.outcode & b.outcode)
            continue;
        // The clipper moves the ends in place, so it works on copies: the next segment starts from
        // the same vertex b and needs it unclipped.
        int32_t x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y;
        if (clip_raw_2d_line(&x1, &y1, a.outcode, &x2, &y2, b.outcode))
            draw_rgb_line(colour, x1, y1, x2, y2);
    }
}

static void paint_polygon(const uint8_t* face, int32_t start, int32_t stride, uint16_t colour)
{
    vertex_record* last;
    vertex_record* first = link_map_face(face, start, stride, &last);
    if (!first)
        return;
    // Every vertex has its outcode: one outside a wholly visible sector is bad data, and is
    // clipped rather than handed to the filler off the screen.
    int32_t any = 0, all = ~0;
    // The OR collects the edges crossed by some vertex, the AND those that all vertices lie
    // beyond. Outcodes 1, 3 and 1 give any 3 and all 1, so the face is dropped; 1, 0 and 2 give
    // any 3 and all 0, so it is clipped.
    for (const vertex_record* v = first; v; v = v->next) {
        any |= v->outcode;
        all &= v->outcode;
    }
    if (all)
        return;
    if (any) {
        // The clipped outline comes back as the new first vertex, null when nothing is left, so
        // the old chain must not be filled after this.
        first = clip_raw_2d_polygon(any, first, last, vertex_buffer);
        if (!first)
            return;
    }
    switch (face[0]) {
    case 4:
        fill_fine_meshed_polygon(first, colour);
        break;
    case 5:
        fill_coarse_meshed_polygon(first, colour);
        break;
    // Textured faces that come this far are filled with the plain colour of their surface type, as
    // no texture is applied on the map.
    default:
        fill_rgb_polygon(first, colour);
        break;
    }
}

static void scan_map_face_list(const uint8_t* list, bool whole)
{
    int32_t count = read_le16(list);
    const uint8_t* face = list + 2;
    for (int32_t i = 0; i < count; i++) {
        uint8_t mode = face[0];
        // The size is taken before the mode is looked at, since a skipped face still occupies its
        // bytes and the next one can only be found by stepping over them.
        int32_t size = feature_face_size(face);
        if (mode == feature_mode_skip) {
            face += size;
            continue;
        }
        int32_t stride;
        int32_t start = feature_face_index_start(mode, &stride);
        // A real index list starts after the mode, type and count bytes, so 0 can stand for a mode
        // without one. The rest of the list is given up as well.
        if (!start) {
            debug_log_fatal_long("Illegal render mode encountered in feature or super feature data.", source,
                                 __LINE__);
            return;
        }
        // A type beyond the colour table is drawn as the unknown surface instead of reading past
        // the table.
        int32_t type = face[1] < surface_types ? face[1] : int32_t{surface_unknown};
        const uint8_t* rgb = surface_cols[type];
        uint16_t colour = GetRGBColour(rgb[0], rgb[1], rgb[2]);
        if (mode == 0)
            paint_points(face, start, colour, whole);
        else if (mode == 1)
            paint_lines(face, start, colour);
        else
            paint_polygon(face, start, stride, colour);
        face += size;
    }
}

void scan_map_completely_visible_face_list(const uint8_t* list)
{
    scan_map_face_list(list, true);
}

void scan_map_partially_visible_face_list(const uint8_t* list)
{
    scan_map_face_list(list, false);
}

// ---- Entry points -----------------------------------------------------------------------------

static void draw_record(const uint8_t* record, bool whole, void (*whole_vertices)(const uint8_t*),
                        void (*partial_vertices)(const uint8_t*))
{
    // Both offsets count from the start of the record, and 0 means that the list is absent.
    // Without faces there is nothing to paint, so the vertices are not worked out either.
    int32_t vertex_offset = read_le32(record), face_offset = read_le32(record + 4);
    if (!face_offset)
        return;
    if (vertex_offset)
        (whole ? whole_vertices : partial_vertices)(record + vertex_offset);
    if (whole)
        scan_map_completely_visible_face_list(record + face_offset);
    else
        scan_map_partially_visible_face_list(record + face_offset);
}

void draw_map_feature(const uint8_t* record)
{
    // Any visibility other than 2 takes the partial path.
    draw_record(record, map_sector_visibility == wholly_visible, scan_map_completely_visible_feature_vertex_list,
                scan_map_partially_visible_feature_vertex_list);
}

void draw_map_super_feature(const uint8_t* record)
{
    draw_record(record, map_super_sector_visibility == wholly_visible,
                scan_map_completely_visible_super_feature_vertex_list,
                scan_map_partially_visible_super_feature_vertex_list);
}

void draw_map_features()
{
    if (map_x_sector < 0 || map_x_sector > 63 || map_y_sector < 0 || map_y_sector > 63)
        return;
    // The layer is stored x first: sector (2, 5) is entry 2 * 64 + 5 = 133. The range check above
    // keeps the index inside the table.
    const uint8_t* record = feature_record(feature_layer_1[map_x_sector * 64 + map_y_sector]);
    if (record)
        draw_map_feature(record);
}

void draw_map_super_features()
{
    if (map_x_super_sector < 0 || map_x_super_sector > 15 || map_y_super_sector < 0 || map_y_super_sector > 15)
        return;
    // The same layout at 16 a side: super sector (2, 5) is entry 37.
    const uint8_t* record = super_feature_record(super_feature_layer_1[map_x_super_sector * 16 + map_y_super_sector]);
    if (record)
        draw_map_super_feature(record);
}

// ---- Ground objects -------------------------------------------------------------------------------

static constexpr int32_t max_outline_vertices = 128;   // the clipper's pool holds one polygon's copies
static vertex_record outline_vertices[max_outline_vertices];

// The map outline of a shape and the bytes from it to the end of the library; none without.
static const uint8_t* shape_outline(int32_t shape, int64_t* bytes)
{
    // Shape 0 counts as no shape. The byte count is written only once an outline is found, so
    // callers must test the pointer before using it.
    if (shape <= 0 || shape >= num_3d_objects || !object_3d_headers || !object_3d_headers[shape])
        return nullptr;
    const uint8_t* outline = header_list(object_3d_headers[shape], header_outline);
    if (!outline)
        return nullptr;
    *bytes = object_3d_data + object_3d_data_size - outline;
    // Two bytes are the least that can hold the polygon count, which fill_outline reads without a
    // check of its own.
    return *bytes >= 2 ? outline : nullptr;
}

static uint16_t map_colour_of(uint16_t flags)
{
    // The caller has already turned away flags with neither bit set, so the default case is both
    // bits together.
    switch (flags & ground_object_map_colour) {
    case ground_object_map_blue:
        return GetRGBColour(32, 32, 255);
    case ground_object_map_red:
        return GetRGBColour(255, 0, 0);
    default:
        return ground_object_raw_map_pixel;
    }
}

// Fills each polygon of the outline about (x, y), turned by the heading for a true object.
static void fill_outline(const uint8_t* outline, int64_t bytes, int32_t x, int32_t y, bool turned, binary_angle heading,
                         uint16_t colour)
{
    // Sine 0 and cosine one let the same formula serve objects that are not turned.
    int32_t s = turned ? table_sine(heading) : 0, c = turned ? table_cosine(heading) : q31_one;
    int32_t polygons = read_le16(outline);
    int64_t at = 2;
    for (int32_t p = 0; p < polygons; p++) {
        if (at + 2 > bytes)
            return;
        int32_t n = read_le16(outline + at);
        at += 2;
        // A negative or truncated count ends the whole outline, since the next polygon could not
        // be located. Three vertices need 12 bytes after their count.
        if (n < 0 || at + 4 * int64_t{n} > bytes)
            return;
        const uint8_t* point = outline + at;
        at += 4 * int64_t{n};
        // An empty or oversized polygon is passed over alone; at has already moved beyond its
        // points, so the following ones are still read correctly.
        if (n == 0 || n > max_outline_vertices)
            continue;
        for (int32_t k = 0; k < n; k++, point += 4) {
            int32_t ox = read_le16(point) * 16, oy = read_le16(point + 2) * 16;
            vertex_record* v = &outline_vertices[k];
            // The object's right axis is (cos, -sin), its forward axis (sin, cos).
            v->x = x + q31_round(q31_product(c, ox) + q31_product(s, oy));
            // At a quarter turn the sine is one and the cosine 0, so a point straight ahead at (0,
            // 160) lands at (160, 0) from the object.
            v->y = y + q31_round(q31_product(c, oy) - q31_product(s, ox));
            v->next = k + 1 < n ? &outline_vertices[k + 1] : nullptr;
        }
        fill_2d_rgb_polygon(outline_vertices, colour);
    }
}

void draw_map_ground_object(const ground_object_entry* entry)
{
    uint16_t shape = ground_object_shape(entry), flags = ground_object_flags(entry);
    if (!shape || (flags & ground_object_destroyed) || !(flags & ground_object_map_colour))
        return;
    int64_t bytes;
    // The outline is looked up even when only a point will be drawn, so a shape without one does
    // not appear in either style.
    const uint8_t* outline = shape_outline(shape, &bytes);
    if (!outline)
        return;
    uint16_t colour = map_colour_of(flags);
    // Entry positions are stored in steps of 256 world units: a field of 100 is 25600 units from
    // the sector corner.
    int32_t x = ground_object_field_value(entry, ground_object_x_field) * 256;
    int32_t y = ground_object_field_value(entry, ground_object_y_field) * 256;
    if (!(map_configuration[1] & map_object_outlines)) {
        set_2d_rgb_point(x, y, colour);
        return;
    }
    // Only shapes of kind 0 are turned by the entry's heading; others keep the outline as stored.
    bool true_object = header_word(object_3d_headers[shape], header_kind) == 0;
    // The field fills the upper half of the 32-bit angle: 0x4000 becomes 0x40000000.
    binary_angle heading = binary_angle{ground_object_field_value(entry, ground_object_heading_field)} << 16;
    fill_outline(outline, bytes, x, y, true_object, heading, colour);
}

static void draw_list(ground_object_list list)
{
    for (int32_t i = 0; i < list.count; i++)
        draw_map_ground_object(&list.entries[i]);
}

void draw_map_ground_objects()
{
    // The static list comes first, so dynamic objects are painted over it where they overlap.
    draw_list(get_static_sector_list(map_x_sector, map_y_sector));
    if (map_configuration[1] & map_dynamic_objects)
        draw_list(get_dynamic_sector_list(map_x_sector, map_y_sector));
}

} // namespace skarn
