// source/avionics/loadcg.cpp
#include "source/avionics/loadcg.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "source/avionics/mfd/mfd.h"
#include "source/calllog.h"
#include "source/qlnet/qlnet.h"
#include "source/startup.h"

namespace skarn {

// Loads the cockpit's day and night pictures for one of five screen resolutions, blends them by
// light level, and works out where the switches, lights, dials and bezels lie in the panorama. A
// resolution row is chosen first and fixes the folder, the scale and the buffer sizes that the
// loading then allocates by. Loading packs the day and night images in the same order into two
// equal buffers, so a third buffer can hold their blend at the same offsets. The panoramas are
// blended separately, one row of pixels per call. Both blends read the same colour table, so the
// level last put into it decides what either one gives.
static const char loadcg_source[] = "\\source\\avionics\\loadcg";

// ---- Resolutions -------------------------------------------------------------------------------

const cockpit_resolution cockpit_resolutions[cockpit_resolution_rows] = {
    {640, 480, 1280, 780, 1.0f},    {800, 600, 1600, 975, 1.25f},   {1024, 768, 2048, 1248, 1.6f},
    {1152, 864, 2304, 1404, 1.8f},  {1280, 960, 2560, 1560, 2.0f},
};
// Runs parallel to cockpit_resolutions: entry n is the picture folder of row n, so a row added to
// one table needs its folder at the same index here.
const char* const cockpit_folders[cockpit_resolution_rows] = {
    "cockpit\\640x480", "cockpit\\800x600", "cockpit\\1024x768", "cockpit\\1152x864", "cockpit\\1280x960"};

// Row 0 until the preferences choose one.
int32_t cockpit_screen_w = 640, cockpit_screen_h = 480;
// The halves and doubles in this block are derived from the row. Their starting values are those
// of row 0, so code that reads them before choose_cockpit_resolution runs sees a consistent 640 x
// 480 cockpit.
int32_t half_cockpit_screen_w = 320, half_cockpit_screen_h = 240, double_cockpit_screen_w = 1280,
        double_cockpit_screen_h = 960;
int32_t cockpit_bitmap_w = 1280, cockpit_bitmap_h = 780;
int32_t half_cockpit_bitmap_w = 640, half_cockpit_bitmap_h = 390, double_cockpit_bitmap_w = 2560,
        double_cockpit_bitmap_h = 1560;
float cockpit_multiplier = 1.0f;
int32_t cockpit_bitmap_size = 1280 * 780 * 3;
// Bytes in each of the three image buffers (day, night, blended), not their total. 671,070 is the
// figure for multiplier 1.0, and choose_cockpit_resolution scales it for the other rows.
int32_t cockpit_graphics_mem_buffer_size = 671070;
char cockpit_path[cockpit_name_size] = "cockpit\\640x480";
// Shared result buffer of get_cockpit_filename: each call overwrites the name the previous one
// returned.
char cockpit_filename[cockpit_name_size];

// Also the index into cockpit_dial_sides and the selector of the position columns in the geometry
// table, so it must change together with the size globals.
static int32_t resolution_mode;         // the row the globals hold
// Set only at the very end of a successful initialise_cockpit_graphics, and cleared by
// deinitialise_cockpit_graphics. While it is set, the resolution cannot change.
static int32_t graphics_built;          // the pictures are built for resolution_mode
static int32_t deferred_mode_logged;    // the log said once that a new row waits for the next start

// Turns a 640 x 480 measure into one of the chosen row. Adding 0.5 before the cast rounds
// non-negative values to the nearest pixel: 13 at 1.25 is 16.25 and gives 16, while 13 at 1.6 is
// 20.8 and gives 21.
int32_t cockpit_scaled(int32_t v)
{
    return static_cast<int32_t>(static_cast<double>(v) * static_cast<double>(cockpit_multiplier) + 0.5);
}

// Returns the row really in force, which need not be the one asked for: a mode outside the table
// becomes row 0, and once the pictures are built the current row stays. Callers should use the
// returned value rather than their argument.
int32_t choose_cockpit_resolution(int32_t mode)
{
    if (mode < 0 || mode >= cockpit_resolution_rows)
        mode = 0;
    // The buffers, image headers and positions were all made for the current row. Changing the
    // size globals under them would make later code walk the buffers with the wrong widths and
    // lengths, so the request is only logged, once.
    if (graphics_built) {
        if (mode != resolution_mode && !deferred_mode_logged) {
            debug_log_message_long("Game Resolution %d takes effect at the next start; the cockpit stays at %d x %d",
                                   loadcg_source, __LINE__, mode, cockpit_screen_w, cockpit_screen_h);
            deferred_mode_logged = 1;
        }
        return resolution_mode;
    }
    const cockpit_resolution& r = cockpit_resolutions[mode];
    resolution_mode = mode;
    cockpit_screen_w = r.screen_w;
    cockpit_screen_h = r.screen_h;
    half_cockpit_screen_w = r.screen_w / 2;
    half_cockpit_screen_h = r.screen_h / 2;
    double_cockpit_screen_w = r.screen_w * 2;
    double_cockpit_screen_h = r.screen_h * 2;
    cockpit_bitmap_w = r.bitmap_w;
    cockpit_bitmap_h = r.bitmap_h;
    half_cockpit_bitmap_w = r.bitmap_w / 2;
    half_cockpit_bitmap_h = r.bitmap_h / 2;
    double_cockpit_bitmap_w = r.bitmap_w * 2;
    double_cockpit_bitmap_h = r.bitmap_h * 2;
    cockpit_multiplier = r.multiplier;
    // Bytes of one 24-bit panorama; row 0 gives 1280 * 780 * 3 = 2,995,200. load_panorama copies
    // exactly this many bytes.
    cockpit_bitmap_size = r.bitmap_w * r.bitmap_h * cockpit_bitmap_depth;
    const double m = r.multiplier;
    // An image grows in both directions, so the buffer grows with the square of the multiplier: at
    // 1.25 it is 671070 * 1.5625 = 1,048,546 after the fraction is cut.
    cockpit_graphics_mem_buffer_size = static_cast<int32_t>(m * 671070.0 * m);
    std::snprintf(cockpit_path, sizeof cockpit_path, "%s", cockpit_folders[mode]);
    return mode;
}

// Joins the resolution folder and a file name. The result lives in the shared cockpit_filename and
// lasts only until the next call. A null name is treated as an empty one.
const char* get_cockpit_filename(const char* name)
{
    int n = std::snprintf(cockpit_filename, sizeof cockpit_filename, "%s\\%s", cockpit_path, name ? name : "");
    // A name too long for the buffer becomes an empty string instead of a cut-off path, which
    // could name a different file. load_cockpit_picture takes the empty string as a failed load.
    if (n < 0 || n >= static_cast<int>(sizeof cockpit_filename))
        cockpit_filename[0] = 0;
    return cockpit_filename;
}

// ---- Pictures ----------------------------------------------------------------------------------

uint8_t* day_cockpit;
// Like day_cockpit, a whole 24-bit panorama of cockpit_bitmap_w by cockpit_bitmap_h pixels, with
// no padding between rows.
uint8_t* night_cockpit;
// Room for a panorama of 16-bit pixels, the format NextCompositeScan writes.
uint16_t* composite_cockpit;
// Each header entry points into its set's bitmap buffer and owns nothing, so entries are valid
// only as long as that buffer is. The same index means the same picture in all three tables.
cockpit_image day_graphics_header[cockpit_image_count];
cockpit_image night_graphics_header[cockpit_image_count];
cockpit_image graphics_header[cockpit_image_count];
uint8_t* day_graphics_bitmap;
uint8_t* night_graphics_bitmap;
uint8_t* graphics_bitmap;

// Set only when both panoramas are in place. It is also the only way the caller learns whether
// LoadCockpits succeeded, as that returns nothing.
static int32_t cockpits_loaded;

// Where the next image of each set goes.
struct image_set {
    // Start stays at the beginning of the buffer and write moves forward past each stored image,
    // so their difference is the number of bytes used.
    cockpit_image* header;
    uint8_t* start;
    uint8_t* write;
};
static image_set day_set, night_set;

// An image that fills the buffer to its last byte still fits. Both sets are measured against the
// same capacity, because all image buffers are allocated at that size.
static bool set_has_room(const image_set& set, size_t bytes)
{
    return static_cast<size_t>(set.write - set.start) + bytes <= static_cast<size_t>(cockpit_graphics_mem_buffer_size);
}

// Notes the image at the current write position and then moves past it, so the next image follows
// without a gap; a 10 x 4 image moves it 120 bytes. The header must take the pointer before it
// moves.
static void record_image(image_set& set, int32_t n, int32_t width, int32_t height)
{
    set.header[n] = {width, height, set.write};
    set.write += static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
}

// Loads a picture of the resolution folder; its size is known before anything is stored.
static uint8_t* load_cockpit_picture(const char* name, int32_t& width, int32_t& height)
{
    // On success the caller owns the returned pixels and releases them with std::free. On failure
    // the result is null, whatever the loader left in the pointer.
    const char* file = get_cockpit_filename(name);
    uint8_t* pixels = nullptr;
    width = height = 0;
    if (!*file || !load_and_allocate_24bit_graphics(file, &pixels, &width, &height))
        return nullptr;
    return pixels;
}

// Loads into a temporary buffer first, so the picture's size can be checked against the room left
// before the set is touched. The temporary is freed on both the full and the successful path, and
// a failure leaves the set's header and write position as they were.
static bool store_image(image_set& set, int32_t n, const char* name)
{
    int32_t width, height;
    uint8_t* pixels = load_cockpit_picture(name, width, height);
    if (!pixels) {
        debug_log_fatal_long("Cannot find bitmap image file: %s", loadcg_source, __LINE__, name);
        return false;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (!set_has_room(set, bytes)) {
        std::free(pixels);
        debug_log_fatal_long("OH MY GOD", loadcg_source, __LINE__);
        return false;
    }
    std::memcpy(set.write, pixels, bytes);
    std::free(pixels);
    record_image(set, n, width, height);
    return true;
}

// A panorama must be the row's size: the buffer holds that many pixels and no more.
static bool load_panorama(const char* name, uint8_t* destination, const char* failure)
{
    int32_t width, height;
    uint8_t* pixels = load_cockpit_picture(name, width, height);
    // A picture of the wrong size is logged with both sizes, then dropped so that it falls into
    // the same fatal path as a missing file. The exact match matters for the copy below, which
    // takes its length from the row and not from the picture.
    if (pixels && (width != cockpit_bitmap_w || height != cockpit_bitmap_h)) {
        debug_log_message_long("%s is %d x %d; the cockpit at %d x %d needs %d x %d", loadcg_source, __LINE__, name,
                               width, height, cockpit_screen_w, cockpit_screen_h, cockpit_bitmap_w,
                               cockpit_bitmap_h);
        std::free(pixels);
        pixels = nullptr;
    }
    if (!pixels) {
        debug_log_fatal_long("%s", loadcg_source, __LINE__, failure);
        return false;
    }
    std::memcpy(destination, pixels, static_cast<size_t>(cockpit_bitmap_size));
    std::free(pixels);
    return true;
}

// Does nothing until both panorama buffers are allocated, or when they are already filled. If the
// day picture loads and the night one fails, the flag stays clear and a later call loads both
// again.
void LoadCockpits()
{
    if (cockpits_loaded || !day_cockpit || !night_cockpit)
        return;
    if (!load_panorama("cockpit.bmp", day_cockpit, "Couldn't load day cockpit") ||
        !load_panorama("ncockpt.bmp", night_cockpit, "Couldn't load night cockpit"))
        return;
    cockpits_loaded = 1;
}

// The list's words as a "%s" read gives them: runs of characters other than blanks, at most
// 1,023 to a word.
struct word_reader {
    // The text is bounded by end and not by a terminating zero, so the loaded file needs none.
    const char* at;
    const char* end;
    char word[1024];
};

// Copies the next word into r.word and returns false once only blanks or nothing remain. A run
// longer than 1,023 characters is split: the rest comes back as the next word.
static bool next_word(word_reader& r)
{
    // The cast to unsigned char is needed because isspace is undefined for negative values, which
    // a plain char above 127 may have.
    while (r.at < r.end && std::isspace(static_cast<unsigned char>(*r.at)))
        r.at++;
    size_t n = 0;
    while (r.at < r.end && !std::isspace(static_cast<unsigned char>(*r.at)) && n < sizeof r.word - 1)
        r.word[n++] = *r.at++;
    r.word[n] = 0;
    return n > 0;
}

// Fills slots 0 to cockpit_listed_images - 1 in the order of the words, so a word's place in the
// list is its image number. Too few words is fatal, and words beyond the count are ignored. The
// list has a fixed path, while the names inside it are looked up in the resolution folder.
static bool load_image_list(const char* list, image_set& set)
{
    int32_t size = 0;
    char* text = file_exists(list) ? static_cast<char*>(load_variable_length_file_verbose(list, &size, __FILE__, __LINE__))
                                   : nullptr;
    if (!text) {
        debug_log_fatal_long("Unable to locate %s", loadcg_source, __LINE__, list);
        return false;
    }
    word_reader r{text, text + size, {}};
    bool ok = true;
    for (int32_t n = 0; ok && n < cockpit_listed_images; n++) {
        if (!next_word(r)) {
            // The number reported is the 1-based count of the word, which equals the line number
            // only when the list has one name to a line.
            debug_log_fatal_long("invalid string line %d", loadcg_source, __LINE__, n + 1);
            ok = false;
        } else {
            ok = store_image(set, n, r.word);
        }
    }
    // Reached after a failed image as well, since a failure ends the loop through ok instead of
    // returning; the list text is therefore released either way.
    std::free(text);
    return ok;
}

// The order is the slot order after the listed images: airspeed, altimeter, eleven digit pictures,
// climb dial. The night table must keep the same order, because day and night pictures are paired
// by index alone.
static const char* const day_dial_files[] = {
    "airspeed.bmp", "alt.bmp", "digits01.bmp", "digits02.bmp", "digits03.bmp", "digits04.bmp", "digits05.bmp",
    "digits06.bmp", "digits07.bmp", "digits08.bmp", "digits09.bmp", "digits10.bmp", "digits11.bmp", "climbr.bmp"};
static const char* const night_dial_files[] = {
    "naspeed.bmp", "nalt.bmp", "ndigits1.bmp", "ndigits2.bmp", "ndigits3.bmp", "ndigits4.bmp", "ndigits5.bmp",
    "ndigits6.bmp", "ndigits7.bmp", "ndigits8.bmp", "ndigits9.bmp", "ndigit10.bmp", "ndigit11.bmp", "nclimbr.bmp"};
// These stop the build when a dial is added to or removed from one table without moving
// first_bezel_image, which would otherwise leave empty slots or overlap the bezel pieces.
static_assert(std::size(day_dial_files) == first_bezel_image - cockpit_listed_images);
static_assert(std::size(night_dial_files) == first_bezel_image - cockpit_listed_images);

// Must follow load_image_list on the same set, so that the pixels stay packed in index order.
// Taking the array by reference to its exact size makes a table of another length fail to compile.
static bool load_dials(image_set& set, const char* const (&files)[first_bezel_image - cockpit_listed_images])
{
    for (int32_t i = 0; i < first_bezel_image - cockpit_listed_images; i++)
        if (!store_image(set, cockpit_listed_images + i, files[i]))
            return false;
    return true;
}

// ---- Bezel pieces ------------------------------------------------------------------------------

int32_t COCKPIT_MFD_BEZEL_WIDTH = 13, COCKPIT_MFD_BEZEL_HEIGHT = 13;
// The starting values here are for 640 x 480; scale_bezel_geometry replaces them when the bezels
// are captured.
int32_t COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X = 367, COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y = 392,
        COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_X = 496, COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_Y = 392,
        COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_X = 367, COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_Y = 521,
        COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_X = 496, COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_Y = 521;
int32_t COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_X = 771, COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_Y = 392,
        COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_X = 900, COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_Y = 392,
        COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_X = 771, COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_Y = 521,
        COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_X = 900, COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_Y = 521;
int32_t COCKPIT_MPCD_BEZEL_WIDTH = 4, COCKPIT_MPCD_BEZEL_HEIGHT = 4;
int32_t COCKPIT_MPCD_TOP_LEFT_BEZEL_X = 552, COCKPIT_MPCD_TOP_LEFT_BEZEL_Y = 582,
        COCKPIT_MPCD_TOP_RIGHT_BEZEL_X = 724, COCKPIT_MPCD_TOP_RIGHT_BEZEL_Y = 582,
        COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_X = 552, COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_Y = 754,
        COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_X = 724, COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_Y = 754;
int32_t COCKPIT_ART_HORIZON_BEZEL_X = 758, COCKPIT_ART_HORIZON_BEZEL_Y = 562, COCKPIT_ART_HORIZON_BEZEL_WIDTH = 70,
        COCKPIT_ART_HORIZON_BEZEL_HEIGHT = 72;
int32_t COCKPIT_RWR_POS_X = 842, COCKPIT_RWR_POS_Y = 566, COCKPIT_RWR_WIDTH = 64, COCKPIT_RWR_HEIGHT = 64;
int32_t COCKPIT_COMPASS_POS_X = 932, COCKPIT_COMPASS_POS_Y = 525, COCKPIT_COMPASS_WIDTH = 40,
        COCKPIT_COMPASS_HEIGHT = 40;

// The display bezels at 640 x 480: the corners' x, y of the left and right displays.
static constexpr int32_t display_bezel_corners[2][4][2] = {
    {{367, 392}, {496, 392}, {367, 521}, {496, 521}},
    {{771, 392}, {900, 392}, {771, 521}, {900, 521}},
};

// Computes every bezel position from the 640 x 480 constants and not from the globals it writes,
// so running it again does not scale twice. At 1.25, the left display's 367 becomes 458.75 and is
// rounded to 459.
static void scale_bezel_geometry()
{
    // Mirrors display_bezel_corners index for index (side, corner, x or y), which lets one loop
    // fill the sixteen separate globals. The corner order must be the same in both tables.
    int32_t* const corners[2][4][2] = {
        {{&COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X, &COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y},
         {&COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_X, &COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_Y},
         {&COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_X, &COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_Y},
         {&COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_X, &COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_Y}},
        {{&COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_X, &COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_Y},
         {&COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_X, &COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_Y},
         {&COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_X, &COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_Y},
         {&COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_X, &COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_Y}},
    };
    COCKPIT_MFD_BEZEL_WIDTH = cockpit_scaled(13);
    COCKPIT_MFD_BEZEL_HEIGHT = cockpit_scaled(13);
    for (int32_t side = 0; side < 2; side++)
        for (int32_t corner = 0; corner < 4; corner++)
            for (int32_t axis = 0; axis < 2; axis++)
                *corners[side][corner][axis] = cockpit_scaled(display_bezel_corners[side][corner][axis]);
    COCKPIT_MPCD_BEZEL_WIDTH = cockpit_scaled(4);
    COCKPIT_MPCD_BEZEL_HEIGHT = COCKPIT_MPCD_BEZEL_WIDTH;
    COCKPIT_MPCD_TOP_LEFT_BEZEL_X = cockpit_scaled(552);
    COCKPIT_MPCD_TOP_LEFT_BEZEL_Y = cockpit_scaled(582);
    COCKPIT_MPCD_TOP_RIGHT_BEZEL_X = cockpit_scaled(724);
    // Corners on a shared edge copy one scaled value, so they line up whatever the rounding does.
    COCKPIT_MPCD_TOP_RIGHT_BEZEL_Y = COCKPIT_MPCD_TOP_LEFT_BEZEL_Y;
    COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_X = COCKPIT_MPCD_TOP_LEFT_BEZEL_X;
    COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_Y = cockpit_scaled(754);
    COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_X = COCKPIT_MPCD_TOP_RIGHT_BEZEL_X;
    COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_Y = COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_Y;
    // These three displays are taken from moveable_displays without scaling. Their entries must
    // therefore already be in panorama pixels of the chosen row when this runs.
    const moveable_display& horizon = moveable_displays[5];
    const moveable_display& rwr = moveable_displays[6];
    const moveable_display& compass = moveable_displays[7];
    COCKPIT_ART_HORIZON_BEZEL_X = horizon.x;
    COCKPIT_ART_HORIZON_BEZEL_Y = horizon.y;
    COCKPIT_ART_HORIZON_BEZEL_WIDTH = horizon.width;
    COCKPIT_ART_HORIZON_BEZEL_HEIGHT = horizon.height;
    COCKPIT_RWR_POS_X = rwr.x;
    COCKPIT_RWR_POS_Y = rwr.y;
    COCKPIT_RWR_WIDTH = rwr.width;
    COCKPIT_RWR_HEIGHT = rwr.height;
    COCKPIT_COMPASS_POS_X = compass.x;
    COCKPIT_COMPASS_POS_Y = compass.y;
    COCKPIT_COMPASS_WIDTH = compass.width;
    COCKPIT_COMPASS_HEIGHT = compass.height;
}

// One rectangle to cut from a panorama, in panorama pixels, with the message to log if it cannot
// be cut.
struct bezel_piece {
    int32_t x, y, width, height;
    const char* failure;
};

// A piece is copied only when it lies wholly inside the panorama and fits the set: a layout
// file may place a display anywhere.
static bool cut_bezel_pieces(image_set& set, const uint8_t* panorama, const bezel_piece (&pieces)[15])
{
    for (int32_t i = 0; i < 15; i++) {
        const bezel_piece& p = pieces[i];
        // The width is subtracted from the panorama instead of being added to x, so a huge x from
        // a layout cannot overflow the sum. The sign tests come first to keep that subtraction in
        // range. With a 1280-wide panorama, a 13-wide piece may start at 1267 at the latest.
        const bool inside = p.x >= 0 && p.y >= 0 && p.width >= 0 && p.height >= 0 &&
                            p.x <= cockpit_bitmap_w - p.width && p.y <= cockpit_bitmap_h - p.height;
        const size_t bytes = inside ? static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 3 : 0;
        if (!inside || !panorama ||
            !copy_24bit_graphics(panorama, set.write, p.x, p.y, p.width, p.height, cockpit_bitmap_w)) {
            debug_log_fatal_long("%s", loadcg_source, __LINE__, p.failure);
            return false;
        }
        if (!set_has_room(set, bytes)) {
            debug_log_fatal_long("OH MY GOD", loadcg_source, __LINE__);
            return false;
        }
        // The place in the pieces array becomes the image number, so reordering the array
        // renumbers the bezel images.
        record_image(set, first_bezel_image + i, p.width, p.height);
    }
    return true;
}

// Cuts the same fifteen rectangles from the day and the night panorama, which gives the two sets
// equal bezel sizes. Both panoramas must be loaded, and the listed images and dials stored, before
// it runs.
static bool capture_bezels()
{
    // Must come first: the table below copies the bezel globals by value when it is built.
    scale_bezel_geometry();
    const char* bezel = "bezel creation error";
    const int32_t d = COCKPIT_MFD_BEZEL_WIDTH, dh = COCKPIT_MFD_BEZEL_HEIGHT;
    const int32_t m = COCKPIT_MPCD_BEZEL_WIDTH, mh = COCKPIT_MPCD_BEZEL_HEIGHT;
    // Slots counted from first_bezel_image: 0-3 are the left display's corners, 4-7 the right
    // display's, 8-11 the MPCD's, then the horizon, the RWR and the compass.
    const bezel_piece pieces[15] = {
        {COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X, COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_X, COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_X, COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_X, COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_X, COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_X, COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_Y, d, dh, bezel},
        {COCKPIT_MPCD_TOP_LEFT_BEZEL_X, COCKPIT_MPCD_TOP_LEFT_BEZEL_Y, m, mh, bezel},
        {COCKPIT_MPCD_TOP_RIGHT_BEZEL_X, COCKPIT_MPCD_TOP_RIGHT_BEZEL_Y, m, mh, bezel},
        {COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_X, COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_Y, m, mh, bezel},
        {COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_Y, m, mh, bezel},
        {COCKPIT_ART_HORIZON_BEZEL_X, COCKPIT_ART_HORIZON_BEZEL_Y, COCKPIT_ART_HORIZON_BEZEL_WIDTH,
         COCKPIT_ART_HORIZON_BEZEL_HEIGHT, bezel},
        {COCKPIT_RWR_POS_X, COCKPIT_RWR_POS_Y, COCKPIT_RWR_WIDTH, COCKPIT_RWR_HEIGHT, "RWR overlay creation error"},
        {COCKPIT_COMPASS_POS_X, COCKPIT_COMPASS_POS_Y, COCKPIT_COMPASS_WIDTH, COCKPIT_COMPASS_HEIGHT,
         "Compass bezel creation error"},
    };
    return cut_bezel_pieces(day_set, day_cockpit, pieces) && cut_bezel_pieces(night_set, night_cockpit, pieces);
}

// Drops the result of the capture, so a failure shows only in the log.
void capture_cockpit_bezel_graphics() { capture_bezels(); }

// ---- Loading -----------------------------------------------------------------------------------

static void free_buffer(uint8_t*& p)
{
    std::free(p);
    // Clearing the pointer lets the release run again without freeing twice, and lets the null
    // tests elsewhere see that the buffer is gone.
    p = nullptr;
}

// Can be called at any stage, including after a load that stopped halfway, since freeing null does
// nothing. Afterwards choose_cockpit_resolution may change the row again.
void deinitialise_cockpit_graphics()
{
    free_buffer(graphics_bitmap);
    free_buffer(day_graphics_bitmap);
    free_buffer(night_graphics_bitmap);
    std::free(composite_cockpit);
    composite_cockpit = nullptr;
    free_buffer(day_cockpit);
    free_buffer(night_cockpit);
    // The headers point into the buffers just freed, so they are emptied along with them.
    std::memset(day_graphics_header, 0, sizeof day_graphics_header);
    std::memset(night_graphics_header, 0, sizeof night_graphics_header);
    std::memset(graphics_header, 0, sizeof graphics_header);
    day_set = night_set = {};
    cockpits_loaded = 0;
    graphics_built = 0;
    deferred_mode_logged = 0;
}

// Returns zeroed memory, or null after a fatal log. The zeros matter for the image buffers:
// CreateLightsComposite reads them to the end, beyond the last image stored. A request for 0 bytes
// asks for 1, so null can only mean failure.
static uint8_t* allocate_buffer(size_t bytes)
{
    auto* p = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    if (!p)
        debug_log_fatal_long("Out of memory for the cockpit pictures", loadcg_source, __LINE__);
    return p;
}

// Every image of the blended set takes its day image's size; a night image of another size
// would blend with the wrong pixels.
static bool build_graphics_header()
{
    uint8_t* at = graphics_bitmap;
    for (int32_t n = 0; n < cockpit_image_count; n++) {
        const cockpit_image& d = day_graphics_header[n];
        const cockpit_image& e = night_graphics_header[n];
        // Equal sizes at every index also mean equal offsets, because each set is packed in index
        // order. CreateLightsComposite depends on this: it walks the buffers side by side and
        // never looks at the headers.
        if (d.width != e.width || d.height != e.height) {
            debug_log_fatal_long("Day graphics don't match night graphics!, on enumeration %d, width1 = %d, height1 = "
                                 "%d, width2 = %d, height2 = %d",
                                 loadcg_source, __LINE__, n, d.width, d.height, e.width, e.height);
            return false;
        }
        graphics_header[n] = {d.width, d.height, at};
        at += static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 3;
    }
    return true;
}

// Builds everything for the row in the globals, so the resolution must be chosen before. Any
// failure returns with graphics_built still clear and partly filled buffers left in place; the
// next call frees them and starts over.
void initialise_cockpit_graphics()
{
    if (graphics_built)
        return;
    deinitialise_cockpit_graphics();
    // 1. The buffers.
    const size_t set_bytes = static_cast<size_t>(cockpit_graphics_mem_buffer_size);
    const size_t panorama_pixels = static_cast<size_t>(cockpit_bitmap_w) * static_cast<size_t>(cockpit_bitmap_h);
    graphics_bitmap = allocate_buffer(set_bytes);
    day_graphics_bitmap = allocate_buffer(set_bytes);
    night_graphics_bitmap = allocate_buffer(set_bytes);
    composite_cockpit = reinterpret_cast<uint16_t*>(allocate_buffer(panorama_pixels * 2));
    day_cockpit = allocate_buffer(static_cast<size_t>(cockpit_bitmap_size));
    night_cockpit = allocate_buffer(static_cast<size_t>(cockpit_bitmap_size));
    if (!graphics_bitmap || !day_graphics_bitmap || !night_graphics_bitmap || !composite_cockpit || !day_cockpit ||
        !night_cockpit)
        return;
    // Both sets begin empty, with write at the start of their buffers.
    day_set = {day_graphics_header, day_graphics_bitmap, day_graphics_bitmap};
    night_set = {night_graphics_header, night_graphics_bitmap, night_graphics_bitmap};
    // 2. The panoramas.
    LoadCockpits();
    // LoadCockpits reports only through this flag. The bezel pieces are cut from the panoramas, so
    // there is no point in going on without them.
    if (!cockpits_loaded)
        return;
    // 3-5. The image lists and dials, day then night.
    if (!load_image_list("cockpit\\dbmaps.txt", day_set) || !load_dials(day_set, day_dial_files) ||
        !load_image_list("cockpit\\nbmaps.txt", night_set) || !load_dials(night_set, night_dial_files))
        return;
    // 6. The bezel pieces.
    if (!capture_bezels())
        return;
    // 7. The blended set's table.
    if (!build_graphics_header())
        return;
    // 8. The blended set starts as the night pictures.
    MakeConvTable(0.0f);
    // Needs the table made just above: at level 0 every entry equals its night value, so the
    // blended set becomes the night pictures, apart from the day pixels of 0, 0, 255 that are
    // kept.
    CreateLightsComposite();
    // 9. The geometry.
    generate_switch_and_light_positions();
    // Set last, after the switch sizes have been read from the day headers, so that it vouches for
    // every step above.
    graphics_built = 1;
}

// ---- Blending ----------------------------------------------------------------------------------

uint8_t coltable[256 * 256];
// The day share in percent, stored as it was passed in; the limit to 0-100 is applied where it is
// used.
float cperc;
int32_t green_level_bias;

// The state of the one panorama blend in progress. The pointers move forward with each pixel and
// are not reset between rows, so only one blend can run at a time.
static const uint8_t* source1;
static const uint8_t* source2;
static uint16_t* dest;
static int32_t width, height, y;
// Starts as complete, so stepping or finishing before any SetupComposite does nothing.
static int32_t done = 1;

// Levels outside 0-100 (or not a number) would give bytes outside 0-255: they are held to it.
static float held_level(float level)
{
    // Written as a negated test so that a NaN, for which every comparison is false, also ends up
    // as 0.
    if (!(level >= 0.0f))
        return 0.0f;
    return level > 100.0f ? 100.0f : level;
}

void MakeConvTable(float level)
{
    level = held_level(level);
    const float p = level > 0.0f ? static_cast<float>(level * 0.01) : level;
    const float q = static_cast<float>(1.0 - p);
    for (int32_t d = 0; d < 256; d++)
        for (int32_t n = 0; n < 256; n++) {
            const int32_t v = static_cast<int32_t>(d * static_cast<double>(p) + n * static_cast<double>(q));
            coltable[d * 256 + n] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
}

// Rebuilds the table from the stored level, so cperc must be set first. This also changes what the
// next CreateLightsComposite gives, as it uses the same table.
void StartComposite() { MakeConvTable(cperc); }

// Prepares a blend without doing any of it; NextCompositeScan or FinishComposite does the work.
// The pictures are not copied, so the sources and the destination must stay allocated until
// CompositeDone returns 1. The sources need w * h pixels of 3 bytes, and the destination as many
// 16-bit ones.
void SetupComposite(uint8_t* day, uint8_t* night, uint16_t* destination, float level, int32_t w, int32_t h)
{
    source1 = day;
    source2 = night;
    dest = destination;
    width = w;
    height = h;
    cperc = level;
    y = 0;
    // Nothing to blend without pictures: the blend is complete at once.
    done = day && night && destination && w > 0 && h > 0 ? 0 : 1;
    // Half of the night share in whole numbers: level 100 gives 0, level 25 gives 75 / 2 = 37 and
    // level 0 gives 50.
    green_level_bias = static_cast<int32_t>(100.0 - held_level(level)) / 2;
    StartComposite();
}

// Blends one row and returns, so a caller can spread a panorama over several frames. Each channel
// has its own lookup, and the mixed colour is then packed into a 16-bit pixel. Calls after the
// last row do nothing.
void NextCompositeScan()
{
    if (done)
        return;
    for (int32_t x = 0; x < width; x++) {
        const int32_t r = coltable[source1[0] * 256 + source2[0]];
        const int32_t g = coltable[source1[1] * 256 + source2[1]];
        const int32_t b = coltable[source1[2] * 256 + source2[2]];
        *dest++ = GetRGBColour(r, g, b);
        source1 += 3;
        source2 += 3;
    }
    // The row count alone ends the blend; the pointers have then passed exactly width * height
    // pixels.
    if (++y >= height)
        done = 1;
}

// Completes whatever rows are left in this one call. It ends even when no blend was set up,
// because done is then already 1.
void FinishComposite()
{
    while (!done)
        NextCompositeScan();
}

int32_t CompositeDone() { return done; }

// Blends the whole image buffer at the level now in coltable, so the table has to be made for the
// wanted level first. It writes in place, which keeps the pointers in graphics_header valid.
void CreateLightsComposite()
{
    if (!graphics_bitmap || !day_graphics_bitmap || !night_graphics_bitmap)
        return;
    // The loop takes whole pixels only: at 1.25 the buffer's 1,048,546 bytes make 349,515 pixels,
    // and the one byte left over is not touched.
    const size_t pixels = static_cast<size_t>(cockpit_graphics_mem_buffer_size) / 3;
    const uint8_t* d = day_graphics_bitmap;
    const uint8_t* n = night_graphics_bitmap;
    uint8_t* out = graphics_bitmap;
    for (size_t i = 0; i < pixels; i++, d += 3, n += 3, out += 3) {
        // A day pixel of exactly 0, 0, 255 passes through unchanged whatever the night pixel is.
        // Mixed at level 50 with a black night pixel, it would become 0, 0, 127 and no longer be
        // that exact colour. The test looks only at the day picture.
        if (d[0] == 0 && d[1] == 0 && d[2] == 255) {
            out[0] = 0;
            out[1] = 0;
            out[2] = 255;
            continue;
        }
        out[0] = coltable[d[0] * 256 + n[0]];
        out[1] = coltable[d[1] * 256 + n[1]];
        out[2] = coltable[d[2] * 256 + n[2]];
    }
}

// ---- Geometry ----------------------------------------------------------------------------------

int32_t COCKPIT_MFDleft_X, COCKPIT_MFDleft_Y, COCKPIT_MFDleft_H, COCKPIT_MFDleft_V, COCKPIT_MFDright_X,
    COCKPIT_MFDright_Y, COCKPIT_MFDright_H, COCKPIT_MFDright_V, COCKPIT_UFCD_Vol1_X, COCKPIT_UFCD_Vol1_Y,
    COCKPIT_UFCD_Vol1_H, COCKPIT_UFCD_Vol1_V, COCKPIT_UFCD_Vol2_X, COCKPIT_UFCD_Vol2_Y, COCKPIT_UFCD_Vol2_H,
    COCKPIT_UFCD_Vol2_V, COCKPIT_UFCD_Ch1_X, COCKPIT_UFCD_Ch1_Y, COCKPIT_UFCD_Ch1_H, COCKPIT_UFCD_Ch1_V,
    COCKPIT_UFCD_Ch2_X, COCKPIT_UFCD_Ch2_Y, COCKPIT_UFCD_Ch2_H, COCKPIT_UFCD_Ch2_V, COCKPIT_UFCD_Sm1BRT_X,
    COCKPIT_UFCD_Sm1BRT_Y, COCKPIT_UFCD_Sm1BRT_H, COCKPIT_UFCD_Sm1BRT_V, COCKPIT_UFCD_Sm1CONT_X,
    COCKPIT_UFCD_Sm1CONT_Y, COCKPIT_UFCD_Sm1CONT_H, COCKPIT_UFCD_Sm1CONT_V, COCKPIT_UFCD_Sm1SYM_X,
    COCKPIT_UFCD_Sm1SYM_Y, COCKPIT_UFCD_Sm1SYM_H, COCKPIT_UFCD_Sm1SYM_V, COCKPIT_UFCD_Bright_X,
    COCKPIT_UFCD_Bright_Y, COCKPIT_UFCD_Bright_H, COCKPIT_UFCD_Bright_V, COCKPIT_UFCD_Hue_X, COCKPIT_UFCD_Hue_Y,
    COCKPIT_UFCD_Hue_H, COCKPIT_UFCD_Hue_V, COCKPIT_UFCD_AoA_X, COCKPIT_UFCD_AoA_Y, COCKPIT_UFCD_AoA_H,
    COCKPIT_UFCD_AoA_V, COCKPIT_UFCD_REJ_X, COCKPIT_UFCD_REJ_Y, COCKPIT_UFCD_REJ_H, COCKPIT_UFCD_REJ_V,
    COCKPIT_UFCD_DayNight_X, COCKPIT_UFCD_DayNight_Y, COCKPIT_UFCD_DayNight_H, COCKPIT_UFCD_DayNight_V,
    COCKPIT_UFCD_ALT_X, COCKPIT_UFCD_ALT_Y, COCKPIT_UFCD_ALT_H, COCKPIT_UFCD_ALT_V, COCKPIT_FireExtng_X,
    COCKPIT_FireExtng_Y, COCKPIT_FireExtng_H, COCKPIT_FireExtng_V, COCKPIT_MastArm_X, COCKPIT_MastArm_Y,
    COCKPIT_MastArm_H, COCKPIT_MastArm_V, COCKPIT_EmrgJett_X, COCKPIT_EmrgJett_Y, COCKPIT_EmrgJett_H,
    COCKPIT_EmrgJett_V, COCKPIT_EmCon_X, COCKPIT_EmCon_Y, COCKPIT_EmCon_H, COCKPIT_EmCon_V, COCKPIT_IFEI_Bingo_X,
    COCKPIT_IFEI_Bingo_Y, COCKPIT_IFEI_Bingo_H, COCKPIT_IFEI_Bingo_V, COCKPIT_IFEI_Reset_X, COCKPIT_IFEI_Reset_Y,
    COCKPIT_IFEI_Reset_H, COCKPIT_IFEI_Reset_V, COCKPIT_IFEI_BRT_X, COCKPIT_IFEI_BRT_Y, COCKPIT_IFEI_BRT_H,
    COCKPIT_IFEI_BRT_V, COCKPIT_IFEI_APU_X, COCKPIT_IFEI_APU_Y, COCKPIT_IFEI_APU_H, COCKPIT_IFEI_APU_V,
    COCKPIT_IFEI_EngL_X, COCKPIT_IFEI_EngL_Y, COCKPIT_IFEI_EngL_H, COCKPIT_IFEI_EngL_V, COCKPIT_IFEI_EngR_X,
    COCKPIT_IFEI_EngR_Y, COCKPIT_IFEI_EngR_H, COCKPIT_IFEI_EngR_V, COCKPIT_IFEI_HDG_X, COCKPIT_IFEI_HDG_Y,
    COCKPIT_IFEI_HDG_H, COCKPIT_IFEI_HDG_V, COCKPIT_IFEI_CRS_X, COCKPIT_IFEI_CRS_Y, COCKPIT_IFEI_CRS_H,
    COCKPIT_IFEI_CRS_V, COCKPIT_MPCD_DNO_X, COCKPIT_MPCD_DNO_Y, COCKPIT_MPCD_DNO_H, COCKPIT_MPCD_DNO_V,
    COCKPIT_MPCD_SYM_X, COCKPIT_MPCD_SYM_Y, COCKPIT_MPCD_SYM_H, COCKPIT_MPCD_SYM_V, COCKPIT_MPCD_BRT_X,
    COCKPIT_MPCD_BRT_Y, COCKPIT_MPCD_BRT_H, COCKPIT_MPCD_BRT_V, COCKPIT_MPCD_CONT_X, COCKPIT_MPCD_CONT_Y,
    COCKPIT_MPCD_CONT_H, COCKPIT_MPCD_CONT_V, COCKPIT_LDG_GEAR_X, COCKPIT_LDG_GEAR_Y, COCKPIT_LDG_GEAR_H,
    COCKPIT_LDG_GEAR_V, COCKPIT_LAUNCH_BAR_X, COCKPIT_LAUNCH_BAR_Y, COCKPIT_LAUNCH_BAR_H, COCKPIT_LAUNCH_BAR_V,
    COCKPIT_FLAP_X, COCKPIT_FLAP_Y, COCKPIT_FLAP_H, COCKPIT_FLAP_V, COCKPIT_JETT_X, COCKPIT_JETT_Y,
    COCKPIT_JETT_H, COCKPIT_JETT_V, COCKPIT_HOOK_BAR_X, COCKPIT_HOOK_BAR_Y, COCKPIT_HOOK_BAR_H,
    COCKPIT_HOOK_BAR_V, COCKPIT_RADAR_X, COCKPIT_RADAR_Y, COCKPIT_RADAR_H, COCKPIT_RADAR_V, COCKPIT_FLIR_X,
    COCKPIT_FLIR_Y, COCKPIT_FLIR_H, COCKPIT_FLIR_V, COCKPIT_LDT_X, COCKPIT_LDT_Y, COCKPIT_LDT_H, COCKPIT_LDT_V,
    COCKPIT_A_A_X, COCKPIT_A_A_Y, COCKPIT_A_A_H, COCKPIT_A_A_V, COCKPIT_A_G_X, COCKPIT_A_G_Y, COCKPIT_A_G_H,
    COCKPIT_A_G_V, COCKPIT_CTR_X, COCKPIT_CTR_Y, COCKPIT_CTR_H, COCKPIT_CTR_V, COCKPIT_LI_X, COCKPIT_LI_Y,
    COCKPIT_LI_H, COCKPIT_LI_V, COCKPIT_LW_X, COCKPIT_LW_Y, COCKPIT_LW_H, COCKPIT_LW_V, COCKPIT_LO_X,
    COCKPIT_LO_Y, COCKPIT_LO_H, COCKPIT_LO_V, COCKPIT_RI_X, COCKPIT_RI_Y, COCKPIT_RI_H, COCKPIT_RI_V,
    COCKPIT_RW_X, COCKPIT_RW_Y, COCKPIT_RW_H, COCKPIT_RW_V, COCKPIT_RO_X, COCKPIT_RO_Y, COCKPIT_RO_H,
    COCKPIT_RO_V;
// The lights have positions only; the geometry table gives them null size pointers.
int32_t COCKPIT_LOCK_X, COCKPIT_LOCK_Y, COCKPIT_SHOOT_X, COCKPIT_SHOOT_Y, COCKPIT_AOA_Grn_X,
    COCKPIT_AOA_Grn_Y, COCKPIT_AOA_Org_X, COCKPIT_AOA_Org_Y, COCKPIT_AOA_Red_X, COCKPIT_AOA_Red_Y,
    COCKPIT_FIRE_L_X, COCKPIT_FIRE_L_Y, COCKPIT_MAST_CAUT_X, COCKPIT_MAST_CAUT_Y, COCKPIT_HOOK1_X,
    COCKPIT_HOOK1_Y, COCKPIT_L_BLEED_X, COCKPIT_L_BLEED_Y, COCKPIT_SPD_BRK_X, COCKPIT_SPD_BRK_Y, COCKPIT_L_BAR1_X,
    COCKPIT_L_BAR1_Y, COCKPIT_L_BAR2_X, COCKPIT_L_BAR2_Y, COCKPIT_GEAR_X, COCKPIT_GEAR_Y, COCKPIT_R_BLEED_X,
    COCKPIT_R_BLEED_Y, COCKPIT_WL_BRK_X, COCKPIT_WL_BRK_Y, COCKPIT_REC_X, COCKPIT_REC_Y, COCKPIT_XMIT_X,
    COCKPIT_XMIT_Y, COCKPIT_ASPJ_ON_X, COCKPIT_ASPJ_ON_Y, COCKPIT_GO_X, COCKPIT_GO_Y, COCKPIT_DECOY_X,
    COCKPIT_DECOY_Y, COCKPIT_DPLY_X, COCKPIT_DPLY_Y, COCKPIT_CHAFF_X, COCKPIT_CHAFF_Y, COCKPIT_IR_X, COCKPIT_IR_Y,
    COCKPIT_AI_X, COCKPIT_AI_Y, COCKPIT_CW_X, COCKPIT_CW_Y, COCKPIT_DISP_X, COCKPIT_DISP_Y, COCKPIT_DCOY_ON_X,
    COCKPIT_DCOY_ON_Y, COCKPIT_FLARE_X, COCKPIT_FLARE_Y, COCKPIT_SAM_X, COCKPIT_SAM_Y, COCKPIT_AAA_X,
    COCKPIT_AAA_Y, COCKPIT_APU_FIRE_X, COCKPIT_APU_FIRE_Y, COCKPIT_FIRE_R_X, COCKPIT_FIRE_R_Y, COCKPIT_NOSE_X,
    COCKPIT_NOSE_Y, COCKPIT_LEFT_X, COCKPIT_LEFT_Y, COCKPIT_RIGHT_X, COCKPIT_RIGHT_Y, COCKPIT_FLAPS_X,
    COCKPIT_FLAPS_Y, COCKPIT_HALF_X, COCKPIT_HALF_Y, COCKPIT_FULL_X, COCKPIT_FULL_Y, COCKPIT_HOOK2_X,
    COCKPIT_HOOK2_Y;
int32_t COCKPIT_ALTIMETER_DIAL_X, COCKPIT_ALTIMETER_DIAL_Y, COCKPIT_ALTIMETER_DIAL_WIDTH, COCKPIT_ALTIMETER_DIAL_HEIGHT,
    COCKPIT_AIRSPEED_DIAL_X, COCKPIT_AIRSPEED_DIAL_Y, COCKPIT_AIRSPEED_DIAL_WIDTH, COCKPIT_AIRSPEED_DIAL_HEIGHT,
    COCKPIT_CLIMBER_DIAL_X, COCKPIT_CLIMBER_DIAL_Y, COCKPIT_CLIMBER_DIAL_WIDTH, COCKPIT_CLIMBER_DIAL_HEIGHT,
    COCKPIT_ALTIMETER_DIGITS_X, COCKPIT_ALTIMETER_DIGITS_Y;

// Ties a name and its 640 x 480, 800 x 600 and 1024 x 768 positions to the globals that receive
// them. Width and height must be both set or both null, since only width is tested.
struct geometry_item {
    const char* name;
    int32_t* x;
    int32_t* y;
    int32_t* width;     // switches: _H from the first image; dials: _WIDTH
    int32_t* height;    // switches: _V; dials: _HEIGHT
    int32_t first_image;    // -1: a dial or the digit window
    int32_t at[6];      // x, y at 640 x 480, at 800 x 600 and at 1024 x 768
};

// Each first_image must be the picture number of that control in the image lists, because the
// control's size is read from that header. The order of the rows does not matter, as every row is
// handled on its own.
static const geometry_item geometry[] = {
    {"MFDleft", &COCKPIT_MFDleft_X, &COCKPIT_MFDleft_Y, &COCKPIT_MFDleft_H, &COCKPIT_MFDleft_V, 0, {427, 356, 535, 447, 685, 573}},
    {"MFDright", &COCKPIT_MFDright_X, &COCKPIT_MFDright_Y, &COCKPIT_MFDright_H, &COCKPIT_MFDright_V, 3, {831, 356, 1041, 447, 1331, 573}},
    {"UFCD_Vol1", &COCKPIT_UFCD_Vol1_X, &COCKPIT_UFCD_Vol1_Y, &COCKPIT_UFCD_Vol1_H, &COCKPIT_UFCD_Vol1_V, 6, {531, 365, 662, 456, 850, 585}},
    {"UFCD_Vol2", &COCKPIT_UFCD_Vol2_X, &COCKPIT_UFCD_Vol2_Y, &COCKPIT_UFCD_Vol2_H, &COCKPIT_UFCD_Vol2_V, 19, {531, 464, 662, 579, 850, 743}},
    {"UFCD_Ch1", &COCKPIT_UFCD_Ch1_X, &COCKPIT_UFCD_Ch1_Y, &COCKPIT_UFCD_Ch1_H, &COCKPIT_UFCD_Ch1_V, 32, {531, 397, 663, 496, 849, 635}},
    {"UFCD_Ch2", &COCKPIT_UFCD_Ch2_X, &COCKPIT_UFCD_Ch2_Y, &COCKPIT_UFCD_Ch2_H, &COCKPIT_UFCD_Ch2_V, 34, {531, 433, 663, 541, 849, 692}},
    {"UFCD_Sm1BRT", &COCKPIT_UFCD_Sm1BRT_X, &COCKPIT_UFCD_Sm1BRT_Y, &COCKPIT_UFCD_Sm1BRT_H, &COCKPIT_UFCD_Sm1BRT_V, 36, {582, 493, 726, 617, 932, 790}},
    {"UFCD_Sm1CONT", &COCKPIT_UFCD_Sm1CONT_X, &COCKPIT_UFCD_Sm1CONT_Y, &COCKPIT_UFCD_Sm1CONT_H, &COCKPIT_UFCD_Sm1CONT_V, 49, {633, 493, 790, 617, 1013, 790}},
    {"UFCD_Sm1SYM", &COCKPIT_UFCD_Sm1SYM_X, &COCKPIT_UFCD_Sm1SYM_Y, &COCKPIT_UFCD_Sm1SYM_H, &COCKPIT_UFCD_Sm1SYM_V, 62, {686, 493, 856, 617, 1098, 790}},
    {"UFCD_Bright", &COCKPIT_UFCD_Bright_X, &COCKPIT_UFCD_Bright_Y, &COCKPIT_UFCD_Bright_H, &COCKPIT_UFCD_Bright_V, 75, {602, 510, 751, 636, 963, 816}},
    {"UFCD_Hue", &COCKPIT_UFCD_Hue_X, &COCKPIT_UFCD_Hue_Y, &COCKPIT_UFCD_Hue_H, &COCKPIT_UFCD_Hue_V, 88, {657, 510, 820, 636, 1051, 816}},
    {"UFCD_AoA", &COCKPIT_UFCD_AoA_X, &COCKPIT_UFCD_AoA_Y, &COCKPIT_UFCD_AoA_H, &COCKPIT_UFCD_AoA_V, 101, {586, 541, 731, 675, 936, 864}},
    {"UFCD_REJ", &COCKPIT_UFCD_REJ_X, &COCKPIT_UFCD_REJ_Y, &COCKPIT_UFCD_REJ_H, &COCKPIT_UFCD_REJ_V, 105, {543, 507, 678, 633, 876, 811}},
    {"UFCD_DayNight", &COCKPIT_UFCD_DayNight_X, &COCKPIT_UFCD_DayNight_Y, &COCKPIT_UFCD_DayNight_H, &COCKPIT_UFCD_DayNight_V, 108, {717, 507, 896, 633, 1156, 811}},
    {"UFCD_ALT", &COCKPIT_UFCD_ALT_X, &COCKPIT_UFCD_ALT_Y, &COCKPIT_UFCD_ALT_H, &COCKPIT_UFCD_ALT_V, 110, {626, 541, 782, 676, 1011, 865}},
    {"FireExtng", &COCKPIT_FireExtng_X, &COCKPIT_FireExtng_Y, &COCKPIT_FireExtng_H, &COCKPIT_FireExtng_V, 112, {326, 421, 408, 527, 522, 674}},
    {"MastArm", &COCKPIT_MastArm_X, &COCKPIT_MastArm_Y, &COCKPIT_MastArm_H, &COCKPIT_MastArm_V, 116, {316, 482, 396, 608, 507, 778}},
    {"EmrgJett", &COCKPIT_EmrgJett_X, &COCKPIT_EmrgJett_Y, &COCKPIT_EmrgJett_H, &COCKPIT_EmrgJett_V, 118, {309, 529, 388, 662, 498, 848}},
    {"EmCon", &COCKPIT_EmCon_X, &COCKPIT_EmCon_Y, &COCKPIT_EmCon_H, &COCKPIT_EmCon_V, 120, {943, 495, 1179, 619, 1509, 792}},
    {"IFEI_Bingo", &COCKPIT_IFEI_Bingo_X, &COCKPIT_IFEI_Bingo_Y, &COCKPIT_IFEI_Bingo_H, &COCKPIT_IFEI_Bingo_V, 123, {381, 576, 475, 720, 608, 921}},
    {"IFEI_Reset", &COCKPIT_IFEI_Reset_X, &COCKPIT_IFEI_Reset_Y, &COCKPIT_IFEI_Reset_H, &COCKPIT_IFEI_Reset_V, 126, {386, 609, 481, 760, 617, 974}},
    {"IFEI_BRT", &COCKPIT_IFEI_BRT_X, &COCKPIT_IFEI_BRT_Y, &COCKPIT_IFEI_BRT_H, &COCKPIT_IFEI_BRT_V, 128, {384, 630, 481, 788, 615, 1009}},
    {"IFEI_APU", &COCKPIT_IFEI_APU_X, &COCKPIT_IFEI_APU_Y, &COCKPIT_IFEI_APU_H, &COCKPIT_IFEI_APU_V, 141, {384, 665, 480, 831, 621, 1064}},
    {"IFEI_EngL", &COCKPIT_IFEI_EngL_X, &COCKPIT_IFEI_EngL_Y, &COCKPIT_IFEI_EngL_H, &COCKPIT_IFEI_EngL_V, 143, {407, 665, 509, 831, 658, 1064}},
    {"IFEI_EngR", &COCKPIT_IFEI_EngR_X, &COCKPIT_IFEI_EngR_Y, &COCKPIT_IFEI_EngR_H, &COCKPIT_IFEI_EngR_V, 145, {447, 665, 559, 831, 722, 1064}},
    {"IFEI_HDG", &COCKPIT_IFEI_HDG_X, &COCKPIT_IFEI_HDG_Y, &COCKPIT_IFEI_HDG_H, &COCKPIT_IFEI_HDG_V, 147, {480, 665, 599, 831, 767, 1069}},
    {"IFEI_CRS", &COCKPIT_IFEI_CRS_X, &COCKPIT_IFEI_CRS_Y, &COCKPIT_IFEI_CRS_H, &COCKPIT_IFEI_CRS_V, 150, {506, 665, 631, 831, 809, 1069}},
    {"MPCD_DNO", &COCKPIT_MPCD_DNO_X, &COCKPIT_MPCD_DNO_Y, &COCKPIT_MPCD_DNO_H, &COCKPIT_MPCD_DNO_V, 153, {531, 567, 666, 709, 851, 906}},
    {"MPCD_SYM", &COCKPIT_MPCD_SYM_X, &COCKPIT_MPCD_SYM_Y, &COCKPIT_MPCD_SYM_H, &COCKPIT_MPCD_SYM_V, 156, {731, 567, 914, 709, 1170, 908}},
    {"MPCD_BRT", &COCKPIT_MPCD_BRT_X, &COCKPIT_MPCD_BRT_Y, &COCKPIT_MPCD_BRT_H, &COCKPIT_MPCD_BRT_V, 169, {534, 754, 667, 941, 853, 1205}},
    {"MPCD_CONT", &COCKPIT_MPCD_CONT_X, &COCKPIT_MPCD_CONT_Y, &COCKPIT_MPCD_CONT_H, &COCKPIT_MPCD_CONT_V, 172, {733, 754, 915, 941, 1171, 1205}},
    {"LDG_GEAR", &COCKPIT_LDG_GEAR_X, &COCKPIT_LDG_GEAR_Y, &COCKPIT_LDG_GEAR_H, &COCKPIT_LDG_GEAR_V, 175, {252, 679, 318, 852, 404, 1087}},
    {"LAUNCH_BAR", &COCKPIT_LAUNCH_BAR_X, &COCKPIT_LAUNCH_BAR_Y, &COCKPIT_LAUNCH_BAR_H, &COCKPIT_LAUNCH_BAR_V, 179, {205, 747, 256, 933, 328, 1195}},
    {"FLAP", &COCKPIT_FLAP_X, &COCKPIT_FLAP_Y, &COCKPIT_FLAP_H, &COCKPIT_FLAP_V, 181, {252, 747, 315, 933, 403, 1194}},
    {"JETT", &COCKPIT_JETT_X, &COCKPIT_JETT_Y, &COCKPIT_JETT_H, &COCKPIT_JETT_V, 184, {295, 746, 368, 932, 473, 1194}},
    {"HOOK_BAR", &COCKPIT_HOOK_BAR_X, &COCKPIT_HOOK_BAR_Y, &COCKPIT_HOOK_BAR_H, &COCKPIT_HOOK_BAR_V, 194, {984, 660, 1231, 826, 1575, 1057}},
    {"RADAR", &COCKPIT_RADAR_X, &COCKPIT_RADAR_Y, &COCKPIT_RADAR_H, &COCKPIT_RADAR_V, 210, {935, 751, 1167, 938, 1496, 1202}},
    {"FLIR", &COCKPIT_FLIR_X, &COCKPIT_FLIR_Y, &COCKPIT_FLIR_H, &COCKPIT_FLIR_V, 213, {974, 749, 1218, 936, 1569, 1197}},
    {"LDT", &COCKPIT_LDT_X, &COCKPIT_LDT_Y, &COCKPIT_LDT_H, &COCKPIT_LDT_V, 216, {1003, 749, 1253, 935, 1616, 1198}},
    {"A_A", &COCKPIT_A_A_X, &COCKPIT_A_A_Y, &COCKPIT_A_A_H, &COCKPIT_A_A_V, 288, {319, 461, 399, 577, 511, 738}},
    {"A_G", &COCKPIT_A_G_X, &COCKPIT_A_G_Y, &COCKPIT_A_G_H, &COCKPIT_A_G_V, 290, {319, 471, 399, 589, 511, 754}},
    {"CTR", &COCKPIT_CTR_X, &COCKPIT_CTR_Y, &COCKPIT_CTR_H, &COCKPIT_CTR_V, 292, {351, 593, 439, 741, 562, 949}},
    {"LI", &COCKPIT_LI_X, &COCKPIT_LI_Y, &COCKPIT_LI_H, &COCKPIT_LI_V, 294, {343, 607, 429, 759, 550, 972}},
    {"LW", &COCKPIT_LW_X, &COCKPIT_LW_Y, &COCKPIT_LW_H, &COCKPIT_LW_V, 296, {343, 622, 429, 778, 550, 996}},
    {"LO", &COCKPIT_LO_X, &COCKPIT_LO_Y, &COCKPIT_LO_H, &COCKPIT_LO_V, 298, {343, 637, 429, 796, 550, 1020}},
    {"RI", &COCKPIT_RI_X, &COCKPIT_RI_Y, &COCKPIT_RI_H, &COCKPIT_RI_V, 300, {359, 607, 449, 759, 576, 972}},
    {"RW", &COCKPIT_RW_X, &COCKPIT_RW_Y, &COCKPIT_RW_H, &COCKPIT_RW_V, 302, {359, 622, 446, 778, 576, 996}},
    {"RO", &COCKPIT_RO_X, &COCKPIT_RO_Y, &COCKPIT_RO_H, &COCKPIT_RO_V, 304, {359, 637, 449, 796, 576, 1020}},
    {"LOCK", &COCKPIT_LOCK_X, &COCKPIT_LOCK_Y, nullptr, nullptr, 218, {890, 105, 1117, 131, 1430, 168}},
    {"SHOOT", &COCKPIT_SHOOT_X, &COCKPIT_SHOOT_Y, nullptr, nullptr, 220, {890, 119, 1112, 148, 1427, 190}},
    {"AOA_Grn", &COCKPIT_AOA_Grn_X, &COCKPIT_AOA_Grn_Y, nullptr, nullptr, 222, {496, 238, 620, 297, 793, 381}},
    {"AOA_Org", &COCKPIT_AOA_Org_X, &COCKPIT_AOA_Org_Y, nullptr, nullptr, 226, {496, 250, 620, 312, 793, 400}},
    {"AOA_Red", &COCKPIT_AOA_Red_X, &COCKPIT_AOA_Red_Y, nullptr, nullptr, 230, {496, 262, 620, 327, 793, 419}},
    {"FIRE_L", &COCKPIT_FIRE_L_X, &COCKPIT_FIRE_L_Y, nullptr, nullptr, 234, {427, 333, 534, 416, 684, 533}},
    {"MAST_CAUT", &COCKPIT_MAST_CAUT_X, &COCKPIT_MAST_CAUT_Y, nullptr, nullptr, 236, {454, 333, 567, 416, 726, 533}},
    {"HOOK1", &COCKPIT_HOOK1_X, &COCKPIT_HOOK1_Y, nullptr, nullptr, 238, {480, 322, 600, 402, 770, 514}},
    {"L_BLEED", &COCKPIT_L_BLEED_X, &COCKPIT_L_BLEED_Y, nullptr, nullptr, 240, {480, 330, 600, 412, 766, 527}},
    {"SPD_BRK", &COCKPIT_SPD_BRK_X, &COCKPIT_SPD_BRK_Y, nullptr, nullptr, 242, {480, 338, 600, 422, 767, 540}},
    {"L_BAR1", &COCKPIT_L_BAR1_X, &COCKPIT_L_BAR1_Y, nullptr, nullptr, 244, {480, 346, 600, 432, 770, 553}},
    {"L_BAR2", &COCKPIT_L_BAR2_X, &COCKPIT_L_BAR2_Y, nullptr, nullptr, 246, {480, 354, 600, 442, 770, 566}},
    {"GEAR", &COCKPIT_GEAR_X, &COCKPIT_GEAR_Y, nullptr, nullptr, 248, {503, 322, 628, 402, 807, 514}},
    {"R_BLEED", &COCKPIT_R_BLEED_X, &COCKPIT_R_BLEED_Y, nullptr, nullptr, 250, {503, 330, 628, 412, 804, 527}},
    {"WL_BRK", &COCKPIT_WL_BRK_X, &COCKPIT_WL_BRK_Y, nullptr, nullptr, 252, {503, 338, 628, 422, 804, 540}},
    {"REC", &COCKPIT_REC_X, &COCKPIT_REC_Y, nullptr, nullptr, 254, {503, 346, 628, 432, 811, 553}},
    {"XMIT", &COCKPIT_XMIT_X, &COCKPIT_XMIT_Y, nullptr, nullptr, 256, {503, 354, 628, 442, 806, 566}},
    {"ASPJ_ON", &COCKPIT_ASPJ_ON_X, &COCKPIT_ASPJ_ON_Y, nullptr, nullptr, 258, {503, 362, 628, 452, 803, 578}},
    {"GO", &COCKPIT_GO_X, &COCKPIT_GO_Y, nullptr, nullptr, 260, {704, 309, 882, 388, 1130, 498}},
    {"DECOY", &COCKPIT_DECOY_X, &COCKPIT_DECOY_Y, nullptr, nullptr, 262, {757, 322, 946, 402, 1213, 514}},
    {"DPLY", &COCKPIT_DPLY_X, &COCKPIT_DPLY_Y, nullptr, nullptr, 264, {757, 330, 946, 412, 1214, 527}},
    {"CHAFF", &COCKPIT_CHAFF_X, &COCKPIT_CHAFF_Y, nullptr, nullptr, 266, {757, 338, 946, 422, 1211, 540}},
    {"IR", &COCKPIT_IR_X, &COCKPIT_IR_Y, nullptr, nullptr, 268, {757, 346, 946, 432, 1221, 553}},
    {"AI", &COCKPIT_AI_X, &COCKPIT_AI_Y, nullptr, nullptr, 270, {757, 354, 946, 442, 1210, 566}},
    {"CW", &COCKPIT_CW_X, &COCKPIT_CW_Y, nullptr, nullptr, 272, {757, 362, 946, 452, 1216, 579}},
    {"DISP", &COCKPIT_DISP_X, &COCKPIT_DISP_Y, nullptr, nullptr, 274, {780, 322, 975, 402, 1253, 514}},
    {"DCOY_ON", &COCKPIT_DCOY_ON_X, &COCKPIT_DCOY_ON_Y, nullptr, nullptr, 276, {780, 330, 975, 412, 1249, 527}},
    {"FLARE", &COCKPIT_FLARE_X, &COCKPIT_FLARE_Y, nullptr, nullptr, 278, {780, 338, 975, 422, 1250, 540}},
    {"SAM", &COCKPIT_SAM_X, &COCKPIT_SAM_Y, nullptr, nullptr, 280, {780, 346, 975, 432, 1253, 553}},
    {"AAA", &COCKPIT_AAA_X, &COCKPIT_AAA_Y, nullptr, nullptr, 282, {780, 354, 975, 442, 1248, 566}},
    {"APU_FIRE", &COCKPIT_APU_FIRE_X, &COCKPIT_APU_FIRE_Y, nullptr, nullptr, 284, {806, 333, 1007, 416, 1290, 532}},
    {"FIRE_R", &COCKPIT_FIRE_R_X, &COCKPIT_FIRE_R_Y, nullptr, nullptr, 286, {832, 333, 1040, 416, 1332, 533}},
    {"NOSE", &COCKPIT_NOSE_X, &COCKPIT_NOSE_Y, nullptr, nullptr, 306, {351, 652, 438, 815, 561, 1043}},
    {"LEFT", &COCKPIT_LEFT_X, &COCKPIT_LEFT_Y, nullptr, nullptr, 308, {343, 661, 429, 826, 549, 1057}},
    {"RIGHT", &COCKPIT_RIGHT_X, &COCKPIT_RIGHT_Y, nullptr, nullptr, 310, {359, 661, 448, 826, 574, 1057}},
    {"FLAPS", &COCKPIT_FLAPS_X, &COCKPIT_FLAPS_Y, nullptr, nullptr, 312, {351, 670, 438, 837, 561, 1071}},
    {"HALF", &COCKPIT_HALF_X, &COCKPIT_HALF_Y, nullptr, nullptr, 314, {351, 679, 438, 848, 561, 1086}},
    {"FULL", &COCKPIT_FULL_X, &COCKPIT_FULL_Y, nullptr, nullptr, 316, {351, 688, 439, 860, 561, 1100}},
    {"HOOK2", &COCKPIT_HOOK2_X, &COCKPIT_HOOK2_Y, nullptr, nullptr, 318, {982, 643, 1233, 809, 1579, 1036}},
    {"ALTIMETER_DIAL", &COCKPIT_ALTIMETER_DIAL_X, &COCKPIT_ALTIMETER_DIAL_Y, &COCKPIT_ALTIMETER_DIAL_WIDTH, &COCKPIT_ALTIMETER_DIAL_HEIGHT, -1, {809, 635, 1011, 794, 1296, 1016}},
    {"ALTIMETER_DIGITS", &COCKPIT_ALTIMETER_DIGITS_X, &COCKPIT_ALTIMETER_DIGITS_Y, nullptr, nullptr, -1, {825, 654, 1031, 818, 1320, 1046}},
    {"AIRSPEED_DIAL", &COCKPIT_AIRSPEED_DIAL_X, &COCKPIT_AIRSPEED_DIAL_Y, &COCKPIT_AIRSPEED_DIAL_WIDTH, &COCKPIT_AIRSPEED_DIAL_HEIGHT, -1, {753, 635, 941, 794, 1206, 1016}},
    {"CLIMBER_DIAL", &COCKPIT_CLIMBER_DIAL_X, &COCKPIT_CLIMBER_DIAL_Y, &COCKPIT_CLIMBER_DIAL_WIDTH, &COCKPIT_CLIMBER_DIAL_HEIGHT, -1, {865, 635, 1081, 794, 1385, 1016}},
};

// Run after the images are loaded, since the switch sizes come from the day headers; before that
// they would all be 0.
void generate_switch_and_light_positions()
{
    for (const geometry_item& g : geometry) {
        // Rows 1 and 2 have their own measured columns, at[2], at[3] and at[4], at[5], which may
        // differ from plain scaling: MFDleft has x 535 at 800 x 600, where 427 * 1.25 would round
        // to 534. The other rows scale the first pair, so row 3 gives 427 * 1.8, rounded to 769.
        if (resolution_mode == 1 || resolution_mode == 2) {
            *g.x = g.at[resolution_mode * 2];
            *g.y = g.at[resolution_mode * 2 + 1];
        } else {
            *g.x = cockpit_scaled(g.at[0]);
            *g.y = cockpit_scaled(g.at[1]);
        }
        // Lights and the altimeter digits stop here with a position only, so the image number
        // given for a light is not used.
        if (!g.width)
            continue;
        // Dials have no image number here. They are square, with one side length for each
        // resolution row.
        if (g.first_image < 0) {
            *g.width = *g.height = cockpit_dial_sides[resolution_mode];
        } else {
            *g.width = day_graphics_header[g.first_image].width;
            *g.height = day_graphics_header[g.first_image].height;
        }
    }
}

// ---- Texts -------------------------------------------------------------------------------------

void do_info_text(const char* text, int32_t colour)
{
    // Centres the text across the screen and around a quarter of its height: a text 100 pixels
    // wide at 640 x 480 starts at x 320 - 50 = 270. The measures come from the current font, so
    // the font must be set before the call.
    int32_t x = cockpit_screen_w / 2 - get_text_string_width(text) / 2;
    // This y is local and hides the row counter of the panorama blend, which has the same name.
    int32_t y = cockpit_screen_h / 4 - get_text_character_height() / 2;
    qln_print_hud_text(text, x, y, colour);
}

// Returns 1 if the text was drawn and 0 if the screen could not be had. EndFakeOldScreen is called
// only after FakeOldScreen succeeded, so any return added between them must call it too.
int32_t draw_info_text_on_back_buffer(const char* text, int32_t colour)
{
    if (!FakeOldScreen())
        return 0;
    set_2d_viewport_and_window(0, 0, cockpit_screen_w, cockpit_screen_h, 0, 0, cockpit_screen_w, cockpit_screen_h);
    // Set before do_info_text, which measures the text with this font to centre it.
    set_text_font(&rgb_5x9);
    do_info_text(text, colour);
    EndFakeOldScreen();
    return 1;
}

void display_quit_yn_graphics()
{
    // The frame loop's tests read that the question was asked.
    note_call("display_quit_yn_graphics");
    // Remembered before the drawing, so the caller's active screen can be put back afterwards.
    // Nothing is restored when the text was not drawn or when no screen was active.
    screen_record* previous = active_screen;
    if (draw_info_text_on_back_buffer(get_locale_string(1), GetRGBColour(255, 255, 0)) && previous)
        set_active_screen(previous);
}

} // namespace skarn
