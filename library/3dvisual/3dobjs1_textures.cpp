// library/3dvisual/3dobjs1_textures.cpp
// The object textures of the war zone: OBJTEXT.BIN with the transparency, specular and
// opacity of texdata.lst.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/debug/debug.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/os/file.h"
#include "library/system/thread.h"

namespace skarn {

static const char* const source = "\\library\\3dvisual\\3dobjs1";

uint8_t* object_texture_data;
int32_t object_texture_data_size;
uint8_t** object_textures;
int32_t num_3d_object_textures;

int32_t need_to_read;
int32_t material_num;
int32_t mat_index, mat_mask, mat_r, mat_g, mat_b, mat_spec, mat_opacity;

static file_handle* material_ptr;
// Set by a refused entry: the load stops there (the report returns while exiting).
static bool material_entry_refused;
static char material_line_buf[512];
static std::string material_file_name;
static std::string textures_file_name;

// The two textures that gather their triangles in a buffer of their own: the sea and 236, the
// HUD's pane in the virtual cockpit.
static constexpr int32_t buffered_texture_a = 2;
static constexpr int32_t buffered_texture_b = 236;
static constexpr int32_t object_buffer_capacity = 250;
// Larger than any texture the device takes; keeps the size arithmetic small.
static constexpr int32_t max_object_texture_side = 4096;
static Material* buffer_a;
static Material* buffer_b;

static std::string war_zone_file(const char* name)
{
    return std::string(visual_initialisation ? visual_initialisation->war_zone_directory : "") + name;
}

// ---- texdata.lst -------------------------------------------------------------------------------

int line_is_blank(const char* text)
{
    for (; *text; text++)
        if (!std::isspace(static_cast<unsigned char>(*text)))
            return 0;
    return 1;
}

int initialise_material_information()
{
    material_file_name = war_zone_file("texdata.lst");
    need_to_read = 1;
    material_num = 0;
    material_entry_refused = false;
    // No entry has been read: a file without entries applies none.
    mat_index = -1;
    if (!file_exists(material_file_name.c_str()))
        return 0;
    material_ptr = open_file_verbose(material_file_name.c_str(), 1, 2, source, 330);
    return material_ptr ? 1 : 0;
}

void deinitialise_material_information()
{
    close_file(material_ptr);
    material_ptr = nullptr;
}

bool scan_int(const char*& p, int32_t& out)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        p++;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    p = end;
    out = static_cast<int32_t>(v);
    return true;
}

bool scan_literal(const char*& p, char c)
{
    if (*p != c)
        return false;
    p++;
    return true;
}

// " %d %d %d,%d,%d %d %d ": texture, mask, red, green, blue, specular, opacity.
static bool scan_entry(const char* p)
{
    int32_t f[7];
    bool ok = scan_int(p, f[0]) && scan_int(p, f[1]) && scan_int(p, f[2]) && scan_literal(p, ',') &&
              scan_int(p, f[3]) && scan_literal(p, ',') && scan_int(p, f[4]) && scan_int(p, f[5]) &&
              scan_int(p, f[6]);
    if (!ok || f[6] < 0 || f[6] > 255)
        return false;
    mat_index = f[0];
    mat_mask = f[1];
    mat_r = f[2];
    mat_g = f[3];
    mat_b = f[4];
    mat_spec = f[5];
    mat_opacity = f[6];
    return true;
}

void read_next_material_entry()
{
    if (!material_ptr || !material_ptr->stream)
        return;
    while (std::fgets(material_line_buf, sizeof material_line_buf, material_ptr->stream)) {
        if (material_line_buf[0] == '#' || line_is_blank(material_line_buf))
            continue;
        if (!scan_entry(material_line_buf)) {
            material_entry_refused = true;
            mat_index = -1;
            debug_log_fatal_long("Bad entry in %s: %s", source, 350, material_file_name.c_str(), material_line_buf);
            return;
        }
        material_num++;
        return;
    }
}

// ---- OBJTEXT.BIN -------------------------------------------------------------------------------

uint8_t* get_object_texture(int32_t t)
{
    if (!object_textures || t < 0 || t >= num_3d_object_textures)
        return nullptr;
    return object_textures[t];
}

Gtex* get_object_texture_gtex(int32_t t)
{
    const uint8_t* head = get_object_texture(t);
    TextureStash* stash = DDGetTexTextures();
    if (!head || !stash || !stash->slots)
        return nullptr;
    int32_t slot = object_texture_slot(head);
    if (slot < 0 || slot >= stash->capacity)
        return nullptr;
    return &stash->slots[slot];
}

static void destroy_buffer(int32_t t, Material*& buffer)
{
    if (!buffer)
        return;
    Gtex* slot = get_object_texture_gtex(t);
    if (slot && slot->material == buffer)
        slot->material = nullptr;
    DestroyMaterial(buffer);
    buffer = nullptr;
}

static void release_object_textures()
{
    destroy_buffer(buffered_texture_a, buffer_a);
    destroy_buffer(buffered_texture_b, buffer_b);
    for (int32_t t = 0; t < num_3d_object_textures; t++) {
        uint8_t* head = object_textures[t];
        if (!head)
            continue;
        if (Gtex* slot = get_object_texture_gtex(t))
            slot->material = nullptr;
        int32_t word = object_texture_slot(head);
        D3DUnshareTexture(word);
        write_le32(head + 4 * texture_head_slot_word, word);
    }
    std::free(object_textures);
    std::free(object_texture_data);
    object_textures = nullptr;
    object_texture_data = nullptr;
    object_texture_data_size = 0;
    num_3d_object_textures = 0;
}

