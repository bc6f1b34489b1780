// source/drone/wingman.cpp
#include "source/drone/wingman.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/mfd/agradar.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/sound/speech.h"
#include "source/startup.h"
#include "source/warmodel/target_aquire.h"
#include "source/weapons/weapons.h"

namespace skarn {

// clang-format off
const wingman_offsets follow_me_formation_data = {
    {0, 0, 0}, {-128000, 0, 0}, {128000, 0, 0}, {-64000, 51200, 51200}, {64000, 51200, 51200},
    {-128000, 0, 102400}, {128000, 0, 102400}};
// At 256 units to the foot, as the reports reckon it, the rows sit 3000, 6000, 9000 and 12000 ft
// out, alternating between negative and positive x.
const wingman_offsets spread_formation_data = {
    {-768000, 0, 0}, {768000, 0, 0}, {-1536000, 0, 0}, {1536000, 0, 0}, {-2304000, 0, 0}, {2304000, 0, 0},
    {-3072000, 0, 0}};
// The player is one corner of a rectangle 5280 ft by 10560 ft. The first three rows fill the other
// corners; the last four put a second aircraft 200 ft along y from each corner, the player's own
// included.
const wingman_offsets box_formation_data = {
    {1351680, 0, 0}, {0, -2703360, 0}, {1351680, -2703360, 0}, {0, 51200, 0}, {1351680, -51200, 0},
    {0, -2754560, 0}, {1351680, -2754560, 0}};
// Rows one to three step 1000 ft along y and 200 ft up from the one before. The other four stand
// 200 ft along y from the player and from each of those three, so a changed rung has to be changed
// in both halves.
const wingman_offsets ladder_formation_data = {
    {0, -256000, 51200}, {0, -512000, 102400}, {0, -768000, 153600}, {0, 51200, 0}, {0, -307200, 51200},
    {0, -563200, 102400}, {0, -819200, 153600}};
// The break tables give one point seven times over, so whichever row is read the offset is the
// same.
#define SKARN_SEVEN(x, y, z) {{x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}}
// Negative x is left and positive z is up. The sideways breaks aim 15840 ft out, 5280 ft along y
// and 2500 ft up; the high and low ones put the 15840 ft on z and leave x at 0.
const wingman_offsets break_left_formation_data = SKARN_SEVEN(-4055040, 1351680, 640000);
const wingman_offsets break_right_formation_data = SKARN_SEVEN(4055040, 1351680, 640000);
const wingman_offsets break_high_formation_data = SKARN_SEVEN(0, 1351680, 4055040);
const wingman_offsets break_low_formation_data = SKARN_SEVEN(0, 1351680, -4055040);
#undef SKARN_SEVEN
// clang-format on

int32_t wingman_stop_breaking_time[wingmen];
// 0 left, 1 right, 2 high, 3 low, as the break orders pass them. 4 means no direction yet and lies
// outside the status texts, so current_wingman_status falls through to its later cases.
int32_t wingman_breaking_direction[wingmen] = {4, 4, 4, 4, 4, 4, 4};
// Kept apart from the drone's own target: starting a break fills this entry and leaves
// drone->target as it was. Null when nothing is waiting.
target_handle* wingman_break_target[wingmen];
// One table for the whole flight, not one per wingman, so a formation order changes it for all of
// them at once.
const wingman_offsets* current_formation_ptr = &follow_me_formation_data;

wingman_display_page wingman_display_mode_data[wingman_pages];
// The page on show. The backup is the page the menu reopens on, and the last mode is the page a
// command was picked from, where the back arrow returns from the selection page.
int32_t current_wingman_display_mode;
int32_t backup_current_wingman_display_mode;
int32_t last_wingman_display_mode;
// The order waiting for an addressee: set when a row of the manoeuvres or combat page is pressed,
// run once a wingman is chosen on the selection page. Null before the first choice.
wingman_command current_wingman_command_fp;
const char* current_wingman_command_text = "";
const char* current_formation_string = "";
// Bit n-1 is set when button n may be pressed. The page drawing rewrites it, and
// send_wingman_message tests it, so buttons obey what was last drawn.
int32_t current_commands_available;
int32_t last_time_sent_message;
// What the up-front control showed before the menu was opened, put back when the third key press
// closes it.
int32_t last_ufc_ddi_state, last_current_ufc_page;
// 0 closed, 1 wingman pages, 2 AWACS page; the next key press acts on this value.
int32_t wingman_menu_step;
drone_record* a_pointer_to_a_allied_awacs;
int32_t found_more_than_one_bogey_in_area;
int32_t wingman_sound_list[wingman_sound_list_size];
int32_t wingman_sound_count;
// Holds the last written AWACS report until another replaces it. Spoken replies without a bearing
// leave it unchanged.
char my_buf[my_buf_size];

// The radio the replies are spoken on.
constexpr int32_t wingman_radio_channel = 1;
// The clock runs at 200 ticks a second, so 2000 ticks make the ten seconds.
constexpr int32_t break_ticks = 2000;           // 10 s
constexpr int32_t button_debounce = 200;        // 1 s
// 6076 ft of 256 units each: 6076 * 256 = 1555456. Heights use the same unit, which is why 1000 ft
// is 256000.
constexpr double units_per_mile = 1555456.0;
constexpr int32_t one_thousand_ft = 256000;
// 2640000 ft, or about 434 nautical miles. A threat at exactly this range still counts.
constexpr int32_t threat_search_range = 675840000;
// In world units, so 9 is a small fraction of a foot: the test asks for little more than being off
// zero height.
constexpr int32_t lowest_selectable_height = 9;

// ---- Texts ----------------------------------------------------------------------------------------

// Columns: English, French, German, Spanish, Italian.
static const char* const wingman_text_table[wingman_texts][5] = {
    {"FOLLOW ME ", "SUIVEZ-MOI ", "MIR FOLGEN ", "S\xCD" "GAME", "SEGUIMI"},
    {"RESUME MISSION", "REPRENEZ MISSION", "MISSION WIEDER AUFNEHMEN", "REANUDAR MISI\xD3N", "RIPRENDI LA MISSIONE"},
    {"RETURN TO BASE", "RETOURNEZ A LA BASE", "ZUR\xDC" "CK ZUR BASIS", "REGRESAR A BASE", "RITORNA ALLA BASE"},
    {"ATTACK MY TARGET", "ATTAQUEZ MA CIBLE", "MEIN ZIEL ANGREIFEN", "ATACAR MI OBJETIVO", "ATTACCA IL MIO OBIETTIVO"},
    {"BREAK HIGH ATTACK", "ATTAQUE DEFERLEMENT HAUT", "ANGRIFF-NACH OBEN AUSSCHEREN", "ROMPER ATAQUE ALTO",
     "ATTACCO IN ALTO"},
    {"BREAK LOW ATTACK", "ATTAQUE DEFERLEMENT BAS", "ANGRIFF-NACH UNTEN AUSSCHEREN", "ROMPER ATAQUE BAJO",
     "ATTACCO IN BASSO"},
    {"BREAK LEFT ATTACK", "ATTAQUE DEFERLEMENT A GAUCHE", "ANGRIFF-NACH LINKS AUSSCHEREN",
     "ROMPER ATAQUE A LA IZQUIERDA", "ATTACCO A SINISTRA"},
    {"BREAK RIGHT ATTACK", "ATTAQUE DEFERLEMENT A DROITE", "ANGRIFF-NACH RECHTS AUSSCHEREN",
     "ROMPER ATAQUE A LA DERECHA", "ATTACCO A DESTRA"},
    {"COMBAT SPREAD", "COMBAT ECARTE", "GEFECHTSFORMATION", "PROPAGAR COMBATE", "COMBATTIMENTO ESTESO"},
    {"CLOSE COMBAT", "COMBAT SERRE", "NAHKAMPF", "CERRAR COMBATE", "COMBATTIMENTO RAVVICINATO"},
    {"BOX", "BOITE", "SCHACHTELFORMATION", "CUADRO", "SCATOLA"},
    {"LADDER", "ECHELLE", "LEITERFORMATION", "ESCALA", "SCALA"},
    {"VECTOR TO PACK", "VECTOR AU GROUPE", "GESCHWADER ANSTEUERN", "VECTOR A PAQUETE", "VETTORE A STORMO"},
    {"VECTOR TO CARRIER", "VECTOR AU TRANSPORTEUR", "FLUGZEUGTR\xC4" "GER ANSTEUERN", "VECTOR A PORTAAVIONES",
     "VETTORE A PORTAEREI"},
    {"NEAREST A/A THREAT", "MENACE A/A LA PLUS PROCHE", "N\xC4" "CHSTGELEGENE FLIEGERABWEHR",
     "AMENAZA A/A M\xC1S PR\xD3XIMA", "MINACCIA A/A PI\xD9 PROSSIMA"},
    {"TARGET IDENTITY CHECK", "VERIFICATION IDENTITE CIBLE", "ZIELIDENTIFIKATION", "COMPROBAR IDENTIDAD DE OBJETIVO",
     "CONTROLLO IDENTIT\xC0 OBIETTIVO"},
    {"DEAD", "MORT", "TOT", "MUERTO", "MORTO"},
    {"FOLLOWING MISSION", "SUIVI MISSION", "MISSION AUSF\xDCHREN", "MISI\xD3N SIGUIENTE", "PROSSIMA MISSIONE"},
    {"RETURNING TO BASE", "RETOUR BASE", "R\xDC" "CKKEHR ZUR BASIS", "REGRESANDO A LA BASE", "RITORNO ALLA BASE"},
    {"LANDING", "ATTERRISSAGE", "LANDUNG", "ATERRIZANDO", "ATTERRAGGIO"},
    {"TAKING OFF", "DECOLLAGE", "START", "DESPEGANDO", "DECOLLO"},
    {"ATTACKING TARGET", "ATTAQUE CIBLE", "ANGRIFF", "ATACANDO OBJETIVO", "ATTACCO OBIETTIVO"},
    {"FOLLOWNG YOU", "VOUS SUIT", "FOLGE IHNEN", "SIGUI\xC9NDOLE", "TI SEGUO"},
    {"TAXIING", "DEPLACEMENT AU SOL", "TAXIING", "RODANDO POR LA PISTA", "RULLAGGIO"},
    {"BREAKING LEFT", "DEFERLEMENT GAUCHE", "NACH LINKS AUSSCHEREN", "VIRANDO A LA IZQUIERDA", "VIRAGGIO A SINISTRA"},
    {"BREAKING RIGHT", "DEFERLEMENT DROIT", "NACH RECHTS AUSSCHEREN", "VIRANDO A LA DERECHA", "VIRAGGIO A DESTRA"},
    {"BREAKING HIGH", "DEFERLEMENT HAUT", "NACH OBEN AUSSCHEREN", "ASCENDIENDO", "INNALZAMENTO"},
    {"BREAKING LOW", "DEFERLEMENT BAS", "NACH UNTEN AUSSCHEREN", "DESCENDIENDO", "ABBASSAMENTO"},
};

// These titles and report formats are not in the language table, so they stay English whatever the
// product language.
static const char tarsel_commands[] = "TARSEL COMMANDS";
static const char awac_commands[] = "AWAC COMMANDS";
static const char manoeuvres_title[] = "MANOEUVRES";
static const char combat_title[] = "COMBAT";
static const char formations_title[] = "FORMATIONS (%s)";
static const char wingman_status_title[] = "WINGMAN STATUS";
static const char all_available[] = "ALL AVAILABLE TARSELS";
// Takes the wingman's number, a status text and a distance, in that order and with those types;
// wingman_line_text must change along with it.
static const char wingman_line[] = "TAR.%d %s %.2fNM";
static const char threat_report[] = "Threat: hdg=%0.2f deg, Dist=%0.2f NM, Alt=%.0f Feet ";
static const char carrier_report[] = "Vector to Carrier:hdg=%0.2f deg, Dist = %0.2f NM";

// Product languages 3 to 6 map to columns 1 to 4 of the text table. Other values give English, so
// the result is a valid column whatever the setting.
static int32_t language_column()
{
    switch (product_language) {
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    default: return 0;
    }
}

const char* get_wingman_text(int32_t text)
{
    // An empty text instead of null lets callers print or measure the result without a check.
    if (text < 0 || text >= wingman_texts)
        return "";
    // The number is the row itself, so the table's rows must stay in the order of the text
    // constants. The pointer is to static text and may be kept, as the pages do.
    return wingman_text_table[text][language_column()];
}

// ---- Pages ----------------------------------------------------------------------------------------

struct page_row {
    // Index into the text table, turned into a string when the pages are initialised.
    int32_t text;
    wingman_command handler;
    // Spoken by the order functions for the manoeuvres and combat rows. The formation handlers
    // speak their own sample, with the same numbers, so the two places have to agree.
    int32_t sample;             // the order as the player speaks it; 0 none
};
// At most five rows; only the first count of them are read.
struct page_layout {
    int32_t count;
    page_row rows[5];
};
// Indexed by page number, so the order here is the order of the pages. The entry without rows is
// the status page, which draws its own contents and offers no commands.
static const page_layout page_layouts[wingman_pages] = {
    {3, {{text_follow_me, notify_wingman_follow_me, 304}, {text_resume_mission, notify_wingman_resume_waypoint, 311},
         {text_return_to_base, notify_wingman_go_home, 303}}},
    {5, {{text_attack_my_target, notify_wingman_attack_my_target, 302}, {text_break_high, break_high, 309},
         {text_break_low, break_low, 308}, {text_break_left, break_left, 306}, {text_break_right, break_right, 307}}},
    {4, {{text_combat_spread, go_spread, 312}, {text_close_combat, go_normal, 313}, {text_box, go_box, 314},
         {text_ladder, go_ladder, 315}}},
    {0, {}},
    {4, {{text_nearest_threat, vector_to_nearest_aa_threat, 0}, {text_identity_check, target_identity_check, 0},
         {text_vector_to_pack, vector_back_to_pack, 0}, {text_vector_to_carrier, vector_to_carrier, 0}}},
};

// The sample of the chosen command; 0 when it is none of the pages' rows.
static int32_t command_sample(wingman_command command)
{
    // Looks the command up by its handler's address, so a handler used in two rows would give the
    // sample of the first.
    for (const page_layout& page : page_layouts)
        for (int32_t i = 0; i < page.count; i++)
            if (page.rows[i].handler == command)
                return page.rows[i].sample;
    return 0;
}

static int32_t toggle_wingman_awacs_menu_key(int32_t)
{
    toggle_wingman_awacs_menu();
    return 1;
}

static int32_t toggle_next_ground_target_key(int32_t)
{
    toggle_next_ground_target();
    return 1;
}

// Puts the menu, the breaks and the formation back to their starting state. The texts are looked
// up here once, so the product language must be set before this runs; a later change would not
// reach the pages. Waiting break targets are forgotten, not released.
void initialise_wingman_display_message_system()
{
    a_pointer_to_a_allied_awacs = nullptr;
    for (int32_t i = 0; i < wingmen; i++) {
        wingman_breaking_direction[i] = 4;
        wingman_break_target[i] = nullptr;
        wingman_stop_breaking_time[i] = 0;
    }
    for (int32_t p = 0; p < wingman_pages; p++) {
        wingman_display_page& page = wingman_display_mode_data[p];
        // Clears texts and handlers beyond the page's count as well, so nothing of an earlier
        // setup stays behind.
        page = wingman_display_page{};
        page.count = page_layouts[p].count;
        for (int32_t i = 0; i < page.count; i++) {
            page.texts[i] = get_wingman_text(page_layouts[p].rows[i].text);
            page.handlers[i] = page_layouts[p].rows[i].handler;
        }
    }
    current_wingman_display_mode = backup_current_wingman_display_mode = wingman_page_manoeuvres;
    last_wingman_display_mode = wingman_page_manoeuvres;
    current_wingman_command_fp = nullptr;
    current_wingman_command_text = "";
    last_time_sent_message = 0;
    // The name and the table are separate variables and must match: close combat is the label for
    // the follow-me table, as in go_normal.
    current_formation_string = get_wingman_text(text_close_combat);
    current_formation_ptr = &follow_me_formation_data;
    // Bits for buttons 1 to 3, the three rows of the manoeuvres page, until the first drawing
    // works the mask out.
    current_commands_available = 7;
    wingman_sound_count = 0;
    my_buf[0] = '\0';
}

void register_wingman_control_keys()
{
    note_call("register_wingman_control_keys");
    // Comes before the keys are registered, so that a key press finds the pages already filled.
    initialise_wingman_display_message_system();
    register_key(0x10, toggle_wingman_awacs_menu_key);
    register_key(KEY_CTRL | 0x20, toggle_next_ground_target_key);
    wingman_menu_step = 0;
}

// Up-front control states and its wingman page.
constexpr int32_t ufc_state_wingmen = 3, ufc_state_awacs = 4, ufc_wingman_page = 5;

// One key steps through three states: wingman pages, AWACS page, then back to whatever the
// up-front control showed before.
void toggle_wingman_awacs_menu()
{
    switch (wingman_menu_step) {
    case 0:
        // Saved on the first press alone. Saving on the second would record the menu's own state,
        // and closing it would then leave the menu up.
        last_ufc_ddi_state = ufc_ddi_state;
        last_current_ufc_page = current_ufc_page;
        // Reopens on the page last reached with the arrows or by choosing a command.
        current_wingman_display_mode = backup_current_wingman_display_mode;
        ufc_ddi_state = ufc_state_wingmen;
        current_ufc_page = ufc_wingman_page;
        wingman_menu_step = 1;
        return;
    case 1:
        // The backup is left alone here, so going on to the AWACS page by key does not change
        // where the menu opens next time.
        current_wingman_display_mode = wingman_page_awacs;
        ufc_ddi_state = ufc_state_awacs;
        current_ufc_page = ufc_wingman_page;
        wingman_menu_step = 2;
        return;
    default:
        ufc_ddi_state = last_ufc_ddi_state;
        current_ufc_page = last_current_ufc_page;
        wingman_menu_step = 0;
        return;
    }
}

// The pages form a ring, and going back from manoeuvres wraps to AWACS. The selection page is
// outside the ring and returns to the page its command came from, which gives up the choice
// without sending it.
void wingman_back_arrow_pushed()
{
    int32_t page = current_wingman_display_mode;
    if (page == wingman_page_selection)
        page = last_wingman_display_mode;
    else if (page == wingman_page_manoeuvres)
        page = wingman_page_awacs;
    else
        page--;
    current_wingman_display_mode = backup_current_wingman_display_mode = page;
}

void wingman_forward_arrow_pushed()
{
    // The selection page has no forward step, and its drawing leaves out the forward arrow to
    // match.
    int32_t page = current_wingman_display_mode;
    if (page == wingman_page_selection)
        return;
    page = page == wingman_page_awacs ? wingman_page_manoeuvres : page + 1;
    current_wingman_display_mode = backup_current_wingman_display_mode = page;
}

// ---- Wingmen --------------------------------------------------------------------------------------

static int32_t is_dead(const drone_record* drone)
{
    // Either mark is enough: the drone's own dead field or the destroyed flag of its object.
    return drone->dead || (drone->object.flags & instance_destroyed);
}

// The player is number 1 and wingmen are 2 to 8, found by position in the list behind user_drone:
// number 4 is two steps on from number 2. Dead wingmen still in the list keep their place. Null
// when the number is out of range or the list is too short.
drone_record* get_wingman(int32_t wingman)
{
    if (!user_drone || wingman < 2 || wingman > wingmen + 1)
        return nullptr;
    drone_record* d = user_drone->next;
    for (int32_t i = 2; d && i < wingman; i++)
        d = d->next;
    return d;
}

// The per-wingman arrays' index of an addressed number; -1 outside 2-8.
static int32_t wingman_index(int32_t wingman)
{
    // Wingman 2 uses entry 0 and wingman 8 entry 6.
    return wingman >= 2 && wingman <= wingmen + 1 ? wingman - 2 : -1;
}

// Decides who can be addressed on the selection page and by an order to all. Modes 2, 3 and 7 are
// taking off, landing and taxiing, going by the status texts. Accepts null, so get_wingman's
// result can be passed straight in.
int32_t is_selectable_wingman(const drone_record* drone)
{
    if (!drone || is_dead(drone))
        return 0;
    if (drone->flight_mode == 2 || drone->flight_mode == 3 || drone->flight_mode == 7)
        return 0;
    return drone->position.z > lowest_selectable_height;
}

// The first matching case wins, so the order is the priority: death, a running break, a target,
// formation, then the flight mode and the return. A wingman attacking with the formation flag set
// therefore reads as attacking.
const char* current_wingman_status(const drone_record* drone)
{
    if (is_dead(drone))
        return get_wingman_text(text_status_dead);
    // This must reach the same entry as wingman_index does for the addressed number, so the first
    // wingman in the list, number 2, needs number_in_task 1.
    int32_t i = drone->number_in_task - 1;
    if (i >= 0 && i < wingmen && game_clock_time < wingman_stop_breaking_time[i]) {
        static const int32_t breaking[4] = {text_status_breaking_left, text_status_breaking_right,
                                            text_status_breaking_high, text_status_breaking_low};
        int32_t direction = wingman_breaking_direction[i];
        if (direction >= 0 && direction < 4)
            return get_wingman_text(breaking[direction]);
    }
    if (drone->target)
        return get_wingman_text(text_status_attacking);
    if (drone->flags & drone_flag_keep_formation)
        return get_wingman_text(text_status_following);
    if (drone->flight_mode == 3)
        return get_wingman_text(text_status_landing);
    if (drone->flight_mode == 2)
        return get_wingman_text(text_status_taking_off);
    if (drone->flight_mode == 7)
        return get_wingman_text(text_status_taxiing);
    if (drone->flags & drone_flag_approach)
        return get_wingman_text(text_status_returning);
    return get_wingman_text(text_status_mission);
}

double current_wingman_distance(const drone_record* drone)
{
    if (is_dead(drone) || !user_drone)
        return 0;
    // Subtracts in 64 bits because the difference of two 32-bit positions may not fit in 32; a
    // plain int subtraction would then be undefined. The same pattern is used for the other
    // ranges.
    int32_t dx = static_cast<int32_t>(static_cast<int64_t>(drone->position.x) - user_drone->position.x);
    int32_t dy = static_cast<int32_t>(static_cast<int64_t>(drone->position.y) - user_drone->position.y);
    int32_t dz = static_cast<int32_t>(static_cast<int64_t>(drone->position.z) - user_drone->position.z);
    return get_3d_range(dx, dy, dz) / units_per_mile;
}

// Order and returning flags, set on the wingman and on every member of its formation.
static void set_wingman_flags(drone_record* drone, uint32_t set, uint32_t clear)
{
    // Clears before setting, so a flag named in both ends up set.
    drone->flags = (drone->flags & ~clear) | set;
    for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
        m->flags = (m->flags & ~clear) | set;
}

// A break target is the drone movement's to take once the break is over, which clears the stop
// time; one still waiting when the break is cut short or replaced is given back here, so that no
// designation is left behind.
static void drop_waiting_break_target(int32_t i, const drone_record* drone)
{
    target_handle* waiting = wingman_break_target[i];
    // A handle the drone already has as its target is still in use and is not released. That is
    // why the callers settle drone->target before they end a break.
    if (wingman_stop_breaking_time[i] != 0 && waiting && waiting != drone->target)
        release_target_sanely(waiting);
    wingman_break_target[i] = nullptr;
}

// Used by orders that replace a break. Setting the stop time to zero marks the entry as having no
// break, so a second call finds nothing to drop.
static void end_break(int32_t wingman, const drone_record* drone)
{
    int32_t i = wingman_index(wingman);
    if (i < 0)
        return;
    if (wingman_stop_breaking_time[i] != 0)
        drop_waiting_break_target(i, drone);
    wingman_stop_breaking_time[i] = 0;
}

// The handle a wingman attacks for the player's target: a drone's own handle, or a fixed point
// of its own at the target's position. None when the player has no target or the target is the
// wingman itself.
static int32_t player_target_usable(const drone_record* drone)
{
    target_handle* t = &current_target;
    if (t->type == target_kind_none)
        return 0;
    // The object is embedded in the drone record, so comparing addresses shows whether the player
    // has this very wingman designated.
    return !(t->type == target_kind_mobile_object && t->object == &drone->object);
}

// Call it after player_target_usable has passed, as both callers do; it does not check for an
// empty target. A drone's handle is shared by all who attack it, while a fixed point is designated
// anew on each call.
static target_handle* handle_for_player_target()
{
    target_handle* t = &current_target;
    if (t->type == target_kind_mobile_object) {
        auto* object = static_cast<object_3d_instance*>(t->object);
        if (object && (object->flags & instance_drone_object) && object->owner)
            return &static_cast<drone_record*>(object->owner)->own_handle;
    }
    int32_t at[3];
    get_target_position(t, at);
    return designate_fixed_point_target(at);
}

// Refused while taking off or landing. The current waypoint is remembered first, so that the
// resume order knows where the route was left.
int32_t notify_wingman_follow_me(int32_t wingman)
{
    drone_record* d = get_wingman(wingman);
    if (!d || d->flight_mode == 2 || d->flight_mode == 3)
        return 0;
    drone_release_target(d);
    d->previous_waypoint = d->current_waypoint;
    set_wingman_flags(d, drone_flag_keep_formation, drone_flag_approach);
    end_break(wingman, d);
    return 1;
}

int32_t notify_wingman_attack_my_target(int32_t wingman)
{
    drone_record* d = get_wingman(wingman);
    if (!d || !player_target_usable(d))
        return 0;
    // Fetched before the old target is released, since the two may be the same handle.
    target_handle* handle = handle_for_player_target();
    // When the wingman already attacks that drone, releasing would give up the very handle
    // assigned next.
    if (d->target != handle)
        drone_release_target(d);
    d->target = handle;
    // Formation is set along with the target, so once the target is gone the wingman reads as
    // following rather than returning.
    set_wingman_flags(d, drone_flag_keep_formation, drone_flag_approach);
    // Runs after the new target is stored: a waiting break target with the same handle is then
    // recognised as in use and kept.
    end_break(wingman, d);
    return 1;
}

static int32_t later_than(const waypoint_record* w, const waypoint_record* current)
{
    // Compares scheduled times, not places in the list. With no current waypoint any other counts
    // as later; equal times do not.
    return !current || w->arrival_time > current->arrival_time;
}

// Returns 1 also for a missing wingman or one already returning, so these are answered as carried
// out. The route is only ever moved forward in time, except when no waypoint lies above zero
// height.
int32_t notify_wingman_go_home(int32_t wingman)
{
    drone_record* d = get_wingman(wingman);
    if (!d)
        return 1;
    if (d->flags & drone_flag_approach)
        return 1;
    drone_release_target(d);
    waypoint_record* current = d->current_waypoint;
    d->previous_waypoint = current;
    waypoint_record* approach = get_next_waypoint_of_type(d->first_waypoint, waypoint_approach);
    if (approach) {
        // If the approach is not ahead in time, the wingman keeps its current waypoint and only
        // the flags change.
        if (later_than(approach, current))
            d->current_waypoint = approach;
    } else {
        // Without an approach waypoint the last one above zero height stands in, and the wingman
        // is sent to the one before it. With heights 0, 500, 900, 0 the last raised is the third,
        // so it heads for the second, provided that is later than the current one.
        waypoint_record* last_raised = nullptr;
        for (waypoint_record* w = d->first_waypoint; w; w = w->next)
            if (w->z > 0)
                last_raised = w;
        if (last_raised) {
            waypoint_record* before = last_raised->previous ? last_raised->previous : last_raised;
            if (later_than(before, current))
                d->current_waypoint = before;
        } else if (d->first_waypoint) {
            // No waypoint is above zero height, so the end of the route is taken whatever its
            // time.
            d->current_waypoint = get_last_waypoint(d->first_waypoint);
        }
    }
    set_wingman_flags(d, drone_flag_approach, drone_flag_keep_formation);
    end_break(wingman, d);
    return 1;
}

// Horizontal distance only. The loop ends before the last waypoint, so that one is returned only
// if it is the sole one. Equal ranges keep the earlier waypoint, and an empty route gives null.
waypoint_record* find_nearest_wp(const drone_record* drone)
{
    waypoint_record* nearest = drone->first_waypoint;
    int32_t best = INT32_MAX;
    for (waypoint_record* w = drone->first_waypoint; w && w->next; w = w->next) {
        int32_t dx = static_cast<int32_t>(static_cast<int64_t>(w->x) - drone->position.x);
        int32_t dy = static_cast<int32_t>(static_cast<int64_t>(w->y) - drone->position.y);
        int32_t range = get_approx_2d_range(dx, dy);
        if (range < best) {
            best = range;
            nearest = w;
        }
    }
    return nearest;
}

// Rejoins at the nearest waypoint unless that would skip a target. With the route left at 2, a
// target at 4 and the wingman nearest to 5, the walk meets 4 first and sends it to 3. Were it
// nearest to 3, the walk would stop there and 3 would be taken.
int32_t notify_wingman_resume_waypoint(int32_t wingman)
{
    drone_record* d = get_wingman(wingman);
    if (!d)
        return 1;
    // Refused when no place in the route was remembered; the follow and return orders store one.
    if (!d->previous_waypoint)
        return 0;
    drone_release_target(d);
    set_wingman_flags(d, 0, drone_flag_keep_formation | drone_flag_approach);
    end_break(wingman, d);
    waypoint_record* nearest = find_nearest_wp(d);
    for (waypoint_record* w = d->previous_waypoint; w; w = w->next) {
        // Tested before the type, so a nearest waypoint that is itself a target is flown to
        // directly.
        if (w == nearest)
            break;
        if (w->type == waypoint_target) {
            // The waypoint ahead of the target gives the wingman its run-in; a target at the head
            // of the route has none and is used itself.
            d->current_waypoint = w->previous ? w->previous : w;
            return 1;
        }
    }
    d->current_waypoint = nearest;
    return 1;
}

// The tick of the stop time still counts as breaking here, while the status text has already moved
// on.
int32_t already_doing_a_break(int32_t wingman)
{
    int32_t i = wingman_index(wingman);
    return i >= 0 && wingman_stop_breaking_time[i] >= game_clock_time;
}

// Stores the player's target as the one waiting for the end of the break, and puts the wingman in
// formation. The waiting handle from an earlier break is dropped before its entry is overwritten,
// or nothing would point to it any more.
int32_t set_wingman_break_target(int32_t wingman)
{
    drone_record* d = get_wingman(wingman);
    int32_t i = wingman_index(wingman);
    if (!d || i < 0 || !player_target_usable(d))
        return 0;
    if (wingman_stop_breaking_time[i] != 0)
        drop_waiting_break_target(i, d);
    wingman_break_target[i] = handle_for_player_target();
    set_wingman_flags(d, drone_flag_keep_formation, 0);
    return 1;
}

static int32_t start_break(int32_t wingman, int32_t direction)
{
    if (!get_wingman(wingman))
        return 1;
    // The running break is tested first, so a refused second order leaves the waiting target as it
    // is. Without a usable player target no break starts either.
    if (already_doing_a_break(wingman) || !set_wingman_break_target(wingman))
        return 0;
    int32_t i = wingman_index(wingman);
    wingman_breaking_direction[i] = direction;
    // A break ordered at clock 5000 lasts until 7000.
    wingman_stop_breaking_time[i] = static_cast<int32_t>(static_cast<int64_t>(game_clock_time) + break_ticks);
    return 1;
}

int32_t break_left(int32_t wingman) { return start_break(wingman, 0); }
int32_t break_right(int32_t wingman) { return start_break(wingman, 1); }
int32_t break_high(int32_t wingman) { return start_break(wingman, 2); }
int32_t break_low(int32_t wingman) { return start_break(wingman, 3); }

// ---- Radio ----------------------------------------------------------------------------------------

static void begin_sound_list() { wingman_sound_count = 0; }

static void add_sample(int32_t sample)
{
    // Samples past the end are dropped silently. The longest reply here, the threat report with
    // three range digits and two height digits, takes sixteen entries, so the list must be at
    // least that long.
    if (wingman_sound_count < wingman_sound_list_size)
        wingman_sound_list[wingman_sound_count++] = sample;
}

static void speak_sound_list() { play_sample_list(wingman_sound_list, wingman_sound_count, wingman_radio_channel); }

// Starts the shared list afresh. A handler that calls this cannot serve the manoeuvres or combat
// page, because the order functions run those in the middle of building their own list.
static void play_one_sample(int32_t sample)
{
    begin_sound_list();
    add_sample(sample);
    speak_sound_list();
}

// Gives first to first + count - 1; count must not be zero.
static int32_t random_of(int32_t first, int32_t count) { return first + rand() % count; }

static int32_t set_formation(const wingman_offsets* table, int32_t sample)
{
    play_one_sample(sample);
    current_formation_ptr = table;
    return 1;
}

// The argument is ignored: the page calls these with 0 and the formation applies to the whole
// flight. They change the table alone; the name shown in the title is set by send_wingman_message.
int32_t go_spread(int32_t) { return set_formation(&spread_formation_data, 312); }
int32_t go_normal(int32_t) { return set_formation(&follow_me_formation_data, 313); }
int32_t go_box(int32_t) { return set_formation(&box_formation_data, 314); }
int32_t go_ladder(int32_t) { return set_formation(&ladder_formation_data, 315); }

// ---- AWACS ----------------------------------------------------------------------------------------

constexpr int32_t awacs_call_sign = 316, radio_break = 667, radio_out = 669;
// The ten digits are consecutive samples, 494 for 0 up to 503 for 9.
constexpr int32_t first_digit_sample = 494;

int32_t is_there_a_awacs_out_there()
{
    const drone_record* a = a_pointer_to_a_allied_awacs;
    return a && !is_dead(a);
}

// Stricter than the test the AWACS page uses: the aircraft must also be above 1000 ft.
int32_t can_we_get_useful_info_out_of_out_awacs()
{
    return is_there_a_awacs_out_there() && a_pointer_to_a_allied_awacs->position.z > one_thousand_ft;
}

// Where a point lies from the player: the bearing in degrees 0-360, the horizontal distance in
// nautical miles.
struct bearing {
    double degrees, miles;
};
// Reads user_drone without a check, so callers must have made sure of it: the carrier report tests
// it, and the other two have found a drone or threat, which takes a player.
static bearing bearing_from_player(int32_t x, int32_t y)
{
    int32_t dx = static_cast<int32_t>(static_cast<int64_t>(x) - user_drone->position.x);
    int32_t dy = static_cast<int32_t>(static_cast<int64_t>(y) - user_drone->position.y);
    // The angle comes as a fraction of 2^32 for a full turn: 1073741824 is a quarter and becomes
    // 90 degrees.
    double degrees = static_cast<double>(iarctan360f(dx, dy)) * 360.0 / 4294967296.0;
    return {degrees, std::hypot(static_cast<double>(dx), static_cast<double>(dy)) / units_per_mile};
}

// Leading noughts are spoken, as bearings need three digits: 47 gives 0, 4, 7, samples 494, 498
// and 501. Digits above the hundreds are lost.
static void add_three_digits(int32_t value)
{
    add_sample(first_digit_sample + value / 100 % 10);
    add_sample(first_digit_sample + value / 10 % 10);
    add_sample(first_digit_sample + value % 10);
}

// Also used for the way back to the pack, so the text says threat there too. Height is divided by
// 256 to give feet.
static void write_threat_report(const bearing& b, int32_t z)
{
    std::snprintf(my_buf, sizeof my_buf, threat_report, b.degrees, b.miles, z / 256.0);
}

// Echoes the sample of the request made, then gives the refusal. The report text is not touched.
static void negative_awacs_reply(int32_t request)
{
    begin_sound_list();
    for (int32_t s : {awacs_call_sign, request, radio_break, 516, radio_out})
        add_sample(s);
    speak_sound_list();
}

// Points to the first living wingman in the list, not the nearest. Returns 1 even with nobody
// left, since the reply has been spoken.
int32_t vector_back_to_pack(int32_t)
{
    drone_record* pack = nullptr;
    for (drone_record* d = user_drone ? user_drone->next : nullptr; d && !pack; d = d->next)
        if (!is_dead(d))
            pack = d;
    if (!pack) {
        negative_awacs_reply(320);
        return 1;
    }
    bearing b = bearing_from_player(pack->position.x, pack->position.y);
    write_threat_report(b, pack->position.z);
    begin_sound_list();
    for (int32_t s : {awacs_call_sign, 320, radio_break, 515})
        add_sample(s);
    add_three_digits(static_cast<int32_t>(b.degrees));
    add_sample(radio_out);
    speak_sound_list();
    return 1;
}

// The carrier's height is not reported, so this has its own format in place of the threat one.
int32_t vector_to_carrier(int32_t)
{
    drone_record* carrier = get_carrier_drone();
    if (!carrier || !user_drone) {
        negative_awacs_reply(321);
        return 1;
    }
    bearing b = bearing_from_player(carrier->position.x, carrier->position.y);
    std::snprintf(my_buf, sizeof my_buf, carrier_report, b.degrees, b.miles);
    begin_sound_list();
    for (int32_t s : {awacs_call_sign, 321, radio_break, 517})
        add_sample(s);
    add_three_digits(static_cast<int32_t>(b.degrees));
    add_sample(radio_out);
    speak_sound_list();
    return 1;
}

// Side 2 is the enemy. Anything at or below 1000 ft is left out, which also keeps the spoken
// height at one thousand or more.
static int32_t is_enemy_aircraft(const object_3d_instance* o)
{
    if (((o->flags & instance_side_mask) >> instance_side_shift) != 2 || (o->flags & instance_destroyed))
        return 0;
    return o->world && o->world->z > one_thousand_ft;
}

// Searches every list of the map by approximate horizontal range; height does not count towards
// nearness. Returns null without a player or when nothing is in range.
object_3d_instance* work_out_with_drone_is_the_nearest_aa_threat()
{
    found_more_than_one_bogey_in_area = 0;
    if (!user_drone)
        return nullptr;
    object_3d_instance* nearest = nullptr;
    int32_t best = threat_search_range;
    for (object_3d_instance* list : mobile_object_map) {
        // Starts again for each list, so enemies in different lists are not added together.
        int32_t in_sector = 0;
        for (object_3d_instance* o = list; o; o = o->next) {
            if (!is_enemy_aircraft(o))
                continue;
            in_sector++;
            int32_t dx = static_cast<int32_t>(static_cast<int64_t>(o->world->x) - user_drone->position.x);
            int32_t dy = static_cast<int32_t>(static_cast<int64_t>(o->world->y) - user_drone->position.y);
            int32_t range = get_approx_2d_range(dx, dy);
            // An equal range is let through only while nothing has been found, which admits an
            // enemy exactly at the search limit. After that ties stay with the first one.
            if (range > best || (nearest && range == best))
                continue;
            best = range;
            nearest = o;
            // Set as a new nearest is taken that is at least the third enemy counted in its list.
            if (in_sector >= 3)
                found_more_than_one_bogey_in_area = 1;
        }
    }
    return nearest;
}

// Speaks request and answer as one list and writes the same figures to the report text. With no
// threat the text is left as it was. Whether an AWACS is there is not asked here; the page's
// button mask sees to that.
int32_t vector_to_nearest_aa_threat(int32_t)
{
    object_3d_instance* threat = work_out_with_drone_is_the_nearest_aa_threat();
    begin_sound_list();
    add_sample(awacs_call_sign);
    add_sample(random_of(317, 2));
    if (!threat) {
        for (int32_t s : {radio_break, 504, 505, radio_out})
            add_sample(s);
        speak_sound_list();
        return 1;
    }
    bearing b = bearing_from_player(threat->world->x, threat->world->y);
    write_threat_report(b, threat->world->z);
    add_sample(radio_break);
    // The flag only makes 508 possible: half the time 506 is spoken all the same.
    add_sample(found_more_than_one_bogey_in_area && rand() % 2 ? 508 : 506);
    add_three_digits(static_cast<int32_t>(b.degrees));
    add_sample(676);
    // The range spoken digit by digit without leading noughts.
    int32_t miles = static_cast<int32_t>(b.miles);
    // 27.6 miles is cut to 27 and spoken 2, 7. From 100 up the tens are spoken even when nought,
    // as 105 passes both tests.
    if (miles >= 100)
        add_sample(first_digit_sample + miles / 100 % 10);
    if (miles >= 10)
        add_sample(first_digit_sample + miles / 10 % 10);
    add_sample(first_digit_sample + miles % 10);
    // Below one mile the digit spoken is 0, and a different sample follows it.
    add_sample(b.miles < 1.0 ? 698 : 699);
    add_sample(507);
    // Whole thousands, rounded down: 23500 ft is 6016000 units, which gives 23 and the digits 2
    // and 3.
    int32_t thousands = threat->world->z / one_thousand_ft;
    if (thousands / 10 % 10)
        add_sample(first_digit_sample + thousands / 10 % 10);
    add_sample(first_digit_sample + thousands % 10);
    add_sample(radio_out);
    speak_sound_list();
    return 1;
}

// The side of the player's target: 1 allied, 2 enemy, 3, 0 neutral; -1 when it has no object to
// take a side from.
static int32_t player_target_side()
{
    const target_handle* t = &current_target;
    if (!t->object)
        return -1;
    // Ground objects keep their side in bits 1 and 2, mobile ones in bits 9 and 10. The kind must
    // be checked before the cast, as the pointer itself does not tell them apart.
    if (t->type == target_kind_ground_object)
        return ground_object_flags(static_cast<const ground_object_entry*>(t->object)) >> 1 & 3;
    if (t->type == target_kind_mobile_object)
        return static_cast<int32_t>(static_cast<const object_3d_instance*>(t->object)->flags >> 9 & 3);
    return -1;
}

int32_t target_identity_check(int32_t)
{
    begin_sound_list();
    add_sample(awacs_call_sign);
    add_sample(319);
    int32_t side = player_target_side();
    add_sample(radio_break);
    // No side could be read: says one of two samples and reports failure.
    if (side < 0) {
        add_sample(random_of(513, 2));
        add_sample(radio_out);
        speak_sound_list();
        return 0;
    }
    add_sample(504);
    // Allied picks 509 or 510, enemy 511, and sides 0 and 3 share 512.
    add_sample(side == 1 ? random_of(509, 2) : side == 2 ? 511 : 512);
    add_sample(radio_out);
    speak_sound_list();
    return 1;
}

// ---- Buttons --------------------------------------------------------------------------------------

static int32_t command_reply(int32_t carried_out) { return carried_out ? random_of(330, 3) : random_of(333, 2); }

// Gives the order to each wingman that can take it and speaks one reply for all, which is positive
// if at least one carried it out. Selectability is tested again, since it may have changed since
// the page was drawn.
static void order_all_wingmen()
{
    begin_sound_list();
    add_sample(279);
    add_sample(command_sample(current_wingman_command_fp));
    add_sample(radio_break);
    int32_t any = 0;
    for (int32_t n = 2; n <= wingmen + 1; n++)
        if (is_selectable_wingman(get_wingman(n)) && current_wingman_command_fp(n))
            any = 1;
    add_sample(command_reply(any));
    add_sample(radio_out);
    speak_sound_list();
}

static void order_one_wingman(int32_t wingman)
{
    begin_sound_list();
    // Wingmen 2 to 8 are addressed with samples 295 to 301 and answer with 335 to 341, just above
    // the two refusals, 333 and 334.
    add_sample(293 + wingman);
    add_sample(command_sample(current_wingman_command_fp));
    add_sample(radio_break);
    add_sample(333 + wingman);
    // The order is carried out here, while the list is being built, because its result picks the
    // reply.
    add_sample(command_reply(current_wingman_command_fp(wingman)));
    add_sample(radio_out);
    speak_sound_list();
}

// Handles buttons 1 up to the number of page rows. A command goes in two presses: the first picks
// it and switches to the selection page, the second picks who gets it. Formation and AWACS rows
// act at once.
void send_wingman_message(int32_t button)
{
    if (button < 1 || button > wingman_page_rows)
        return;
    // 1.
    if (static_cast<int64_t>(game_clock_time) - last_time_sent_message < button_debounce)
        return;
    // Taken before the availability test, so a press on a dead button also starts the one-second
    // wait.
    last_time_sent_message = game_clock_time;
    if (!(current_commands_available & (1 << (button - 1))))
        return;
    int32_t page = current_wingman_display_mode;
    int32_t row = button - 1;
    switch (page) {
    // 2.
    case wingman_page_manoeuvres:
    // Picking a row only stores the order and moves to the selection page; nothing is sent yet.
    case wingman_page_combat:
        if (row >= wingman_display_mode_data[page].count)
            return;
        current_wingman_command_text = wingman_display_mode_data[page].texts[row];
        current_wingman_command_fp = wingman_display_mode_data[page].handlers[row];
        last_wingman_display_mode = page;
        current_wingman_display_mode = backup_current_wingman_display_mode = wingman_page_selection;
        return;
    // 3-4.
    case wingman_page_formations:
    // These handlers take no wingman, hence the 0, and speak for themselves. The selection page is
    // not involved.
    case wingman_page_awacs:
        if (row >= wingman_display_mode_data[page].count)
            return;
        if (page == wingman_page_formations)
            current_formation_string = wingman_display_mode_data[page].texts[row];
        wingman_display_mode_data[page].handlers[row](0);
        return;
    // 5-6.
    case wingman_page_selection:
        // Past this point the button is the wingman's number, and button 1, which would be the
        // player, means all of them.
        if (!current_wingman_command_fp || button > wingmen + 1)
            return;
        if (button == 1)
            order_all_wingmen();
        else
            order_one_wingman(button);
        return;
    default:
        return;
    }
}

// ---- Drawing --------------------------------------------------------------------------------------
// The page's window runs -1000..1000 both ways; positions are written as the distance from the
// lower left corner in thousandths, 2000 being the whole width or height.

constexpr int32_t window_half = 1000;
// Five rows from 1571 end at 999, and seven wingman lines from 1429 end at 571, both inside the
// window.
constexpr int32_t row_step = 143;
// Width of one character in window units, which ties the centring to the small font set by the
// page drawing.
constexpr int32_t centring_per_character = 57;

// The up-front control's display colours, as the display computed them for this frame.
static uint16_t foreground_colour() { return COL_MFD_G16; }
static uint16_t title_colour() { return COL_MFD_Y10; }
static uint16_t unavailable_colour() { return GetRGBColour(50, 50, 50); }

// Shifts from the 0 to 2000 of the layout to the window's own range: x 143 becomes -857.
static void print_at(int32_t x, int32_t y, const char* text, uint16_t colour)
{
    set_2d_text_position(x - window_half, y - window_half);
    set_text_colour(colour);
    print_text_string(text);
}

static void print_centred(int32_t y, const char* text, uint16_t colour)
{
    // COMBAT has 6 characters, 342 units wide; half of that, 171, puts its start at 829, the same
    // place the fixed title uses.
    int32_t length = static_cast<int32_t>(std::strlen(text));
    print_at(window_half - length * centring_per_character / 2, y, text, colour);
}

// A small filled triangle pointing left or right, centred on the point.
static void draw_arrow(int32_t x, int32_t y, int32_t direction)
{
    // Half sizes, so an arrow is 100 wide and 80 high. The direction, -1 or 1, mirrors it by
    // moving the tip to the other side.
    constexpr int32_t half_width = 50, half_height = 40;
    x -= window_half;
    y -= window_half;
    vertex_record tip{}, top{}, bottom{};
    tip.x = x + direction * half_width;
    tip.y = y;
    top.x = bottom.x = x - direction * half_width;
    top.y = y + half_height;
    bottom.y = y - half_height;
    // Clockwise on the screen whichever way it points.
    if (direction > 0) {
        top.next = &tip;
        tip.next = &bottom;
        fill_2d_rgb_polygon(&top, foreground_colour());
    } else {
        bottom.next = &tip;
        tip.next = &top;
        fill_2d_rgb_polygon(&bottom, foreground_colour());
    }
}

static void draw_arrows(int32_t with_forward)
{
    draw_arrow(214, 1786, -1);
    if (with_forward)
        draw_arrow(1786, 1786, 1);
}

static void draw_title()
{
    if (current_wingman_display_mode == wingman_page_awacs)
        print_at(629, 1857, awac_commands, title_colour());
    else
        print_at(571, 1857, tarsel_commands, title_colour());
}

// The AWACS page needs a living AWACS; the rest need at least one drone behind the player in the
// list, even a dead one.
static int32_t page_available(int32_t page)
{
    if (page == wingman_page_awacs)
        return is_there_a_awacs_out_there();
    return user_drone && user_drone->next;
}

// snprintf cuts a line that is too long for the buffer, so a long status text in some language is
// shortened rather than overrunning it.
static void wingman_line_text(char* out, size_t size, int32_t number, const drone_record* d)
{
    std::snprintf(out, size, wingman_line, number, current_wingman_status(d), current_wingman_distance(d));
}

void show_wingman_status_page()
{
    print_at(600, 1714, wingman_status_title, title_colour());
    int32_t y = 1429;
    int32_t number = 2;
    for (drone_record* d = user_drone ? user_drone->next : nullptr; d && number <= wingmen + 1; d = d->next) {
        char line[80];
        wingman_line_text(line, sizeof line, number++, d);
        print_at(143, y, line, foreground_colour());
        y -= row_step;
    }
    // The page only informs, so no button is accepted while it is up.
    current_commands_available = 0;
    draw_arrows(1);
}

// Lists the flight and builds the button mask in the same pass, so that what is drawn bright is
// what can be pressed. Those who cannot take an order keep their line in grey, and the numbers
// stay put.
void show_available_wingman_for_command()
{
    print_centred(1714, current_wingman_command_text, title_colour());
    int32_t mask = 0, selectable = 0;
    int32_t y = 1429;
    int32_t number = 2;
    for (drone_record* d = user_drone ? user_drone->next : nullptr; d && number <= wingmen + 1; d = d->next) {
        char line[80];
        wingman_line_text(line, sizeof line, number, d);
        int32_t can = is_selectable_wingman(d);
        print_at(143, y, line, can ? foreground_colour() : unavailable_colour());
        if (can) {
            // Wingman 4 sets bit 3, which is button 4. Bit 0 stays free for the choice of all.
            mask |= 1 << (number - 1);
            selectable++;
        }
        number++;
        y -= row_step;
    }
    // Offered from two selectable wingmen up; for a single one the separate button does the same.
    if (selectable > 1) {
        print_at(143, 1571, all_available, foreground_colour());
        mask |= 1;
    }
    current_commands_available = mask;
    draw_arrows(0);
}

// Set by each page drawing and cleared when the report text is printed, so the text appears at
// most once per drawing and not at all while no page is drawn.
static int32_t awacs_response_armed;

void draw_current_wingman_page_information(const wingman_page_area& area)
{
    set_2d_viewport_and_window(area.x, area.y, area.width, area.height, -window_half, -window_half, window_half,
                               window_half);
    // Clearing comes after the viewport is set, which limits it to the page's area, and before any
    // text is put down.
    clear_2d_rgb_viewport(GetRGBColour(0, 8, 0));
    set_text_font(&rgb_3x5);
    awacs_response_armed = 1;
    draw_title();
    int32_t page = current_wingman_display_mode;
    // 2.
    switch (page) {
    case wingman_page_manoeuvres: print_at(714, 1714, manoeuvres_title, title_colour()); break;
    case wingman_page_combat: print_at(829, 1714, combat_title, title_colour()); break;
    case wingman_page_formations: {
        char title[64];
        std::snprintf(title, sizeof title, formations_title, current_formation_string);
        print_centred(1714, title, title_colour());
        break;
    }
    // Status and selection return at once because they set their own button mask and arrows, which
    // the code below would overwrite.
    case wingman_page_status: show_wingman_status_page(); return;
    case wingman_page_selection: show_available_wingman_for_command(); return;
    default: break;
    }
    // Guards the table index below against a page number that has no entry.
    if (page < 0 || page >= wingman_pages)
        return;
    // 3.
    const wingman_display_page& rows = wingman_display_mode_data[page];
    int32_t available = page_available(page);
    // Four rows give 15, the bits of buttons 1 to 4. An unavailable page keeps its rows on show in
    // grey but accepts no button.
    current_commands_available = available ? (1 << rows.count) - 1 : 0;
    // 4.
    draw_arrows(1);
    uint16_t colour = available ? foreground_colour() : unavailable_colour();
    for (int32_t i = 0; i < rows.count; i++)
        print_at(143, 1571 - i * row_step, rows.texts[i], colour);
}

// Must run after the page drawing, which arms it. Prints whatever the last report left in the
// buffer, an empty string after initialisation.
void draw_awacs_last_response_to_screen_cos_we_ant_done_the_speech_yet_and_i_couldnt_call_this_in_gameloop_cos_the_file_was_locked_out_as_usual()
{
    if (!awacs_response_armed)
        return;
    awacs_response_armed = 0;
    set_text_font(&rgb_3x5);
    set_text_colour(GetRGBColour(255, 255, 255));
    text_x_position = 100;
    text_y_position = 0;
    print_text_string(my_buf);
}

} // namespace skarn
