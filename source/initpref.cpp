// source/initpref.cpp
#include "source/initpref.h"

#include <iterator>

#include "library/animplay/animplay.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"
#include "library/graphics/ddraw.h"
#include "library/sound/dsound.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/mfd/displays.h"
#include "source/controls.h"
#include "source/menus/brief/brief.h"
#include "source/menus/gameflow.h"
#include "source/menus/prefscrn.h"
#include "source/radar/radar.h"
#include "source/sound/sound.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Turns stored preference values into the globals that graphics, sound, controls and cockpit code
// read. process_preferences sets a few defaults, then runs four readers in a fixed order and loads
// the volumes last. The order matters in the visual part: a detail preset fills the visual
// configuration and smoke settings first, and the single visual values read afterwards replace
// parts of it. A value missing from the preferences mostly leaves its global as it was, so what
// was set before the read acts as the default.
int32_t sound_speech_enabled;
int32_t sound_music_enabled = 1;
int32_t sound_effects_enabled = 1;
int32_t sound_effects_minimal = 2;
int32_t animations_enabled = 1;
int32_t default_visual_range = 6;
int32_t visual_slider_value;

// One row of the preset table. The rows are filled by position, so moving a field here means
// moving its column in every row. The ranges differ in unit: visual_range counts sectors,
// object_visual_range is a distance in world units that ends up in far_depth_limit.
struct detail_preset {
    int32_t visual_range;
    int32_t object_visual_range;
    int32_t terrain_detail;
    int32_t object_textures;
    int32_t smoke_density;
    int32_t smoke_lifetime;
    bool bit_1;
    bool shadows;
};

// World units: a sector number is coordinate >> 22, so one sector is 1 << 22 = 0x400000.
constexpr int32_t one_sector = 0x400000;
constexpr int32_t half_sector = 0x200000;

// Preset 2 turns object textures to 0, not to the 2 of its neighbours; the table keeps it.
static constexpr detail_preset detail_presets[10] = {
    {4, half_sector, 1, 2, 1, 400, false, false},
    {4, one_sector, 1, 2, 1, 400, true, false},
    {4, one_sector, 1, 0, 2, 400, true, false},
    {4, one_sector, 1, 2, 2, 400, true, false},
    {4, one_sector, 1, 2, 2, 400, true, true},
    {4, one_sector, 2, 2, 2, 600, true, true},
    {4, one_sector, 2, 3, 3, 600, true, true},
    {5, one_sector, 2, 3, 3, 600, true, true},
    {6, one_sector, 2, 3, 3, 600, true, true},
    {7, one_sector, 3, 3, 3, 600, true, true},
};

// The flag word at +52 spans both flag sets: bits 0-15 the first, 16-31 the second.
static uint32_t flag_word()
{
    // Both halves are widened to 32 bits before the shift, so the top bit of the second set
    // reaches bit 31 without signed overflow.
    return static_cast<uint32_t>(game_visual_config.flags) | static_cast<uint32_t>(game_visual_config.more_flags) << 16;
}

// Splits the word at bit 16, the exact reverse of flag_word, so reading, changing and storing it
// leaves the other bits intact.
static void set_flag_word(uint32_t word)
{
    game_visual_config.flags = static_cast<uint16_t>(word);
    game_visual_config.more_flags = static_cast<uint16_t>(word >> 16);
}

static void set_flag_bit(int32_t bit, bool on)
{
    // Bit numbers run across both sets: bit 18 gives mask 0x40000, which is stored as 0x4 in
    // more_flags.
    uint32_t mask = 1u << bit;
    set_flag_word(on ? flag_word() | mask : flag_word() & ~mask);
}

int32_t set_generic_game_detail(int32_t preset)
{
    // This check guards the table index. A refused preset returns 0, and so does preset 0 (0 x
    // 10), so the result alone can't tell a caller whether anything was applied.
    if (preset < 0 || preset > 9)
        return 0;
    const detail_preset& p = detail_presets[preset];
    game_visual_config.visual_range = p.visual_range;
    game_visual_config.far_depth_limit = p.object_visual_range;
    game_visual_config.terrain_detail = p.terrain_detail;
    game_visual_config.object_textures = p.object_textures;
    smoke_density = p.smoke_density;
    smoke_lifetime = p.smoke_lifetime;
    // Bit 1 has no preference of its own here, so the preset alone decides it. Bit 3 can still be
    // changed by "Shadows" later.
    set_flag_bit(1, p.bit_1);
    set_flag_bit(3, p.shadows);
    // Presets 0 to 9 become slider positions 0 to 90, so preset 7 gives 70.
    visual_slider_value = preset * 10;
    return visual_slider_value;
}

