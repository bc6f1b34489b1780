// source/avionics/comms.cpp
#include "source/avionics/comms.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/maths/random.h"
#include "source/avionics/faults.h"
#include "source/avionics/ilsbeacn.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/topten.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps a priority queue of pilot messages in a fixed pool of records and turns its head into
// three lines of text. Posting takes the first free record, fills it and moves it forward to its
// place; dropping one sends it back to the tail, so queued records stay ahead of free ones.
// Drawing and ageing work together through the shown flag: set_up_strings sets it on the messages
// it displays, and update_comms_panel takes life only from those. initialise_comms_panel has to
// run first, because until the list is built the posting calls find a null head and queue nothing.
comms_message* comms_first_message;
comms_message* ptr_last_in_list;
int32_t number_comms_messages;

char comms_panel_string1[comms_text_size];
char comms_panel_string2[comms_text_size];
char comms_panel_string3[comms_text_size];

char updateable_messages_strings[3][comms_prefix_size];

const char* last_comms_panel_message;
int32_t last_comms_panel_priority, last_comms_panel_life, comms_panel_messages;

static comms_message comms_messages[comms_message_records];

// The garbling generator's state: 0 at program start and never reseeded, so the noise runs on
// from one flight to the next.
static uint32_t comms_random_seed;

static const char blank_line[] = "                 ";     // 17 spaces

// ---- The list -----------------------------------------------------------------------------------

static void empty_message_list()
{
    // Clearing a record sets its life to 0, which marks it free, and the links then chain the pool
    // in array order.
    for (int32_t i = 0; i < comms_message_records; i++) {
        comms_message& m = comms_messages[i];
        m = {};
        m.prev = i > 0 ? &comms_messages[i - 1] : nullptr;
        m.next = i + 1 < comms_message_records ? &comms_messages[i + 1] : nullptr;
    }
    comms_first_message = &comms_messages[0];
    ptr_last_in_list = &comms_messages[comms_message_records - 1];
    number_comms_messages = 0;
}

static void unlink(comms_message* m)
{
    // A missing neighbour means the record was the head or the tail, so the matching list pointer
    // moves instead.
    if (m->prev)
        m->prev->next = m->next;
    else
        comms_first_message = m->next;
    if (m->next)
        m->next->prev = m->prev;
    else
        ptr_last_in_list = m->prev;
    m->prev = m->next = nullptr;
}

static void insert_before(comms_message* m, comms_message* place)
{
    // The record must already be unlinked, since its old links are overwritten here without
    // mending its former neighbours.
    m->prev = place->prev;
    m->next = place;
    if (place->prev)
        place->prev->next = m;
    else
        comms_first_message = m;
    place->prev = m;
}

// A dropped record goes to the tail, behind the free ones.
static void delete_message(comms_message* m)
{
    m->updating_id = 0;
    // The tail is already in place, and unlinking it would move ptr_last_in_list, which the code
    // below relies on.
    if (m == ptr_last_in_list)
        return;
    unlink(m);
    // unlink left next null, so the record can end the list as it is.
    m->prev = ptr_last_in_list;
    ptr_last_in_list->next = m;
    ptr_last_in_list = m;
}

// The newly filled record moves in front of the first message of a lower priority, so it
// queues behind every message of its own priority or higher.
static void sort_message(comms_message* m)
{
    // With priorities 3, 2, 2, 1 queued, a new 2 passes the first three and goes in before the 1.
    // Reaching the record itself means nothing ahead is lower, so it stays where it was filled,
    // right behind the queue.
    for (comms_message* r = comms_first_message; r && r != m; r = r->next) {
        if (r->priority < m->priority) {
            unlink(m);
            insert_before(m, r);
            break;
        }
    }
    ptr_last_in_list->next = nullptr;
}

static comms_message* first_free_message()
{
    // Because free records follow the queued ones, the first hit is also the slot directly behind
    // the last message.
    for (comms_message* m = comms_first_message; m; m = m->next)
        if (m->life <= 0)
            return m;
    return nullptr;
}

static void copy_text(char* line, const char* text)
{
    std::snprintf(line, comms_text_size, "%s", text);
}

