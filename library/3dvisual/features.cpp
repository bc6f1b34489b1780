// library/3dvisual/features.cpp
// Loading the feature files and checking them, patching sector features for drawing, and the
// surface type of a point.
#include "library/3dvisual/features.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/sectscan.h"
#include "library/debug/debug.h"
#include "library/os/file.h"

namespace skarn {

// Loads polygon files and the grids of record numbers that place them on the map, and finds the
// surface beneath a point. A file's offsets, counts and indices are checked before use, and each
// layer is checked against its file's record count, so a file has to be loaded before its layer.
// Sector records are then rewritten in place, which overwrites the surface type of the faces that
// are not drawn. The surface test therefore sees only the kept textured faces in a sector, while
// super features stay as loaded; a sector answer of 0 falls through to the super feature.
static const char source[] = "\\library\\3dvisual\\features";
static const char illegal_mode_b[] = "[B]Illegal render mode encountered in feature or super feature data.";

const char* const surface_type_names[surface_types] = {
    "Unknown", "River", "Lake", "Ocean", "Road", "Railway", "Runway", "Taxiway",
};
// Not const, since set_sea_river_lake_colours overwrites rows 1 to 3.
uint8_t surface_cols[surface_types][3] = {
    {0, 0, 0}, {0, 15, 70}, {0, 15, 70}, {0, 15, 70}, {128, 128, 128}, {80, 80, 80}, {140, 140, 140}, {160, 160, 160},
};

uint8_t* feature_data;
int32_t feature_data_size;
uint8_t* super_feature_data;
int32_t super_feature_data_size;
int32_t feature_layer_1[64 * 64];
int32_t super_feature_layer_1[16 * 16];

// Face indices are single bytes, so 256 vertices are as many as a face can address; the decoding
// arrays are sized by the same limit.
constexpr int32_t max_feature_vertices = 256;
constexpr int32_t record_head_size = 12;

// ---- Records ------------------------------------------------------------------------------------

static const uint8_t* record_in(const uint8_t* data, int32_t number)
{
    // Word 0 of the file is the record count, so numbers start at 1 and record 1 has its offset at
    // byte 4. Without a loaded file every number gives none, which the callers treat as an empty
    // sector.
    if (!data || number <= 0 || number > read_le32(data))
        return nullptr;
    int32_t offset = read_le32(data + 4 * number);
    return offset ? data + offset : nullptr;
}

const uint8_t* feature_record(int32_t number)
{
    return record_in(feature_data, number);
}

const uint8_t* super_feature_record(int32_t number)
{
    return record_in(super_feature_data, number);
}

// A block of the record (0 vertices, 1 faces), none when its offset is 0.
static const uint8_t* record_block(const uint8_t* record, int32_t block)
{
    int32_t offset = read_le32(record + 4 * block);
    return offset ? record + offset : nullptr;
}

// The bytes of a face from its first three: 0 for a mode whose size is unknown.
int32_t feature_face_size(const uint8_t* face)
{
    // The third byte counts vertices in every mode except the skip mode, whose length comes from
    // byte 1. A textured triangle takes 5 + 9 x 3 = 32 bytes and a mode 2 quad 4 + 4 = 8. Every
    // walk over a face list steps by this size, so a wrong value would misread all later faces.
    int32_t n = face[2];
    switch (face[0]) {
    case 0: case 1: case 2: case 4: case 5:
        return 4 + n;
    case 3:
        return 5 + n;
    case feature_mode_textured:
        return 5 + 9 * n;
    case feature_mode_coarse:
        return 4 + 2 * n;
    case feature_mode_skip:
        return 4 + face[1];
    default:
        return 0;
    }
}

// Offset of a face's first vertex index and the bytes from one index to the next; 0 for
// modes without indices.
int32_t feature_face_index_start(uint8_t mode, int32_t* stride)
{
    *stride = 1;
    if (mode <= 2 || mode == 4 || mode == 5)
        return 4;
    if (mode == 3)
        return 5;
    // Each textured vertex is one index byte and two four-byte floats, hence the 9. Mode 17 falls
    // through to 0: its size is known, but it offers no indices to read.
    if (mode == feature_mode_textured) {
        *stride = 9;
        return 5;
    }
    return 0;
}

// ---- Checking a loaded file --------------------------------------------------------------------
// Everything the drawing and the surface test read is checked here once, so that they can trust
// the block: offsets inside the file, lists inside it, indices inside the vertex list.

struct file_check {
    const char* name;
    const uint8_t* data;
    int32_t size;
    // Selects the fixed five-byte vertex layout and turns off the object texture check.
    bool super;
};

static bool inside(const file_check& f, int64_t at, int64_t bytes)
{
    // The 64-bit sum cannot wrap for offsets read as 32-bit values. A block may end exactly at the
    // file's end, so at equal to size passes with 0 bytes.
    return at >= 0 && bytes >= 0 && at + bytes <= f.size;
}

static void bad_file(const file_check& f, const char* what, int32_t record)
{
    debug_log_fatal_long("Feature file %s: %s in record %d", source, __LINE__, f.name, what, record);
}

// The vertex count, -1 after a fatal report; *end is the first byte after the list.
static int32_t check_vertex_list(const file_check& f, int64_t at, int32_t record, int64_t* end)
{
    if (!inside(f, at, 2)) {
        bad_file(f, "vertex list outside the file", record);
        return -1;
    }
    int32_t count = read_le16(f.data + at);
    if (count < 0 || count > max_feature_vertices) {
        bad_file(f, "vertex count above 256", record);
        return -1;
    }
    at += 2;
    for (int32_t i = 0; i < count; i++) {
        if (f.super) {
            // These vertices have a fixed length and no field to check, so the end of the list is
            // tested once after the loop.
            at += 5;
            continue;
        }
        if (!inside(f, at, 3)) {
            bad_file(f, "vertex list runs past the file", record);
            return -1;
        }
        uint8_t flags = f.data[at];
        // The small bit counts only together with the medium one, as in read_feature_vertex_steps;
        // both must agree or the walk drifts. Flags 4 give 2 pairs and 5 bytes, flags 12 give 3
        // pairs and 7 bytes, and flags 8 alone still give 1 pair and 3 bytes.
        int32_t pairs = (flags & feature_vertex_medium) ? ((flags & feature_vertex_small) ? 3 : 2) : 1;
        if (!inside(f, at, 1 + 2 * pairs)) {
            bad_file(f, "vertex list runs past the file", record);
            return -1;
        }
        // The medium and small tables reach 32 steps either way.
        for (int32_t p = 2; p < 2 * pairs; p++)
            if (f.data[at + 1 + p] > 2 * medium_grid_reach) {
                // A byte from 0 to 64 becomes a step from -32 to 32. The loop starts at 2 because
                // the large pair is not held to this limit.
                bad_file(f, "vertex step beyond its grid", record);
                return -1;
            }
        at += 1 + 2 * pairs;
    }
    if (!inside(f, at, 0)) {
        bad_file(f, "vertex list runs past the file", record);
        return -1;
    }
    *end = at;
    return count;
}

// The first byte after the list, -1 after a fatal report.
static int64_t check_face_list(const file_check& f, int64_t at, int32_t vertices, int32_t record)
{
    if (!inside(f, at, 2)) {
        bad_file(f, "face list outside the file", record);
        return -1;
    }
    int32_t count = read_le16(f.data + at);
    if (count < 0) {
        bad_file(f, "negative face count", record);
        return -1;
    }
    at += 2;
    for (int32_t i = 0; i < count; i++) {
        // The mode, byte 1 and the count must be inside the file before feature_face_size may read
        // them.
        if (!inside(f, at, 3)) {
            bad_file(f, "face runs past its list", record);
            return -1;
        }
        const uint8_t* face = f.data + at;
        int32_t size = feature_face_size(face);
        if (size == 0) {
            debug_log_fatal_long("Feature file %s: render mode %d in record %d", source, __LINE__, f.name, face[0],
                                 record);
            return -1;
        }
        if (!inside(f, at, size)) {
            bad_file(f, "face runs past its list", record);
            return -1;
        }
        // The surface test returns this byte as it stands, so the check keeps its answers within 0
        // to 7.
        if (face[1] >= surface_types) {
            bad_file(f, "unknown surface type", record);
            return -1;
        }
        int32_t stride;
        // A start of 0 means the mode has no index layout, and the loop then does not run.
        int32_t start = feature_face_index_start(face[0], &stride);
        for (int32_t k = 0; start && k < face[2]; k++)
            if (face[start + k * stride] >= vertices) {
                bad_file(f, "vertex index beyond the vertex list", record);
                return -1;
            }
        // The textured faces a sector feature keeps must name a loaded object texture.
        if (!f.super && face[0] == feature_mode_textured && face[2] >= 3) {
            int32_t t = face[4];
            // The object textures have to be loaded before the features, or every kept textured
            // face is refused here.
            if (t >= num_3d_object_textures || !object_textures || !object_textures[t]) {
                bad_file(f, "texture number of no object texture", record);
                return -1;
            }
        }
        at += size;
    }
    return at;
}

// A span of the file that a record uses: its head (kind 0) or one of its lists (1 vertices, 2 faces).
struct file_span {
    int64_t begin, end;
    int32_t kind;
};

// patch_feature rewrites the face lists in place after this check: a list that overlaps a
// record's head or another list would change what was checked, so they must lie apart. One
// record named twice, or one list of a kind shared whole, is the same bytes read the same way
// (a face list patched twice meets its own mode-23 faces, which patch_feature reports).
static bool spans_overlap(std::vector<file_span>& spans)
{
    // Ordering by begin, end and kind puts identical spans next to each other, which std::unique
    // needs to drop them. A vertex list and a face list over the same bytes differ in kind, so
    // both stay and count as an overlap.
    auto before = [](const file_span& a, const file_span& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.end != b.end ? a.end < b.end : a.kind < b.kind;
    };
    auto same = [](const file_span& a, const file_span& b) {
        return a.begin == b.begin && a.end == b.end && a.kind == b.kind;
    };
    std::sort(spans.begin(), spans.end(), before);
    spans.erase(std::unique(spans.begin(), spans.end(), same), spans.end());
    // The furthest end seen so far. With the spans sorted by begin, one that starts before it must
    // overlap an earlier one: after 100 to 112 and 112 to 150, a span from 140 overlaps, while one
    // from 150 only touches and passes.
    int64_t end = 0;
    for (const file_span& span : spans) {
        if (span.begin < end)
            return true;
        end = std::max(end, span.end);
    }
    return false;
}

// False after a fatal report.
static bool check_feature_file(const file_check& f)
{
    if (f.size < 4) {
        bad_file(f, "no record count", 0);
        return false;
    }
    int32_t n = read_le32(f.data);
    // The count is widened before the multiplication, so that a huge n cannot wrap to a small
    // table size.
    if (n < 0 || !inside(f, 4, 4 * int64_t{n})) {
        bad_file(f, "record table outside the file", 0);
        return false;
    }
    std::vector<file_span> spans;
    for (int32_t i = 1; i <= n; i++) {
        int64_t record = read_le32(f.data + 4 * i);
        if (record == 0)
            continue;
        if (!inside(f, record, record_head_size)) {
            bad_file(f, "record outside the file", i);
            return false;
        }
        int32_t offsets[3];
        for (int32_t k = 0; k < 3; k++) {
            offsets[k] = read_le32(f.data + record + 4 * k);
            // Offsets are signed and a list may lie before its record, as long as it stays inside
            // the file. The third block gets only these range checks and adds no span.
            if (offsets[k] && !inside(f, record + offsets[k], 1)) {
                bad_file(f, "block outside the file", i);
                return false;
            }
            if (offsets[k] > 0 && offsets[k] < record_head_size) {
                bad_file(f, "block inside the record's head", i);
                return false;
            }
        }
        spans.push_back({record, record + record_head_size, 0});
        // Without a vertex list the count stays 0, so a face that names any index is refused.
        int32_t vertices = 0;
        if (offsets[0]) {
            int64_t end = 0;
            vertices = check_vertex_list(f, record + offsets[0], i, &end);
            if (vertices < 0)
                return false;
            spans.push_back({record + offsets[0], end, 1});
        }
        if (offsets[1]) {
            int64_t end = check_face_list(f, record + offsets[1], vertices, i);
            if (end < 0)
                return false;
            spans.push_back({record + offsets[1], end, 2});
        }
    }
    if (spans_overlap(spans)) {
        bad_file(f, "blocks overlapping other blocks", 0);
        return false;
    }
    return true;
}

// ---- Loading -----------------------------------------------------------------------------------

static std::string war_zone_file(const char* name)
{
    // The two parts are joined without a separator, so a directory that is given has to end in
    // one.
    const char* dir = visual_initialisation ? visual_initialisation->war_zone_directory : "";
    return std::string(dir) + name;
}

static void load_feature_file(const char* name, uint8_t** data, int32_t* size, bool super)
{
    // The old block goes first, and the pointer and size are cleared before loading. After a
    // failed load the record lookups find nothing instead of freed memory.
    std::free(*data);
    *data = nullptr;
    *size = 0;
    std::string path = war_zone_file(name);
    *data = static_cast<uint8_t*>(load_variable_length_file_verbose(path.c_str(), size, source, __LINE__));
    if (!*data)
        return;
    // A refused file is not kept (the report returns only while the program is exiting).
    if (!check_feature_file({path.c_str(), *data, *size, super})) {
        std::free(*data);
        *data = nullptr;
        *size = 0;
    }
}

// A layer of record numbers; a short file is refused like a missing one.
static void load_layer(const char* name, int32_t* layer, int32_t words, const uint8_t* data)
{
    std::string path = war_zone_file(name);
    int32_t size = get_file_name_size(path.c_str());
    // Only a shorter file is refused; from a longer one just the first 4 x words bytes are
    // requested.
    if (size < 4 * words) {
        debug_log_fatal_long("Feature layer %s is %d bytes, %d expected", source, __LINE__, path.c_str(), size,
                             4 * words);
        return;
    }
    // Sized for the sector layer, the larger of the two: 16,384 bytes, of which the super layer
    // uses 1,024. A call with more than 4,096 words would overrun it.
    uint8_t bytes[64 * 64 * 4];
    if (!load_file_verbose(path.c_str(), bytes, 4 * words, source, __LINE__))
        return;
    // With no file loaded the limit is 0, so only a layer of zeros passes.
    int32_t records = data ? read_le32(data) : 0;
    for (int32_t i = 0; i < words; i++) {
        int32_t number = read_le32(bytes + 4 * i);
        if (number < 0 || number > records) {
            debug_log_fatal_long("Feature layer %s names record %d of %d", source, __LINE__, path.c_str(), number,
                                 records);
            return;
        }
        layer[i] = number;
    }
}

void initialise_features()
{
    load_feature_file("FEATURES.BIN", &feature_data, &feature_data_size, false);
    load_layer("FEATURE1.LYR", feature_layer_1, 64 * 64, feature_data);
    // The scan sector globals are the loop counters, and stay at 63, 63.
    for (x_sector = 0; x_sector < 64; x_sector++)
        for (y_sector = 0; y_sector < 64; y_sector++) {
            // A record placed in two sectors is patched twice, and the second pass is fatal if the
            // first turned any face into a skip face.
            const uint8_t* record = feature_record(feature_layer_1[x_sector * 64 + y_sector]);
            if (record)
                patch_feature(const_cast<uint8_t*>(record));
        }
    // Both loops leave their counter at 64, which draw_features rejects as off the map.
    x_sector = 63;
    y_sector = 63;
    load_feature_file("SUPER.BIN", &super_feature_data, &super_feature_data_size, true);
    load_layer("SUPER1.LYR", super_feature_layer_1, 16 * 16, super_feature_data);
}

void patch_feature(uint8_t* record)
{
    uint8_t* face = const_cast<uint8_t*>(record_block(record, 1));
    if (!face)
        return;
    int32_t count = read_le16(face);
    face += 2;
    for (int32_t i = 0; i < count; i++) {
        uint8_t mode = face[0];
        // The skip mode is deliberately absent: meeting it means that this list was patched
        // before.
        bool known = mode <= 5 || mode == feature_mode_textured || mode == feature_mode_coarse;
        if (!known) {
            debug_log_fatal_long(illegal_mode_b, source, __LINE__);
            return;
        }
        int32_t size = feature_face_size(face);
        if (mode != feature_mode_textured || face[2] < 3) {
            // Byte 1 has to hold the rest of the face's length. A coarse face with a count of 128
            // takes 260 bytes, which leaves 256 to skip, one more than a byte can store.
            if (size - 4 > 255) {
                debug_log_fatal_long("Feature face of %d bytes cannot be skipped", source, __LINE__, size);
                return;
            }
            // The face keeps its length and position, so nothing in the file moves and the offsets
            // stay valid. The surface type in byte 1 is lost, and the sector surface test passes
            // over the face from now on.
            face[0] = feature_mode_skip;
            face[1] = static_cast<uint8_t>(size - 4);
        }
        face += size;
    }
}

// Subtracts the bias from each stored byte, 128 for the large pair and 32 for the others. Flags 4
// with the bytes 130, 127, 33, 32 give the steps (2, -1) and (1, 0), with (0, 0) for the small
// grid, and return 5. Missing pairs are set to 0 so that callers can add all three grids without
// looking at the flags.
int32_t read_feature_vertex_steps(const uint8_t* p, int32_t step[3][2])
{
    uint8_t flags = p[0];
    step[0][0] = p[1] - 128;
    step[0][1] = p[2] - 128;
    step[1][0] = step[1][1] = step[2][0] = step[2][1] = 0;
    if (!(flags & feature_vertex_medium))
        return 3;
    step[1][0] = p[3] - 32;
    step[1][1] = p[4] - 32;
    if (!(flags & feature_vertex_small))
        return 5;
    step[2][0] = p[5] - 32;
    step[2][1] = p[6] - 32;
    return 7;
}

// ---- Surface types ----------------------------------------------------------------------------

int32_t scan_surface_feature_vertex_list(const uint8_t* list, vertex_record* vertices)
{
    int32_t count = read_le16(list);
    const uint8_t* p = list + 2;
    for (int32_t i = 0; i < count; i++) {
        int32_t step[3][2];
        p += read_feature_vertex_steps(p, step);
        // Large steps of 2^18, medium of 4,096 and small of 64 make steps of 2, 1 and 0 come to
        // 524,288 + 4,096 = 528,384. Vertices may lie outside their sector, on either side.
        vertices[i].x = step[0][0] * large_grid_step + step[1][0] * medium_grid_step + step[2][0] * small_grid_step;
        vertices[i].y = step[0][1] * large_grid_step + step[1][1] * medium_grid_step + step[2][1] * small_grid_step;
    }
    return count;
}

// Far corners of a super feature lie beyond 32 bits; held at its edge they stay beyond the
// super sector and leave the inside test unchanged for points on it.
static int32_t super_offset(int32_t ss, int32_t q)
{
    // An ss of 8 and a q of 129 give 2^18. An ss of 40 with a q of 128 gives 32 x 2^26 = 2^31, one
    // more than an int32_t holds, and is held at INT32_MAX.
    int64_t v = int64_t{ss - 8} * huge_grid_step + int64_t{q - 128} * large_grid_step;
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

int32_t scan_surface_super_feature_vertex_list(const uint8_t* list, vertex_record* vertices)
{
    int32_t count = read_le16(list);
    const uint8_t* p = list + 2;
    for (int32_t i = 0; i < count; i++, p += 5) {
        // Both super sector bytes come before both fine bytes, so x pairs bytes 1 and 3, and y
        // pairs 2 and 4.
        vertices[i].x = super_offset(p[1], p[3]);
        vertices[i].y = super_offset(p[2], p[4]);
    }
    return count;
}

// Tests the faces in file order and returns the surface type of the first that holds the point, so
// an earlier face wins where two overlap. The point must be relative to the same corner as the
// vertices.
int32_t scan_surface_face_list(const uint8_t* list, vertex_record* vertices, int32_t x, int32_t y)
{
    int32_t count = read_le16(list);
    const uint8_t* face = list + 2;
    for (int32_t i = 0; i < count; i++) {
        uint8_t mode = face[0];
        int32_t size = feature_face_size(face);
        // Modes 0 and 1 do have vertex indices but never count as a surface.
        if (mode == 0 || mode == 1 || mode == feature_mode_skip) {
            face += size;
            continue;
        }
        int32_t stride;
        int32_t start = feature_face_index_start(mode, &stride);
        if (!start) {
            debug_log_fatal_long("Illegal render mode encountered in feature or super feature data. (%d) %d", source,
                                 __LINE__, mode, i);
            return 0;
        }
        vertex_record* first = nullptr;
        vertex_record* last = nullptr;
        // Strings the face's vertices together through the shared array. The links hold for this
        // face only, since the next one relinks any vertex it shares, and clearing next ends the
        // list at the newest vertex.
        for (int32_t k = 0; k < face[2]; k++) {
            vertex_record* v = &vertices[face[start + k * stride]];
            if (last)
                last->next = v;
            else
                first = v;
            last = v;
            v->next = nullptr;
        }
        // A face with no vertices leaves first null and is passed over.
        if (first && point_inside_polygon(first, x, y))
            return face[1];
        face += size;
    }
    return 0;
}

static int32_t record_surface_type(const uint8_t* record, int32_t x, int32_t y, bool super)
{
    const uint8_t* vertex_list = record_block(record, 0);
    const uint8_t* face_list = record_block(record, 1);
    if (!face_list)
        return 0;
    vertex_record vertices[max_feature_vertices];
    // Without a vertex list the array stays unset; the load check has refused any index into it.
    if (vertex_list) {
        if (super)
            scan_surface_super_feature_vertex_list(vertex_list, vertices);
        else
            scan_surface_feature_vertex_list(vertex_list, vertices);
    }
    return scan_surface_face_list(face_list, vertices, x, y);
}

int32_t get_feature_surface_type(const uint8_t* record, int32_t x, int32_t y)
{
    return record_surface_type(record, x, y, false);
}

int32_t get_super_feature_surface_type(const uint8_t* record, int32_t x, int32_t y)
{
    return record_surface_type(record, x, y, true);
}

int32_t get_surface_type(int32_t x, int32_t y)
{
    int32_t type = 0;
    // A sector is 2^22 units wide and the layer covers 64 by 64 of them. An x of 0xC00010 falls in
    // sector 3 at offset 0x10.
    if (x >= 0 && y >= 0 && x < 64 << 22 && y < 64 << 22) {
        const uint8_t* record = feature_record(feature_layer_1[(x >> 22) * 64 + (y >> 22)]);
        if (record)
            type = get_feature_surface_type(record, x & 0x3FFFFF, y & 0x3FFFFF);
    }
    if (type)
        return type;
    // The super grid starts six super sectors of 2^26 below the map origin, so x = 0 gives index 6
    // and x = -1 gives 5. In unsigned arithmetic, points beyond either edge end up above
    // 0x3FFFFFFF, and one comparison catches both.
    uint32_t sx = static_cast<uint32_t>(x) + 0x18000000u, sy = static_cast<uint32_t>(y) + 0x18000000u;
    if (sx > 0x3FFFFFFFu || sy > 0x3FFFFFFFu)
        return 0;
    const uint8_t* record = super_feature_record(super_feature_layer_1[(sx >> 26) * 16 + (sy >> 26)]);
    if (!record)
        return 0;
    // The shift is a whole number of super sectors, so the low 26 bits of the unshifted coordinate
    // are already the offset, for negative values too: -1 gives 0x3FFFFFF.
    return get_super_feature_surface_type(record, x & 0x3FFFFFF, y & 0x3FFFFFF);
}

void set_sea_river_lake_colours(int32_t r, int32_t g, int32_t b)
{
    for (int32_t t = surface_river; t <= surface_ocean; t++) {
        // Only the low eight bits are kept, so 256 would be stored as 0.
        surface_cols[t][0] = static_cast<uint8_t>(r);
        surface_cols[t][1] = static_cast<uint8_t>(g);
        surface_cols[t][2] = static_cast<uint8_t>(b);
    }
}

} // namespace skarn