// A value that sets one bit of the flag word: bit 0 of the stored value counts.
struct flag_preference {
    const char* name;
    int32_t bit;
};
// A row whose preference is absent leaves its bit alone. The presets touch only bits 1 and 3, so
// such a bit keeps its value from before the run.
static constexpr flag_preference flag_preferences[] = {
    {"Specular", 4}, {"Smoke & Steam", 5}, {"Ship Wakes", 6}, {"Water Splash", 7}, {"Weather", 8},
    {"Lens Flare", 9}, {"Vapour Trails", 13}, {"Missile Trails", 12}, {"Afterburner", 14},
    {"Feature Poly Borders", 18}, {"Clouds", 15},
};

// A value read straight into its target; absent, the target keeps what it had.
struct plain_preference {
    const char* name;
    int32_t* target;
};

// Rows that later readers use as a table index are kept inside the table; the file keeps what
// the player wrote.
static int32_t clamped(const char* name, int32_t value, int32_t last)
{
    // last is itself allowed, so callers with a table pass its size minus one. With last = 100, a
    // stored 130 becomes 100 and -3 becomes 0; only a changed value is logged.
    int32_t kept = value < 0 ? 0 : value > last ? last : value;
    if (kept != value)
        debug_log_message_short("Preference \"%s\" %d is out of range: %d used", name, value, kept);
    return kept;
}

// Only the reduced (0) and the full (1) flight model exist; another value would stop every
// flight, so the full model is used and the file keeps what the player wrote.
static int32_t known_model_id(int32_t value)
{
    // This is not a clamp: -1 becomes 1, where clamping to 0-1 would have given 0.
    if (value == 0 || value == 1)
        return value;
    debug_log_message_short("Preference \"%s\" %d is out of range: %d used", "Model ID", value, 1);
    return 1;
}

static void read_plain(const plain_preference* rows, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        get_preferences_int(rows[i].name, rows[i].target);
}

// Rows 1 to 9.
void read_forces_type()
{
    // forces_type is assigned only when the preference exists; otherwise the earlier choice
    // stands.
    int32_t v = 0;
    if (get_preferences_int("Forces Type", &v))
        forces_type = clamped("Forces Type", v, forces_types - 1);
}

static void read_game_preferences()
{
    // One variable serves several reads, so its content counts only straight after a read that
    // reported success.
    int32_t v = 0;
    if (get_preferences_int("Quick Start Game Runs", &v))
        set_quick_start_game_runs(v);
    v = 0;
    // Without a stored value the highest preset, 9, is used. A stored number outside 0-9 is
    // refused by the callee, and the detail settings stay as they were. This must run before
    // read_visual_preferences, whose values refine the preset.
    set_generic_game_detail(get_preferences_int("Visual Detail", &v) ? v : 9);
    get_preferences_int("Visual Resolution", &game_video_mode);
    if (get_preferences_int("Model ID", &v))
        model_id = known_model_id(v);
    read_forces_type();
    get_preferences_int("Mission Planner", &mission_planner_enabled);
    // One number drives two settings: 0 turns movies off, 1 plays them with fullScreen 0 and 2
    // with fullScreen 1. Other values leave fullScreen unchanged.
    if (get_preferences_int("Animations", &v)) {
        animations_enabled = v;
        if (v == 1)
            fullScreen = 0;
        else if (v == 2)
            fullScreen = 1;
    }
    get_preferences_int("Throttle reversal", &throttle_reversed);
    get_preferences_int("Sound Speech", &sound_speech_enabled);
}

// Rows 10 to 20.
static void read_sound_and_control_preferences()
{
    // None of the rows below reads these three switches, so each run puts them back to these
    // values.
    sound_music_enabled = 1;
    sound_effects_enabled = 1;
    sound_effects_minimal = 2;
    static const plain_preference rows[] = {
        {"Sound Volume", &sound_master_volume}, {"Sound Card", &sound_card_type},
        {"Sound Address", &sound_address}, {"Sound IRQ", &sound_irq}, {"Sound DMA", &sound_dma},
        {"Throttle Control", &throttle_control}, {"Joystick Control", &joystick_control},
        {"Rudder Control", &rudder_control}, {"Dual Throttle Control", &dual_throttle_control},
        {"Control Deadband Size", &control_deadband_size},
    };
    read_plain(rows, static_cast<int32_t>(std::size(rows)));
    set_preferences_int("Key Task", 6);
}

