// source/avionics/comms.h
#pragma once
#include <cstdint>

namespace skarn {

// The comms panel: the status line to the pilot, three text lines in the up-front control's
// scratch pad. Any part of the game posts a message of a priority for a life; the panel keeps
// at most 16, ordered by priority, shows the first three, and drops a message once its life
// has run out while it was on show. "Changing" messages show the caller's own string and stay
// until withdrawn. With nothing queued the lines show the quick-start status, or the next
// waypoint and the selected airfield.
//
// Priorities in use: 1 advisories, 2 status, 3 failures and cautions, 4 the landing aborts and
// the collision scan's warnings. Lives are in game ticks (1/200 s): 200, 400 or 2000.

constexpr int32_t comms_message_records = 16;
constexpr int32_t comms_text_size = 32;         // a text of 31 characters and its terminator
constexpr int32_t comms_prefix_size = 17;

struct comms_message {
    comms_message* next;            // null at the tail
    comms_message* prev;            // null at the head
    char text[comms_text_size];
    int32_t life;                   // ticks left on show; 0 or less marks a free record
    int32_t shown;                  // one of the three lines on display
    int32_t changing;               // shows changing_text and never expires
    int32_t priority;               // larger first
    int32_t updating_id;            // prefix number of an updating message, else 0
    const char* changing_text;      // the caller's string of a changing message, else null
};

// All 16 records always form one list: the queued messages first, by descending priority and
// within a priority in the order they came, then the free records.
extern comms_message* comms_first_message;
extern comms_message* ptr_last_in_list;
extern int32_t number_comms_messages;           // queued, 0 .. 16

// The display lines, each at most 31 characters.
extern char comms_panel_string1[comms_text_size];
extern char comms_panel_string2[comms_text_size];
extern char comms_panel_string3[comms_text_size];

// Prefixes of the updating messages by id: 0 none, 1 "Bandit At ", 2 "Test: ".
extern char updateable_messages_strings[3][comms_prefix_size];

// Flight start, networked restart and the autoland sequence: every message dropped, the
// prefixes filled and each line 17 spaces. The records are static: nothing is allocated.
void initialise_comms_panel();
// Flight end: the queue emptied.
void free_comms_panel_memory();

// Queues a copy of the text (at most 31 characters are kept). With 16 queued it is lost.
void add_comms_panel_message(const char* text, int32_t priority, int32_t life);
// Queues a message that shows the caller's string itself, so the string must outlive the
// message (its contents may change while shown). Queued once: a second call with an equal
// text does nothing. It never expires; remove_comms_panel_changing_message withdraws it.
void add_comms_panel_changing_message(const char* text, int32_t priority);
void remove_comms_panel_changing_message(const char* text);
// Queues prefix id + text, or rewrites the queued message of that id (new text and life, its
// place kept). Ids outside 0 .. 2 are ignored.
void add_comms_panel_updateing_message(int32_t id, int32_t priority, const char* text, int32_t life);

// Each simulation step: the messages on show lose frame_time x 200 ticks (at least 1), and
// those whose life ran out are dropped. Messages not on show, and changing ones, keep theirs.
void update_comms_panel();
// Composes the three display lines; the up-front control calls it each time it draws its
// scratch pad. It marks the messages it shows, so only drawn messages expire. While the comms
// are failed the lines are noise and no message is on show, so none expires.
void set_up_strings();

// The trace of the messages posted, for the debug monitor and the call log: the last text
// given to add_comms_panel_message with its priority and life, and the count posted.
extern const char* last_comms_panel_message;
extern int32_t last_comms_panel_priority, last_comms_panel_life, comms_panel_messages;

} // namespace skarn