// Reports the file corrupt; false, for the checks to return at once (the report returns while
// the program is already exiting).
static bool corrupt_texture(int32_t t, const char* what)
{
    debug_log_fatal_long("%s is corrupt: texture %d %s", source, 390, textures_file_name.c_str(), t, what);
    return false;
}

static bool inside(int64_t offset, int64_t count, int32_t size)
{
    return offset >= 0 && count >= 0 && offset + count <= size;
}

// Checks the slot table and every record of a loaded OBJTEXT.BIN against its size.
static bool check_texture_file(const uint8_t* data, int32_t size)
{
    int32_t n = size >= 4 ? read_le32(data) : -1;
    if (n < 0 || !inside(4, int64_t{4} * n, size))
        return corrupt_texture(-1, "table: the slot count does not fit the file");
    // The loader writes into the heads: one lying on the table or on another head would change
    // what was checked, and a head of two slots would enter the stash twice.
    std::vector<int32_t> heads;
    for (int32_t t = 0; t < n; t++) {
        int32_t at = read_le32(data + 4 + 4 * t);
        if (!at)
            continue;
        if (!inside(at, texture_head_size, size))
            return corrupt_texture(t, "lies outside the file");
        if (at < 4 + int64_t{4} * n)
            return corrupt_texture(t, "lies on the slot table");
        heads.push_back(at);
        int32_t side = read_le32(data + at + 4 * texture_head_size_word);
        if (side < 1 || side > max_object_texture_side ||
            !inside(int64_t{at} + texture_head_size, int64_t{side} * side * 3, size))
            return corrupt_texture(t, "has pixels outside the file");
    }
    std::sort(heads.begin(), heads.end());
    for (size_t i = 1; i < heads.size(); i++)
        if (heads[i] - heads[i - 1] < texture_head_size)
            return corrupt_texture(-1, "has records on one another");
    return true;
}

// The texture enters the stash: masked with its entry's specular and opacity, or opaque.
static void share_texture(int32_t t, uint8_t* head, bool listed)
{
    int32_t size = object_texture_size(head);
    int32_t slot_word = -1;
    D3DNewShareTexture(listed ? texture_16bit_masked : texture_16bit_rgb, size, object_texture_pixels(head),
                       slot_word);
    write_le32(head + 4 * texture_head_slot_word, slot_word);
    write_le32(head + 4 * texture_head_opacity_word, listed ? mat_opacity : 255);
    write_le_float(head + 4 * texture_head_specular_word, listed ? static_cast<float>(mat_spec) : 0.0f);
    Gtex* slot = get_object_texture_gtex(t);
    if (!slot)
        return;
    slot->material = nullptr;
    if (!listed)
        return;
    if (t == buffered_texture_a) {
        buffer_a = CreateMaterialBuffer(object_buffer_capacity, slot);
        slot->material = buffer_a;
    } else if (t == buffered_texture_b) {
        buffer_b = CreateMaterialBuffer(object_buffer_capacity, slot);
        SetMaterialBilinear(buffer_b, 0);
        slot->material = buffer_b;
    }
}

// The surface a display draws into when it makes an object texture its screen.
static platform::texture_id surface_of_object_texture(int32_t t)
{
    Gtex* slot = get_object_texture_gtex(t);
    return slot ? slot->texture : 0;
}

void load_object_textures()
{
    if (!initialise_material_information()) {
        debug_log_fatal_long("Cannot setup materials", source, 366);
        return;
    }
    // A refused file leaves the previous textures as they were.
    textures_file_name = war_zone_file("OBJTEXT.BIN");
    int32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(
        load_variable_length_file_verbose(textures_file_name.c_str(), &size, source, 372));
    if (!data) {
        deinitialise_material_information();
        debug_log_fatal_long("Cannot read %s", source, 374, textures_file_name.c_str());
        return;
    }
    if (!check_texture_file(data, size)) {
        std::free(data);
        deinitialise_material_information();
        return;
    }
    int32_t n = read_le32(data);
    uint8_t** table = static_cast<uint8_t**>(std::calloc(n ? n : 1, sizeof(uint8_t*)));
    if (!table) {
        std::free(data);
        deinitialise_material_information();
        debug_log_fatal_long("No memory for the %d textures of %s", source, 380, n, textures_file_name.c_str());
        return;
    }
    if (object_texture_data)
        release_object_textures();
    object_texture_data = data;
    object_texture_data_size = size;
    object_textures = table;
    num_3d_object_textures = n;

    for (int32_t t = 0; t < n; t++) {
        int32_t at = read_le32(object_texture_data + 4 + 4 * t);
        if (at) {
            uint8_t* head = object_texture_data + at;
            object_textures[t] = head;
            write_le32(head + 4 * texture_head_pixels_word, at + texture_head_size);
            if (need_to_read) {
                read_next_material_entry();
                need_to_read = 0;
            }
            if (material_entry_refused) {
                // The textures shared so far go with the rest: none stay loaded.
                object_textures[t] = nullptr;
                release_object_textures();
                break;
            }
            bool listed = mat_index == t;
            if (listed)
                need_to_read = 1;
            share_texture(t, head, listed);
        }
        quick_yield();
    }
    deinitialise_material_information();
    object_texture_surface = surface_of_object_texture;
}

} // namespace skarn
