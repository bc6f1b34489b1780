// library/3dvisual/terrain_load.cpp
// Loading a war zone's terrain: the post grid, the micro textures, the terrain textures and what
// drawing needs derived from them.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/maths/random.h"
#include "library/os/file.h"
#include "library/system/thread.h"

namespace skarn {

// Loads a war zone's terrain in two stages, so that a bad file cannot leave a half-changed grid.
// Posts and texture pixels are first read into loaded_posts and loaded_pixels and checked against
// each other. Only then does initialise_terrain copy the posts over terrain_grid, hand the pixels
// to the texture descriptors and derive sea flags, maximums and shades from the new grid. The
// micro texture list stands apart: it is read once and its failure does not stop the load.
static const char source[] = "\\library\\3dvisual\\terrain";

static bool first_load = true;      // micro.lst is read once per run

static std::string war_zone_file(const std::string& name)
{
    const char* dir = visual_initialisation ? visual_initialisation->war_zone_directory : "";
    // Nothing is put between the two parts, so the directory has to end with its own separator.
    return std::string(dir) + name;
}

// A whole text file and a reader of its whitespace-separated tokens.
struct token_reader {
    char* text = nullptr;
    int32_t length = 0;
    int32_t at = 0;

    // The reader owns the text. It should be loaded once and not copied: a second load would lose
    // the first buffer, and a copy would free the same one twice.
    ~token_reader() { std::free(text); }

    bool load(const std::string& name)
    {
        // A missing file is reported as plain false, which leaves the wording of the error to the
        // caller.
        if (!file_exists(name.c_str()))
            return false;
        text = static_cast<char*>(load_variable_length_file_verbose(name.c_str(), &length, source, __LINE__));
        return text != nullptr;
    }

    static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

    // The next token; false at the end of the text.
    bool next(std::string* token)
    {
        // Both loops are bounded by length, so the text needs no terminating zero.
        while (at < length && space(text[at]))
            at++;
        int32_t start = at;
        while (at < length && !space(text[at]))
            at++;
        token->assign(text + start, static_cast<size_t>(at - start));
        // At the end of the text start equals at, so the token is empty and the result false. A
        // true result therefore promises at least one character, which number relies on when it
        // looks at token[0].
        return at > start;
    }

