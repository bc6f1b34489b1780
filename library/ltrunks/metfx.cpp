// library/ltrunks/metfx.cpp
#include "library/ltrunks/metfx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/nightvis.h"
#include "library/debug/debug.h"
#include "library/ltrunks/ltrunks.h"
#include "library/os/file.h"

namespace skarn {

// Loads the colour tables of a war zone and sets the lighting trunks from them for the time of
// day. load_warzone_light_tables reads one text palette after another through the shared
// jasc_colour_table and copies it to its own table. update_lighting turns the light level into a
// row and a fraction, blends two neighbouring rows and passes the result to SetTrunkColour; the
// reduced view uses fixed greys instead and night vision a tint. Both ways end in ProcessTrunk,
// which derives the integer colours. The tables have to be loaded before the first frame that
// reads them, or it blends zeroed rows.
static const char source[] = "\\library\\ltrunks\\metfx";

colour_table obj_dir_pal;
colour_table obj_amb_pal;
colour_table obj_dir_pal_above_clouds;
colour_table obj_amb_pal_above_clouds;
colour_table ter_dir_pal;
colour_table ter_amb_pal;
colour_table feature_dir_pal;
colour_table sky_pal;
colour_table hor_pal;
colour_table cloud_top_pal;
colour_table cloud_bot_pal;
colour_table cloud_horizon_pal;
colour_table cloud_top_horizon_pal;

// Holds the last palette that loaded whole, as red, green and blue bytes row after row. The next
// successful load overwrites it, so a table is copied out at once.
uint8_t jasc_colour_table[colour_table_rows * 3];
int32_t manual_light_adjust;
// The result of the latest calculate_colour_composite; the next blend overwrites it.
int32_t comp_r, comp_g, comp_b;

// ---- Loading the tables -------------------------------------------------------------------------

struct colour_table_file {
    const char* name;
    colour_table* table;
    const char* missing;    // the fatal text when it is not there
};

static const char missing_text[] = "Couldn't open %s, go and shout at Vorpa :)";
static const char missing_cloud_text[] = "Couldn't open %s, go and shout at Vorpa ;)";

static const colour_table_file colour_table_files[] = {
    {"COLOBDIR.PAL", &obj_dir_pal, missing_text},
    {"COLOBAMB.PAL", &obj_amb_pal, missing_text},
    {"COLOBDI2.PAL", &obj_dir_pal_above_clouds, missing_text},
    {"COLOBAM2.PAL", &obj_amb_pal_above_clouds, missing_text},
    {"COLTRDIR.PAL", &ter_dir_pal, missing_text},
    {"COLTRAMB.PAL", &ter_amb_pal, missing_text},
    {"COLFEDIR.PAL", &feature_dir_pal, missing_text},
    {"COLSKY.PAL", &sky_pal, missing_text},
    {"COLHOR.PAL", &hor_pal, missing_text},
    {"COLCLDTP.PAL", &cloud_top_pal, missing_text},
    {"COLCLDBT.PAL", &cloud_bot_pal, missing_text},
    {"COLCLDHR.PAL", &cloud_horizon_pal, missing_cloud_text},
    {"COLCLTHR.PAL", &cloud_top_horizon_pal, missing_cloud_text},
};

void set_manual_light_adjustment(int32_t value)
{
    // The value is picked up by the next update_lighting, and there only by the normal view.
    manual_light_adjust = value;
}

// One number of a row, as "%d" reads a whole word; its low byte is the level.
static bool read_level(std::FILE* stream, uint8_t* level)
{
    // Fifteen characters and the terminator fill the buffer; the width in the format keeps a
    // longer word from running over it.
    char word[16];
    if (std::fscanf(stream, "%15s", word) != 1)
        return false;
    char* end = nullptr;
    long v = std::strtol(word, &end, 10);
    // The word must be a number to its last character: "12" passes, "12x" and "abc" do not. Values
    // outside a byte are not refused but cut, so 256 becomes 0.
    if (end == word || *end != '\0')
        return false;
    *level = static_cast<uint8_t>(static_cast<unsigned long>(v) & 0xFF);
    return true;
}

int load_jasc_colour_table(const char* path)
{
    if (!path || !file_exists(path)) {
        debug_log_fatal_long("Unable to load JASC colourtable %s", source, __LINE__, path ? path : "");
        return 0;
    }
    file_handle* file = open_file_verbose(path, 1, 2, source, __LINE__);
    if (!file)
        return 0;
    // Three header words ("JASC-PAL", the version, the count), then 256 rows of red, green, blue.
    bool whole = std::fscanf(file->stream, "%*s %*s %*s") == 0;
    // The rows are gathered in a local buffer, so a file that breaks off or holds a bad word
    // leaves jasc_colour_table as it was. The loop stops at the first level that fails.
    uint8_t levels[sizeof jasc_colour_table];
    for (size_t i = 0; whole && i < sizeof levels; i++)
        whole = read_level(file->stream, &levels[i]);
    // The file is closed before the outcome is looked at, so the failing path does not leave it
    // open.
    close_file(file);
    if (!whole) {
        debug_log_fatal_long("Unable to load JASC colourtable %s", source, __LINE__, path);
        return 0;
    }
    std::memcpy(jasc_colour_table, levels, sizeof levels);
    return 1;
}

void load_warzone_light_tables(int32_t set)
{
    // The war-zone directory ends in a separator already; one is added only when it does not.
    const char* directory = visual_initialisation ? visual_initialisation->war_zone_directory : "";
    // The length is bounded by the size of the field, so a directory that fills it without a
    // terminator is not read past its end. Without visual_initialisation the directory is empty
    // and the length 0.
    size_t length = strnlen(directory, sizeof visual_initialisation->war_zone_directory);
    // An empty directory counts as separated, so the path becomes relative instead of starting
    // with a backslash.
    bool separated = length == 0 || directory[length - 1] == '\\' || directory[length - 1] == '/';
    for (const colour_table_file& f : colour_table_files) {
        char path[256];
        // The directory "maps" with set 3 gives "maps\colour.3\COLSKY.PAL" for the sky. The
        // precision in the format takes exactly length characters, so no terminator is needed, and
        // a path too long for the buffer is cut.
        std::snprintf(path, sizeof path, "%.*s%scolour.%d\\%s", static_cast<int>(length), directory,
                      separated ? "" : "\\", set, f.name);
        if (!file_exists(path)) {
            debug_log_fatal_long(f.missing, source, __LINE__, path);
            // Loading ends at the first table that fails. Those before it already hold the new
            // set, and those after it keep what they had.
            return;
        }
        if (!load_jasc_colour_table(path))
            return;
        std::memcpy(*f.table, jasc_colour_table, sizeof jasc_colour_table);
    }
}

void calculate_colour_composite(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                                double fraction)
{
    // The fraction becomes 16.16 fixed point. From 100 to 200 at 0.25, f is 16384, and 100 x 16384
    // >> 16 adds 25 for a result of 125. Differences between byte levels keep the product far
    // inside 32 bits.
    int32_t f = static_cast<int32_t>(fraction * 65536.0);
    comp_r = r1 + (((r2 - r1) * f) >> 16);
    comp_g = g1 + (((g2 - g1) * f) >> 16);
    comp_b = b1 + (((b2 - b1) * f) >> 16);
}

double get_frac(double x)
{
    // The cast cuts toward zero, so 11.5 gives 0.5, while a negative x would give a negative
    // fraction. x has to fit a 64-bit integer.
    return x - static_cast<double>(static_cast<int64_t>(x));
}

void deinitialise_metfx() {}

// ---- The per-frame update -----------------------------------------------------------------------

// The fixed greys of the reduced view.
static void set_reduced_colours()
{
    // The list is built on each call because the trunk pointers change when create_lighting_trunks
    // runs; a static list could keep the old records.
    struct { light_trunk* trunk; float grey; } greys[] = {
        {trunk_obj_dir, 0.8f},       {trunk_obj_amb, 1.0f},         {trunk_obj_amb_above_clouds, 1.0f},
        {trunk_obj_dir_above_clouds, 1.0f}, {trunk_feature_dir, 0.0f}, {trunk_ter_dir, 0.0f},
        {trunk_ter_amb, 0.3f},       {trunk_sky_col, 0.0f},         {trunk_hor_col, 0.2f},
        {trunk_land_fog_col, 0.2f},  {trunk_sky_fog_col, 0.2f},     {trunk_cloud_top_col, 0.0f},
        {trunk_cloud_bot_col, 0.0f}, {trunk_cloud_horizon_col, 0.0f}, {trunk_cloud_top_horizon_col, 0.0f},
    };
    for (auto g : greys)
        SetTrunkColour(g.trunk, g.grey, g.grey, g.grey);
}

// A blended colour by value, so that it survives the next blend writing over comp_r, comp_g and
// comp_b.
struct table_colour {
    int32_t r, g, b;
};

// A table's colour at the time of day: rows row and row + 1 blended by the fraction. Row 0 is
// blended with row 1 like every other pair, so the colours run on without a step at t = 1.
static table_colour colour_at(const colour_table& table, int32_t row, double fraction)
{
    // Two rows are read, so row + 1 must lie inside the table as well. update_lighting gives at
    // most row 46, which reads row 47.
    const uint8_t* a = table[row];
    const uint8_t* b = table[row + 1];
    calculate_colour_composite(a[0], a[1], a[2], b[0], b[1], b[2], fraction);
    return {comp_r, comp_g, comp_b};
}

// Night vision: the tint, its green scaled per trunk.
static void set_tint(light_trunk* trunk, float green_scale)
{
    // Red and blue are the same for every tinted trunk; the green alone tells surfaces, sky and
    // clouds apart.
    SetTrunkColour(trunk, nightvfx_r_over255, green_scale * nightvfx_g_over255, nightvfx_b_over255);
}

static void set_night_vision_colours(int32_t row, double fraction)
{
    // Surfaces under direct light take the full tint; the ambient ones and the terrain below get a
    // weaker green.
    for (light_trunk* t : {trunk_obj_dir, trunk_obj_dir_above_clouds, trunk_feature_dir})
        set_tint(t, 1.0f);
    set_tint(trunk_obj_amb, 0.6f);
    set_tint(trunk_obj_amb_above_clouds, 0.6f);
    set_tint(trunk_ter_dir, 0.8f);
    set_tint(trunk_ter_amb, 0.4f);
    // The sky and the clouds keep the brightness of their own green.
    auto green_of = [&](const colour_table& table) { return colour_at(table, row, fraction).g / 255.0f; };
    // A blended green of 51 gives 51 / 255 = 0.2, so the sky gets a fifth of the tint's green. The
    // red and blue of the tables are not used here.
    set_tint(trunk_sky_col, green_of(sky_pal));
    // Horizon and both fogs share one value, so that distant land and sky fade into the same
    // colour.
    float horizon = green_of(hor_pal);
    for (light_trunk* t : {trunk_hor_col, trunk_land_fog_col, trunk_sky_fog_col})
        set_tint(t, horizon);
    set_tint(trunk_cloud_top_col, green_of(cloud_top_pal));
    set_tint(trunk_cloud_bot_col, green_of(cloud_bot_pal));
    set_tint(trunk_cloud_horizon_col, green_of(cloud_horizon_pal));
    set_tint(trunk_cloud_top_horizon_col, green_of(cloud_top_horizon_pal));
}

static void set_table_colour(light_trunk* trunk, const colour_table& table, int32_t row, double fraction,
                             int32_t adjust)
{
    table_colour c = colour_at(table, row, fraction);
    // A level of 100 with an adjustment of 20 becomes 120 / 255, about 0.47. The sum is not
    // clamped here, so a large adjustment can push the raw colour below 0.0 or above 1.0.
    SetTrunkColour(trunk, static_cast<float>(c.r + adjust) / 255.0f, static_cast<float>(c.g + adjust) / 255.0f,
                   static_cast<float>(c.b + adjust) / 255.0f);
}

static void set_normal_colours(int32_t row, double fraction)
{
    // The lit surfaces take the manual adjustment; sky, horizon and clouds do not.
    struct { light_trunk* trunk; const colour_table* table; } lit[] = {
        {trunk_obj_dir, &obj_dir_pal},
        {trunk_obj_amb, &obj_amb_pal},
        {trunk_obj_dir_above_clouds, &obj_dir_pal_above_clouds},
        {trunk_obj_amb_above_clouds, &obj_amb_pal_above_clouds},
        {trunk_feature_dir, &feature_dir_pal},
        {trunk_ter_dir, &ter_dir_pal},
        {trunk_ter_amb, &ter_amb_pal},
    };
    // The tables are handed on by pointer, so copying a list entry in the loop does not copy a
    // palette.
    for (auto l : lit)
        set_table_colour(l.trunk, *l.table, row, fraction, manual_light_adjust);
    // The horizon table serves three trunks, which keeps the fog over land and against the sky in
    // the horizon's colour.
    struct { light_trunk* trunk; const colour_table* table; } plain[] = {
        {trunk_sky_col, &sky_pal},
        {trunk_cloud_top_col, &cloud_top_pal},
        {trunk_cloud_bot_col, &cloud_bot_pal},
        {trunk_cloud_horizon_col, &cloud_horizon_pal},
        {trunk_cloud_top_horizon_col, &cloud_top_horizon_pal},
        {trunk_hor_col, &hor_pal},
        {trunk_land_fog_col, &hor_pal},
        {trunk_sky_fog_col, &hor_pal},
    };
    for (auto p : plain)
        set_table_colour(p.trunk, *p.table, row, fraction, 0);
}

static void process_all_trunks()
{
    // This has to run after the colours are set, because SetTrunkColour leaves the integer values
    // stale.
    for (light_trunk* t : {trunk_obj_dir, trunk_obj_amb, trunk_obj_dir_above_clouds, trunk_obj_amb_above_clouds,
                           trunk_ter_dir, trunk_ter_amb, trunk_feature_dir, trunk_sky_col, trunk_hor_col,
                           trunk_cloud_top_col, trunk_cloud_bot_col, trunk_cloud_horizon_col,
                           trunk_cloud_top_horizon_col, trunk_sky_fog_col, trunk_land_fog_col})
        ProcessTrunk(t);
}

void update_lighting()
{
    uint16_t flags = visual_configuration.flags;
    // The reduced view is tested first, so it wins over night vision, reads no table and leaves
    // out update_lightning.
    if (flags & visual_reduced) {
        set_reduced_colours();
        process_all_trunks();
        return;
    }
    // The time of day from the darkness: 23.0 at full day, 0.0 at full dark. Any Q31 darkness
    // keeps t within 0 to 46, inside the tables.
    double t = (1.0 - primary_light_level / 2147483648.0) * 23.0;
    // A level of 1073741824 is half dark: t is 11.5, and rows 11 and 12 are mixed in equal parts.
    int32_t row = static_cast<int32_t>(t);
    double fraction = get_frac(t);
    if (flags & visual_night_vision)
        set_night_vision_colours(row, fraction);
    else
        set_normal_colours(row, fraction);
    // The call stands between setting and processing: earlier, a trunk colour it changed would be
    // overwritten by the table colours; later, the change would miss this frame's integer values.
    update_lightning();
    process_all_trunks();
}

} // namespace skarn