// A record is free while its life is 0 or less, so a queued one keeps at least 1.
static void fill_message(comms_message* m, const char* prefix, const char* text, int32_t priority, int32_t life,
                         int32_t updating_id)
{
    // A reused record may still carry its former message's state, so each field other than the
    // links is set again.
    m->shown = 0;
    m->changing = 0;
    m->changing_text = nullptr;
    m->updating_id = updating_id;
    m->life = life > 0 ? life : 1;
    m->priority = priority;
    // Prefix and text share the 31 characters: after the 10 of "Bandit At ", 21 remain for the
    // text.
    std::snprintf(m->text, comms_text_size, "%s%s", prefix, text);
}

// ---- Messages -----------------------------------------------------------------------------------

void initialise_comms_panel()
{
    note_call("initialise_comms_panel");
    empty_message_list();
    copy_text(updateable_messages_strings[0], "");
    copy_text(updateable_messages_strings[1], "Bandit At ");
    copy_text(updateable_messages_strings[2], "Test: ");
    copy_text(comms_panel_string1, blank_line);
    copy_text(comms_panel_string2, blank_line);
    copy_text(comms_panel_string3, blank_line);
}

// The pool is relinked rather than released, so the head stays valid and a later post still
// queues.
void free_comms_panel_memory() { empty_message_list(); }

void add_comms_panel_message(const char* text, int32_t priority, int32_t life)
{
    if (!text)
        return;
    // The trace is taken before the checks for room, so a message lost to a full queue is still
    // counted. It keeps the caller's pointer, not a copy.
    last_comms_panel_message = text;
    last_comms_panel_priority = priority;
    last_comms_panel_life = life;
    comms_panel_messages++;
    note_call("add_comms_panel_message", text);
    if (!comms_first_message || number_comms_messages >= comms_message_records)
        return;
    comms_message* m = first_free_message();
    if (!m)
        return;
    fill_message(m, "", text, priority, life, 0);
    number_comms_messages++;
    sort_message(m);
}

void add_comms_panel_changing_message(const char* text, int32_t priority)
{
    if (!text || !comms_first_message || number_comms_messages >= comms_message_records)
        return;
    // One walk does both jobs: it looks for an equal text among the queued messages and stops on
    // the first free record, which is then used.
    comms_message* m = comms_first_message;
    for (; m && m->life > 0; m = m->next)
        if (m->changing_text && std::strcmp(m->changing_text, text) == 0)
            return;
    if (!m)
        return;
    // A life of 1 only marks the record as taken, since update_comms_panel skips changing
    // messages.
    fill_message(m, "", "", priority, 1, 0);
    m->changing = 1;
    m->changing_text = text;
    number_comms_messages++;
    sort_message(m);
}

void remove_comms_panel_changing_message(const char* text)
{
    if (!text)
        return;
    comms_message* m = comms_first_message;
    // Texts are compared by content, so the caller may pass a different pointer to an equal
    // string.
    for (int32_t i = 0; m && i < number_comms_messages; i++, m = m->next) {
        if (m->changing && m->changing_text && std::strcmp(m->changing_text, text) == 0) {
            // Life has to be 0 before the record joins the free ones, or first_free_message would
            // pass over it.
            m->life = m->shown = m->changing = m->priority = 0;
            m->changing_text = nullptr;
            delete_message(m);
            number_comms_messages--;
            return;
        }
    }
}

void add_comms_panel_updateing_message(int32_t id, int32_t priority, const char* text, int32_t life)
{
    if (!text || id < 0 || id > 2 || !comms_first_message)
        return;
    const char* prefix = updateable_messages_strings[id];
    // Id 0 is every plain message's: only a real id names one to rewrite.
    comms_message* m = comms_first_message;
    for (int32_t i = 0; id != 0 && m && i < number_comms_messages; i++, m = m->next) {
        if (m->updating_id == id) {
            // Only life and text change; the priority argument is ignored here, and the message
            // keeps its place and its shown flag.
            m->life = life > 0 ? life : 1;
            std::snprintf(m->text, comms_text_size, "%s%s", prefix, text);
            return;
        }
    }
    if (number_comms_messages >= comms_message_records)
        return;
    m = first_free_message();
    if (!m)
        return;
    fill_message(m, prefix, text, priority, life, id);
    number_comms_messages++;
    sort_message(m);
}