    // The next token read as a decimal number, as %d reads one; false when it is none.
    bool number(int32_t* value)
    {
        std::string token;
        if (!next(&token))
            return false;
        size_t i = 0;
        bool negative = token[0] == '-';
        if (negative || token[0] == '+')
            i++;
        int64_t v = 0;
        size_t digits = 0;
        // Reading stops once v passes INT32_MAX, so a long run of digits cannot overflow the
        // 64-bit value. Characters after the digits are ignored: "12abc" gives 12.
        for (; i < token.size() && token[i] >= '0' && token[i] <= '9' && v <= INT32_MAX; i++, digits++)
            v = v * 10 + (token[i] - '0');
        // The limit applies before the sign, so -2147483648 is refused as well.
        if (digits == 0 || v > INT32_MAX)
            return false;
        *value = static_cast<int32_t>(negative ? -v : v);
        return true;
    }
};

// ---- The post grid ------------------------------------------------------------------------------

static void read_post(const uint8_t* p, terrain_grid_post* post)
{
    // Put together low byte first, whatever the byte order of the machine: bytes 0x10 0x27 give
    // 10000 feet.
    post->elevation = static_cast<uint16_t>(p[0] | p[1] << 8);
    post->shade = p[2];
    for (int i = 0; i < 3; i++)
        post->normal[i] = static_cast<int8_t>(p[3 + i]);
    std::memcpy(post->unused_6, p + 6, 3);
    std::memcpy(post->unused_9, p + 9, 5);
    post->flags = p[14];
    post->flags2 = p[15];
    post->texture[0] = p[16];
    post->texture[1] = p[17];
    std::memcpy(post->rgb, p + 18, 3);
    std::memcpy(post->unused_rgb, p + 21, 3);
}

// A war zone's files are read and checked whole before any of it replaces the terrain in use: a
// refused file (the fatal report returns while the program exits) leaves the previous terrain
// as it was.
static std::vector<terrain_grid_post> loaded_posts;

static bool load_grid_posts()
{
    std::string name = war_zone_file("NVGRDPST.BIN");
    // The raw records go through a buffer of their own and are unpacked field by field, so a
    // failed read does not touch loaded_posts.
    std::vector<uint8_t> file(terrain_file_size);
    if (!load_file_verbose(name.c_str(), file.data(), terrain_file_size, source, __LINE__)) {
        debug_log_fatal_long("Terrain file %s is %d bytes, %d expected", source, __LINE__, name.c_str(),
                             get_file_name_size(name.c_str()), terrain_file_size);
        return false;
    }
    loaded_posts.resize(static_cast<size_t>(terrain_grid_size) * terrain_grid_size);
    for (size_t i = 0; i < loaded_posts.size(); i++)
        read_post(&file[i * 24], &loaded_posts[i]);
    return true;
}

static terrain_grid_post& loaded_post(int32_t x, int32_t y)
{
    return loaded_posts[static_cast<size_t>(x) * terrain_grid_size + y];
}

// ---- Micro textures -------------------------------------------------------------------------------

static void load_micro_texture_list()
{
    token_reader list;
    int32_t count = 0;
    // The list is a count followed by that many names. A failure here is reported but not
    // returned, so the rest of the terrain still loads; textures added before it stay in the
    // stash.
    if (!list.load(war_zone_file("micro.lst")) || !list.number(&count)) {
        debug_log_fatal_long("Cannot load microtexture LIST", source, __LINE__);
        return;
    }
    for (int32_t i = 0; i < count; i++) {
        std::string token;
        if (!list.next(&token)) {
            debug_log_fatal_long("Cannot load microtexture LIST", source, __LINE__);
            return;
        }
        std::string name = war_zone_file(token);
        if (!file_exists(name.c_str())) {
            debug_log_fatal_long("Cannot load texture %s", source, __LINE__, token.c_str());
            return;
        }
        int32_t slot = AddMultiTextureToStash(DDGetTexTextures(), name.c_str(), 0);
        // Only the first texture's slot is remembered; a count of 0 or less leaves the offset at
        // -1.
        if (i == 0)
            micro_texture_offset = slot;
    }
}

// Byte x * 256 + y gives the micro texture of cell (x, y); cells past the end of a short file get 7.
static bool place_micro_textures()
{
    std::string name = war_zone_file("micro.raw");
    if (!file_exists(name.c_str())) {
        debug_log_fatal_long("Cannot open MICRO picture", source, __LINE__);
        return false;
    }
    int32_t length = 0;
    uint8_t* raw = static_cast<uint8_t*>(load_variable_length_file_verbose(name.c_str(), &length, source, __LINE__));
    // A file that exists but cannot be read is treated as one of length 0, so every cell gets 7.
    if (!raw)
        length = 0;
    for (int32_t x = 0; x < terrain_cells; x++)
        for (int32_t y = 0; y < terrain_cells; y++) {
            int32_t at = x * terrain_cells + y;
            // The mask keeps stray high bits of the file out of the flags, and the merge below
            // preserves the crease bit that came with the post.
            uint8_t micro = at < length ? raw[at] & post_micro_texture : post_micro_texture;
            terrain_grid_post& post = loaded_post(x, y);
            post.flags = static_cast<uint8_t>((post.flags & ~post_micro_texture) | micro);
        }
    std::free(raw);
    return true;
}

// ---- Terrain textures -------------------------------------------------------------------------------

// The pixels of the textures tertext.lst names, in its order, until they replace the old ones.
static std::vector<uint8_t*> loaded_pixels;

static void free_loaded_pixels()
{
    for (uint8_t* pixels : loaded_pixels)
        std::free(pixels);
    loaded_pixels.clear();
}

static bool load_terrain_texture(const std::string& token)
{
    uint8_t* pixels = static_cast<uint8_t*>(std::calloc(terrain_texture_bytes, 1));
    if (!pixels) {
        debug_log_fatal_long("No memory for terrain texture %s", source, __LINE__, token.c_str());
        return false;
    }
    // Stored before the file is read, so that free_loaded_pixels also releases this buffer when a
    // later step fails.
    loaded_pixels.push_back(pixels);
    std::string name = war_zone_file("t24\\" + token);
    if (!file_exists(name.c_str())) {
        debug_log_fatal_long("Cannot load texture %s", source, __LINE__, name.c_str());
        return false;
    }
    if (!load_file_verbose(name.c_str(), pixels, terrain_texture_bytes, source, __LINE__)) {
        debug_log_fatal_long("Terrain texture %s is %d bytes, %d expected", source, __LINE__, name.c_str(),
                             get_file_name_size(name.c_str()), terrain_texture_bytes);
        return false;
    }
    quick_yield();
    return true;
}

static bool load_terrain_textures()
{
    // Must start empty: a texture's position in loaded_pixels is the number the cells use for it.
    free_loaded_pixels();
    token_reader list;
    if (!list.load(war_zone_file("tertext.lst"))) {
        debug_log_fatal_long("Cannot open terrain texture file", source, __LINE__);
        return false;
    }
    int32_t count = 0;
    if (!list.number(&count)) {
        debug_log_fatal_long("Cannot read number of textures in terrain", source, __LINE__);
        return false;
    }
    // The descriptor array has max_terrain_textures places, and share_terrain_textures fills one
    // per loaded texture without checking again. A count of 0 or less loads nothing, and
    // check_cell_textures then refuses the terrain.
    if (count > max_terrain_textures) {
        debug_log_fatal_long("Too many terrain textures: %d, at most %d", source, __LINE__, count,
                             max_terrain_textures);
        return false;
    }
    for (int32_t i = 0; i < count; i++) {
        std::string token;
        if (!list.next(&token)) {
            debug_log_fatal_long("Cannot read terrain texture name", source, __LINE__);
            return false;
        }
        if (!load_terrain_texture(token))
            return false;
    }
    return true;
}

// The loaded textures replace the descriptors' own and enter the stash.
static void share_terrain_textures()
{
    terrain_texture_count = static_cast<int32_t>(loaded_pixels.size());
    for (int32_t i = 0; i < terrain_texture_count; i++) {
        terrain_texture* t = &terrain_detailed_textures[i];
        // The old shared texture is given up before its pixels are freed. On the first load the
        // slot is -1 and pixels is null, which std::free ignores. When the new list is shorter,
        // descriptors past its end keep their old texture.
        D3DUnshareTexture(t->slot);
        std::free(t->pixels);
        t->kind = 2;
        t->size = terrain_texture_size;
        t->pixels = loaded_pixels[static_cast<size_t>(i)];
        D3DNewShareTexture(t->kind, t->size, t->pixels, t->slot);
    }
    // The descriptors own the buffers now, so the pointers are dropped without freeing them.
    loaded_pixels.clear();
}

// Every cell's texture numbers must name a loaded texture.
static bool check_cell_textures()
{
    int32_t count = static_cast<int32_t>(loaded_pixels.size());
    // Only posts that start a cell are checked; the last row and column, index 256, carry no cell
    // of their own.
    for (int32_t x = 0; x < terrain_cells; x++)
        for (int32_t y = 0; y < terrain_cells; y++) {
            const terrain_grid_post& post = loaded_post(x, y);
            for (int k = 0; k < 2; k++)
                if (post.texture[k] >= count) {
                    debug_log_fatal_long("Terrain post %d, %d uses texture %d of %d", source, __LINE__, x, y,
                                         post.texture[k], count);
                    return false;
                }
        }
    return true;
}

// ---- Flags, maximums and shades ----------------------------------------------------------------------

static bool triangle_at_sea_level(int32_t x, int32_t y, bool crease, int32_t second)
{
    const triangle_corners& c = cell_triangle(crease, second);
    // The corner offsets reach x + 1 and y + 1, so callers keep x and y at 255 or below.
    for (int k = 0; k < 3; k++)
        if (grid_post(x + c.dx[k], y + c.dy[k]).elevation != 0)
            return false;
    return true;
}

static void set_sea_level_flags()
{
    int32_t highest = 0;
    // Runs over the whole grid, edge posts included, in feet; the conversion to world units comes
    // at the end.
    for (const terrain_grid_post& post : terrain_grid)
        if (post.elevation > highest)
            highest = post.elevation;
    for (int32_t x = 0; x < terrain_cells; x++)
        for (int32_t y = 0; y < terrain_cells; y++) {
            terrain_grid_post& post = grid_post(x, y);
            bool crease = post.flags & post_crease;
            // Both bits are cleared first because the file's own values arrive in them. They then
            // depend on the heights alone.
            post.flags = static_cast<uint8_t>(post.flags & ~post_first_sea);
            post.flags2 = static_cast<uint8_t>(post.flags2 & ~post_second_sea);
            if (triangle_at_sea_level(x, y, crease, 0))
                post.flags |= post_first_sea;
            if (triangle_at_sea_level(x, y, crease, 1))
                post.flags2 |= post_second_sea;
        }
    max_terrain_elevation = highest * 256;
}

// The slope towards the next post east: level ground gets a random shade of 120..133.
static uint8_t post_shade(int32_t x, int32_t y)
{
    // Each foot of rise adds 0.07 around a middle of 127: a rise of 50 feet gives 130.5, stored as
    // 130, and a fall of 50 gives 123. Differences beyond about 1,800 feet reach the limits, which
    // are applied before the cast because an out-of-range value has no defined result.
    double v = (static_cast<double>(grid_post(x + 1, y).elevation) - grid_post(x, y).elevation) * 0.07 + 127.0;
    if (v < 0.0)
        v = 0.0;
    if (v > 255.0)
        v = 255.0;
    // Equal heights give exactly 127.0, so the comparison is reliable. A difference of one foot
    // gives 127.07 and keeps the plain shade of 127.
    if (v == 127.0)
        v = 120 + skarn::rand() % 14;
    return static_cast<uint8_t>(v);
}

static void set_sector_maximums_and_shades()
{
    for (int32_t sx = 0; sx < 64; sx++)
        for (int32_t sy = 0; sy < 64; sy++) {
            int32_t highest = 0;
            // The sectors together cover posts 0..255, so post_shade can read x + 1 without
            // leaving the grid. Posts in row or column 256 keep the shade from the file and count
            // towards no sector.
            for (int32_t x = 4 * sx; x < 4 * sx + 4; x++)
                for (int32_t y = 4 * sy; y < 4 * sy + 4; y++) {
                    terrain_grid_post& post = grid_post(x, y);
                    if (post.elevation > highest)
                        highest = post.elevation;
                    post.shade = post_shade(x, y);
                    std::memset(post.unused_6, 255, sizeof post.unused_6);
                }
            max_sector_terrain_elevation[sx * 64 + sy] = highest * 256;
        }
}

void initialise_terrain()
{
    init_map_palettes();
    bool loaded = load_grid_posts();
    // If the post file is refused, first_load stays set and the next call tries this step again.
    if (loaded && first_load) {
        first_load = false;
        // No descriptor holds a texture yet: slot 0 is another texture's.
        for (terrain_texture& t : terrain_detailed_textures)
            t.slot = -1;
        // Has to follow the successful post load but not the later checks: with first_load already
        // cleared, a terrain refused further down does not add the micro textures to the stash
        // twice.
        load_micro_texture_list();
    }
    // The order matters: place_micro_textures writes into the loaded posts, and
    // check_cell_textures needs both the posts and the full set of textures. The first failure
    // skips the rest.
    loaded = loaded && place_micro_textures() && load_terrain_textures() && check_cell_textures();
    if (!loaded) {
        // Only the staging buffers are released; terrain_grid and the descriptors have not been
        // touched yet.
        free_loaded_pixels();
        loaded_posts.clear();
        return;
    }
    // From here on nothing can refuse the load. The copy comes before the derived data because the
    // flag, maximum and shade passes read terrain_grid, not the staging posts.
    std::memcpy(terrain_grid, loaded_posts.data(), sizeof terrain_grid);
    loaded_posts.clear();
    share_terrain_textures();
    set_sea_level_flags();
    set_sector_maximums_and_shades();
}

} // namespace skarn