// Rows 21 to 41: the visual configuration overrides the preset piece by piece.
static void read_visual_preferences()
{
    int32_t v = 0;
    // An absent value replaces the preset's range as well: with no preferences stored, preset 9
    // sets 7 sectors and this step lowers it to 6. Writing the default back means the next run
    // finds a value.
    if (!get_preferences_int("Visual Range", &game_visual_config.visual_range)) {
        set_preferences_int("Visual Range", default_visual_range);
        game_visual_config.visual_range = default_visual_range;
    }
    get_preferences_int("Terrain Detail", &game_visual_config.terrain_detail);
    if (get_preferences_int("Shadows", &v))
        set_flag_bit(3, v & 1);
    get_preferences_int("Object Textures", &game_visual_config.object_textures);
    // Only the lowest bit counts, so a stored 2 switches the flag off just as 0 does.
    for (const flag_preference& f : flag_preferences)
        if (get_preferences_int(f.name, &v))
            set_flag_bit(f.bit, v & 1);
    if (get_preferences_int("Gamma Level", &v))
        gamma_setting = clamped("Gamma Level", v, 100);
    get_preferences_int("Micro Texture", &micro_detail);
    get_preferences_int("Map Detail", &gmapping_radar_draw_terrain);
    // The stored number is a switch, not a distance: 0 selects half a sector, anything else a
    // whole one, the same two distances the presets use.
    if (get_preferences_int("Object Visual Range", &v))
        game_visual_config.far_depth_limit = v ? one_sector : half_sector;
    // Also a switch, choosing between the two lifetimes found in the preset table.
    if (get_preferences_int("Smoke Life", &v))
        smoke_lifetime = v ? 600 : 400;
    get_preferences_int("Smoke Density", &smoke_density);
}

// Rows 42 to 67.
static void read_cockpit_preferences()
{
    int32_t v = 0;
    // The mode is set even when the preference is absent, then to 0, so a mode from an earlier run
    // doesn't survive. The upper limit follows cockpit_modes.
    set_cockpit_mode(get_preferences_int("Game Resolution", &v) ? clamped("Game Resolution", v, cockpit_modes - 1) : 0);
    // Filled only when the read succeeds, so it must not be used outside the branch below.
    char driver[100];
    if (get_preferences_string("Display Driver", driver, sizeof driver))
        DDSet3DDevice(driver);
    // Cleared before reading, like the three resolutions below, so that an absent value means 0 on
    // a repeated run. The other targets in the table aren't reset here and keep their last value.
    moveable_avionics = 0;
    get_preferences_int("Moveable Avionics", &moveable_avionics);
    disable_pnvs_blinding = get_preferences_int("Disable PNVS Blinding", &v) && v == 0 ? 1 : 0;
    flir_resolution = 0;
    slam_resolution = 0;
    mav_resolution = 0;
    static const plain_preference rows[] = {
        {"Flir resolution", &flir_resolution}, {"SLAM resolution", &slam_resolution},
        {"MAV resolution", &mav_resolution}, {"Master Arm", &auto_master_arm}, {"Radar On", &auto_radar_on},
        {"NCTR IFF", &auto_nctr_iff_check}, {"Flaps", &auto_flap_adjust},
        {"Auto Throttle", &auto_engage_autothrottle}, {"Fence Check", &auto_fence_check},
        {"Waypoint HUD Data", &waypoint_hud_data}, {"Assisted Landings", &assisted_landings},
        {"Ext Talkdown", &extended_talkdown}, {"Enemies Only Radar", &enemy_only_radar_display},
        {"Show HUD", &vcockpit_hud_on}, {"Show LDDI", &vcockpit_lddi_on}, {"Show RDDI", &vcockpit_rddi_on},
        {"Show UFC", &vcockpit_ufc_on}, {"Show IFEI", &vcockpit_ifei_on}, {"Show MPCD", &vcockpit_mpcd_on},
        {"Show Horizon", &vcockpit_ahorizon_on}, {"Show Compass", &vcockpit_compass_on},
        {"Invert mouse", &vcockpit_invert_mouse},
    };
    read_plain(rows, static_cast<int32_t>(std::size(rows)));
}

// Can run again during a session, which is why the defaults are assigned here and not only at
// their definitions. Every reader relies on the steps before it, so a new preference belongs after
// whatever it overrides.
int32_t process_preferences()
{
    // 1. Defaults that every run starts from.
    sound_master_volume = 63;
    sound_card_type = 1;
    sound_address = -1;
    sound_irq = -1;
    sound_dma = -1;
    animations_enabled = 1;
    // 2. The values in their fixed order.
    read_game_preferences();
    read_sound_and_control_preferences();
    read_visual_preferences();
    read_cockpit_preferences();
    // 3. The volumes, the master among them ("Sound Master Volume" wins over "Sound Volume").
    load_sound_preferences();
    return 1;
}

void save_preferences() {}

} // namespace skarn