void update_comms_panel()
{
    // The fraction is dropped: a step of 1/32 s gives 6.25, so 6 ticks. The floor of 1 keeps very
    // short steps from leaving messages on show for good.
    int32_t d = static_cast<int32_t>(frame_time * 200.0);
    if (d < 1)
        d = 1;
    comms_message* m = comms_first_message;
    // The count is taken beforehand because number_comms_messages falls as messages are dropped
    // inside the loop.
    int32_t queued = number_comms_messages;
    for (int32_t i = 0; m && i < queued; i++) {
        // Read before any drop, since delete_message relinks the record at the tail and its next
        // no longer leads through the queue.
        comms_message* next = m->next;
        if (m->shown && !m->changing) {
            m->life -= d;
            if (m->life <= 0) {
                m->life = m->shown = m->priority = 0;
                delete_message(m);
                number_comms_messages--;
            }
        }
        m = next;
    }
}

// ---- Display lines ------------------------------------------------------------------------------

__attribute__((format(printf, 2, 3))) static void format_line(char* line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, comms_text_size, format, arguments);
    va_end(arguments);
}

// 12 to 19 characters of codes 32 to 90.
static void garble_line(char* line)
{
    // At most 19 characters and the terminator, well inside the 32 of a line.
    int32_t length = skarn::rand() % 8 + 12;
    for (int32_t i = 0; i < length; i++)
        line[i] = static_cast<char>(lcg_random(&comms_random_seed) % 59 + 32);
    line[length] = 0;
}

static void show_messages()
{
    char* lines[3] = {comms_panel_string1, comms_panel_string2, comms_panel_string3};
    // Emptied first, so with fewer than three messages the unused lines hold no old text.
    for (char* line : lines)
        line[0] = 0;
    comms_message* m = comms_first_message;
    for (int32_t i = 0; m && i < number_comms_messages; i++, m = m->next) {
        // A message pushed to fourth place by a more urgent one loses its flag, so it stops ageing
        // until it is drawn again.
        m->shown = i < 3;
        if (i < 3)
            copy_text(lines[i], m->changing ? m->changing_text : m->text);
    }
}

static void show_quick_start_status()
{
    copy_text(comms_panel_string1, " --QUICKSTART--");
    format_line(comms_panel_string2, "SCORE:%11d", quick_start_score);
    // An index outside the table, or a null entry, shows as blanks after "WPN:".
    const char* name = current_weapon >= 0 && current_weapon < weapon_name_count ? weapon_names[current_weapon] : nullptr;
    format_line(comms_panel_string3, "WPN:%13s", name ? name : "");
}

static void show_navigation()
{
    const waypoint_record* w = user_drone ? user_drone->current_waypoint : nullptr;
    // Integer division drops fractions: a speed of 108000 shows as 250 Kt and a z of 25600 as 100
    // Ft.
    if (w)
        format_line(comms_panel_string1, " %c:%4dKt:%5dFt", w->letter, w->speed / 432, w->z / 256);
    else
        copy_text(comms_panel_string1, blank_line);
    char name[airfield_text_size], frequency[airfield_text_size], runway[airfield_text_size];
    get_airfield_name(name);
    get_airfield_freq(frequency);
    get_airfield_runway(runway);
    format_line(comms_panel_string2, "%s %s %s", name, frequency, runway);
}

// While the comms are failed no message is on show, not even one shown before the failure, so
// none expires until the lines come back.
static void hide_messages()
{
    comms_message* m = comms_first_message;
    for (int32_t i = 0; m && i < number_comms_messages; i++, m = m->next)
        m->shown = 0;
}

void set_up_strings()
{
    // The order sets precedence: a comms failure hides even queued messages, and messages in turn
    // replace the quick-start or navigation lines.
    if (skarn_fault_bit(fault_comms)) {
        hide_messages();
        garble_line(comms_panel_string1);
        garble_line(comms_panel_string2);
        garble_line(comms_panel_string3);
    } else if (number_comms_messages > 0) {
        show_messages();
    } else if (get_game_flow() == game_flow_quick_start) {
        show_quick_start_status();
    } else {
        show_navigation();
    }
}

} // namespace skarn
