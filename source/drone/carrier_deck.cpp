// source/drone/carrier_deck.cpp
#include "source/drone/carrier_deck.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "library/debug/debug.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"

namespace skarn {

// Keeps the objects on a carrier's deck in two forms: a linked list of mission nodes, edited in
// feet, knots and degrees, and the fixed slot tables used in flight. A carrier drone must be
// registered before nodes can be added to its list; an aircraft can be given a reserved node
// later, by number. The assign functions then copy nodes into free slots, which must first have
// been emptied by clear_carrier_data. assign_dependencies comes last, because it turns node
// numbers into slot indexes. Both forms are global state, so there is one carrier at a time.
carrier_deck_record carrier_contents;
// The single entry holds the list head and its owner. A null carrier means that no carrier is
// registered, and it is tested before a new one is accepted.
carrier_table_entry carrier_mission_carrier_data[1];

// The sizes add up to the 41 outline nodes. A polygon's first point is the sum of the sizes before
// it: the third starts at 4 + 4 = 8 and takes points 8 to 14. A changed size therefore shifts
// every later polygon.
const int32_t deck_outline_polygon_sizes[deck_outline_polygons] = {4, 4, 7, 4, 4, 4, 3, 3, 3, 5};
// Adjoining polygons repeat their shared corners instead of indexing them. The point -17280, 75008
// stands in the first three, so moving a corner means editing each copy or a gap opens in the
// deck.
const int32_t deck_outline_points[deck_outline_nodes][2] = {
    {-17280, 75008}, {-13568, 139008}, {13568, 139008}, {17408, 74112},
    {-31360, 12544}, {-35712, 27648}, {-35712, 51968}, {-17280, 75008},
    {31872, 54400}, {27008, -95488}, {-18560, -101248}, {-31360, -70784}, {-31360, 12544},
    {-17280, 75008}, {17408, 74112},
    {24320, -118016}, {17664, -124160}, {-18560, -101248}, {27008, -95488},
    {17664, -124160}, {19072, -133888}, {-14208, -135808}, {-18560, -101248},
    {-18560, -101248}, {-31872, -97152}, {-31872, -94592}, {-31360, -70784},
    {29824, -90624}, {25504, -90624}, {29824, 53760},
    {0, 7936}, {3840, -7680}, {-3840, -7680},
    {0, 1280}, {5632, -3712}, {-5632, -3712},
    {26752, -31744}, {26752, -52992}, {23168, -52992}, {20352, -39424}, {20352, -31744},
};

static const char deck_path[] = "\\source\\drone\\carrier_deck";

// The line number comes from the caller, so that the log points at the failed check and not at
// this helper. Callers still return a failure value after it.
static void fatal(const char* text, int line)
{
    debug_log_fatal_long("%s", deck_path, line, text);
}

drone_record* get_carrier_drone()
{
    return carrier_contents.carrier;
}

// Object numbers outside these groups give none, which also covers the 0 used for a node without a
// drone. A new deck object must be entered here before the list functions accept it or give it
// zones.
int32_t get_carrier_object_kind(int32_t object)
{
    switch (object) {
    case 64: case 225: case 453: case 990:
        return carrier_kind_aircraft;
    case 916: case 1307: case 1658: case 1661: case 1673:
        return carrier_kind_crew;
    case 1376:
        return carrier_kind_tractor;
    case 1250:
        return carrier_kind_carrier;
    default:
        return carrier_kind_none;
    }
}

// The carrier table entry of a carrier drone; any other drone is fatal.
static carrier_table_entry* entry_of(drone_record* carrier, const char* text, int line)
{
    // The null test comes first because an empty table also holds a null carrier, and the two
    // would otherwise match.
    if (!carrier || carrier_mission_carrier_data[0].carrier != carrier) {
        fatal(text, line);
        return nullptr;
    }
    return &carrier_mission_carrier_data[0];
}

// Returns 0 on success and -1 when the entry is taken, even by the same drone. Registering starts
// with an empty list.
int32_t initialise_carrier_object_data(drone_record* drone)
{
    if (carrier_mission_carrier_data[0].carrier)
        return -1;
    carrier_mission_carrier_data[0] = {nullptr, drone};
    return 0;
}

int32_t create_aircraft_carrier(drone_record* drone)
{
    set_drone_formation_type(drone, 164);
    // The loop rereads first_member each time, so it ends only because destroying a member takes
    // it off the carrier's list.
    while (drone->first_member)
        destroy_simple_drone(drone->first_member);
    set_drone_object_number(drone, 1250);
    // Turns the 0 of a successful registration into 1. On a 0 result the drone has already lost
    // its members and changed its object number.
    return initialise_carrier_object_data(drone) == 0 ? 1 : 0;
}

// Frees the nodes and their zones but not the drones they point to. The caller's head becomes
// null, so a second call finds an empty list.
void destroy_carrier_mission_carrier_data(carrier_mission_object** head)
{
    for (carrier_mission_object* n = *head; n;) {
        // The link is read before the node is freed.
        carrier_mission_object* next = n->next;
        destroy_zone(&n->small_zone);
        destroy_zone(&n->large_zone);
        delete n;
        n = next;
    }
    *head = nullptr;
}

void initialise_carrier_mission_data()
{
    // The nodes must be freed before the entry is cleared below, which would lose the only pointer
    // to them.
    destroy_carrier_mission_carrier_data(&carrier_mission_carrier_data[0].first);
    carrier_mission_carrier_data[0] = {};
    for (int i = 0; i < zone_table_size; ++i) {
        carrier_contents.zones.small_zone_table[i] = nullptr;
        carrier_contents.zones.zone_table[i] = nullptr;
    }
}

static int32_t count_nodes(const carrier_mission_object* n)
{
    int32_t c = 0;
    for (; n; n = n->next)
        ++c;
    return c;
}

// The kind's zone templates copied into a node.
static void give_zones(carrier_mission_object* n, int32_t kind)
{
    // Old zones are released first, so this serves a new zero-filled node as well as one that
    // already has zones. Kinds other than aircraft and crew keep the freshly initialised zones,
    // with no template copied in.
    destroy_zone(&n->small_zone);
    destroy_zone(&n->large_zone);
    first_time_initialise_zone(&n->small_zone);
    first_time_initialise_zone(&n->large_zone);
    if (kind == carrier_kind_aircraft) {
        copy_zone(&generic_plane_boundary_polygon_small, &n->small_zone);
        copy_zone(&generic_plane_boundary_polygon_large, &n->large_zone);
    } else if (kind == carrier_kind_crew) {
        copy_zone(&generic_bloke_boundary_polygon_small, &n->small_zone);
        copy_zone(&generic_bloke_boundary_polygon_large, &n->large_zone);
    }
    // A mission node's zones have no owning slot yet, hence the null. copy_slot_zones repeats this
    // step with the slot.
    setup_zone_polygon(&n->small_zone, nullptr);
    setup_zone_polygon(&n->large_zone, nullptr);
}

// Appends a node at the tail; null when the list is full.
static carrier_mission_object* append_node(carrier_table_entry* entry, drone_record* drone,
                                           int32_t x, int32_t y, int32_t heading, int32_t speed,
                                           int32_t state, int32_t dependency, int32_t kind)
{
    // The limit of 53 equals 16 crew, 5 tractor and 32 aircraft slots together. It does not limit
    // each kind: a 17th crew member fits in the list but fails later in claim_slot.
    if (count_nodes(entry->first) >= max_carrier_objects)
        return nullptr;
    carrier_mission_object* n = new (std::nothrow) carrier_mission_object{};
    if (!n)
        return nullptr;
    carrier_mission_object* last = entry->first;
    while (last && last->next)
        last = last->next;
    n->prev = last;
    // Numbers rise along the list, and remove_node closes any gap, so a node's number is also its
    // position counted from 0.
    n->number = last ? last->number + 1 : 0;
    n->flags = 1;
    n->drone = drone;
    n->x = x, n->y = y, n->speed = speed, n->heading = heading;
    n->state = state, n->dependency = dependency;
    give_zones(n, kind);
    if (last)
        last->next = n;
    else
        entry->first = n;
    return n;
}

int32_t add_drone_to_carrier_formation(drone_record* carrier, int32_t object, int32_t x, int32_t y,
                                       int32_t heading, int32_t speed, int32_t state,
                                       int32_t dependency)
{
    carrier_table_entry* entry = entry_of(carrier, "Can't find carrier for this object", __LINE__);
    // Room is checked before the member drone is created, so that a full list does not leave a
    // drone on the carrier without a node.
    if (!entry || count_nodes(entry->first) >= max_carrier_objects)
        return 0;
    // Aircraft are refused here because they are not members of the carrier. They enter through
    // add_carrier_mission_data or update_aircraft_on_aircraft_carrier.
    if (get_carrier_object_kind(object) != carrier_kind_crew &&
        get_carrier_object_kind(object) != carrier_kind_tractor) {
        fatal("Unrecognised object on carrier", __LINE__);
        return 0;
    }
    drone_record* member = create_simple_drone(carrier);
    set_drone_object_number(member, object);
    if (get_carrier_object_kind(object) == carrier_kind_crew && member->class_record) {
        auto* human = static_cast<human_record*>(member->class_record);
        // A crew member follows the carrier: it loses the leader flag and takes the carrier as its
        // leader.
        human->flags &= ~human_flag_leader;
        human->leader = carrier;
    }
    return append_node(entry, member, x, y, heading, speed, state, dependency,
                       get_carrier_object_kind(object)) ? 1 : 0;
}

int32_t add_carrier_mission_data(drone_record* carrier, int32_t x, int32_t y, int32_t heading,
                                 int32_t speed, int32_t state, int32_t dependency)
{
    carrier_table_entry* entry = entry_of(carrier, "Can't find carrier for this object", __LINE__);
    if (!entry)
        return 0;
    // Reserves a place without a drone. The aircraft is filled in later by
    // initialise_aircraft_on_aircraft_carrier, which finds the node by its number.
    return append_node(entry, nullptr, x, y, heading, speed, state, dependency,
                       carrier_kind_aircraft) ? 1 : 0;
}

static drone_record* drone_with_id(int32_t id)
{
    // Looks only at the drones linked directly in each task's list and returns the first match, or
    // null when there is none.
    for (task_record* t = first_planned_task; t; t = t->next)
        for (drone_record* d = t->first_drone; d; d = d->next)
            if (d->id_number == id)
                return d;
    return nullptr;
}

int32_t initialise_aircraft_on_aircraft_carrier(drone_record* aircraft, int32_t carrier_id,
                                               int32_t number)
{
    drone_record* carrier = drone_with_id(carrier_id);
    if (!carrier || carrier_mission_carrier_data[0].carrier != carrier) {
        fatal("Unable to find carrier for this aircraft", __LINE__);
        return 0;
    }
    carrier_mission_object* n = carrier_mission_carrier_data[0].first;
    while (n && n->number != number)
        n = n->next;
    // A missing node or one that already has a drone gives 0 without a fatal error, so an earlier
    // aircraft is never overwritten.
    if (!n || n->drone)
        return 0;
    n->drone = aircraft;
    return 1;
}

int32_t update_aircraft_on_aircraft_carrier(drone_record* aircraft, int32_t carrier_id)
{
    waypoint_record* first = aircraft->first_waypoint;
    // Refuses only a carrier waypoint that names a different carrier. With carrier_id 7, a
    // waypoint naming 5 gives -1, while one naming 7 or 0 goes on.
    if (first && first->carrier_id != carrier_id && first->carrier_id != 0 &&
        is_carrier_waypoint_type(first->type))
        return -1;
    drone_record* carrier = drone_with_id(carrier_id);
    if (!carrier || carrier_mission_carrier_data[0].carrier != carrier) {
        fatal("Can't find carrier for this aircraft", __LINE__);
        return -1;
    }
    // An aircraft already on the list keeps its node, so repeated calls return the same number and
    // add nothing.
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
        if (n->drone == aircraft)
            return n->number;
    // The new node starts at the deck's origin with state 0 and waits for nobody.
    carrier_mission_object* n = append_node(&carrier_mission_carrier_data[0], aircraft, 0, 0, 0,
                                            0, 0, -1, carrier_kind_aircraft);
    if (!n) {
        fatal("No room for aircraft on carrier!", __LINE__);
        return -1;
    }
    if (first)
        first->carrier_node = n->number;
    return n->number;
}

// Crew are added first, so on an empty list 3 crew and 2 tractors become nodes 0 to 2 and 3 to 4,
// with node 1 the 1307. Results are not checked; once the list is full the remaining calls add
// nothing.
void setup_aircraft_carrier_formation(drone_record* carrier, int32_t crew, int32_t tractors)
{
    for (int32_t i = 0; i < crew; ++i)
        add_drone_to_carrier_formation(carrier, i == 1 ? 1307 : 916, 0, 0, 0, 0, 0, -1);
    for (int32_t i = 0; i < tractors; ++i)
        add_drone_to_carrier_formation(carrier, 1376, 0, 0, 0, 0, 0, -1);
}

// Answers only for the carrier now in the deck record. Any other drone, or null, is fatal and
// gives 0.
binary_angle get_old_carrier_heading(const drone_record* drone)
{
    if (!drone || drone != carrier_contents.carrier) {
        fatal("Human drone unable to find parent carrier.", __LINE__);
        return 0;
    }
    return carrier_contents.old_carrier_heading;
}

// Makes numbers equal to list positions again and moves dependencies along with them. It relies on
// numbers rising along the list: with 0, 1, 3, 4, node 3 becomes 2 before 4 becomes 3, so
// dependents of the old 3 are not mistaken for those of the new one.
void reorder_carrier_mission_data()
{
    carrier_mission_object* first = carrier_mission_carrier_data[0].first;
    int32_t number = 0;
    for (carrier_mission_object* n = first; n; n = n->next, ++number) {
        if (n->number == number)
            continue;
        for (carrier_mission_object* d = first; d; d = d->next)
            if (d->dependency == n->number)
                d->dependency = number;
        n->number = number;
    }
}

// Unlinks and frees a node, releases every object that waited for it and renumbers.
static void remove_node(carrier_table_entry* entry, carrier_mission_object* n)
{
    // Dependents must be released before the renumbering. If node 2 of four went and a dependency
    // on 2 stayed, it would then refer to the former node 3.
    for (carrier_mission_object* d = entry->first; d; d = d->next)
        if (d != n && d->dependency == n->number) {
            d->dependency = -1;
            d->state = 0;
        }
    if (n->prev)
        n->prev->next = n->next;
    else
        entry->first = n->next;
    if (n->next)
        n->next->prev = n->prev;
    destroy_zone(&n->small_zone);
    destroy_zone(&n->large_zone);
    delete n;
    reorder_carrier_mission_data();
}

// Takes off the node only; the aircraft drone itself is left alone. Later nodes move down by one
// number.
void remove_aircraft_from_carrier_data(drone_record* carrier, drone_record* aircraft)
{
    carrier_table_entry* entry = entry_of(carrier, "Can't find carrier for this object", __LINE__);
    if (!entry)
        return;
    carrier_mission_object* n = entry->first;
    while (n && n->drone != aircraft)
        n = n->next;
    if (!n) {
        fatal("Can't find object on this carrier", __LINE__);
        return;
    }
    remove_node(entry, n);
}

static carrier_mission_object* node_numbered(int32_t number)
{
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
        if (n->number == number)
            return n;
    return nullptr;
}

// Removes a crew member or tractor together with its drone and returns 1. Reserved places and
// aircraft give 0 and stay. Numbers above the removed one drop by one, so a caller must fetch
// again any it has kept.
int32_t remove_object_from_carrier_data(int32_t number)
{
    carrier_table_entry* entry = &carrier_mission_carrier_data[0];
    carrier_mission_object* n = node_numbered(number);
    if (!n) {
        fatal("Unable to locate required object", __LINE__);
        return 0;
    }
    const int32_t object = n->drone ? get_drone_object_number(n->drone) : 0;
    const int32_t kind = get_carrier_object_kind(object);
    if (!n->drone || kind == carrier_kind_aircraft)
        return 0;
    if (kind == carrier_kind_crew || kind == carrier_kind_tractor || object == 924) {
        // The drone is looked up among the carrier's own members before it is destroyed, so a node
        // pointing elsewhere ends in the fatal error.
        drone_record* m = entry->carrier ? entry->carrier->first_member : nullptr;
        while (m && m != n->drone)
            m = m->next;
        if (!m) {
            fatal("Unable to find drone to delete!", __LINE__);
            return 0;
        }
        // The drone goes before its node; remove_node does not follow the node's drone pointer.
        destroy_simple_drone(m);
        remove_node(entry, n);
        return 1;
    }
    fatal("Unsupported drone on carrier", __LINE__);
    return 1;
}

int32_t get_carrier_mission_data_string(drone_record* carrier, char* text, int32_t number)
{
    carrier_table_entry* entry = entry_of(carrier, "Can't find carrier to save", __LINE__);
    if (!entry)
        return 0;
    carrier_mission_object* n = node_numbered(number);
    if (!n)
        return 0;
    // Values are written in mission units, with object 0 for a reserved place. A default crew
    // member gives 916,0,0,0,0,0,-1. The buffer needs up to 85 bytes: seven values of at most 11
    // characters, six commas, the newline and the terminator.
    std::sprintf(text, "%d,%d,%d,%d,%d,%d,%d\n", n->drone ? get_drone_object_number(n->drone) : 0,
                 n->x, n->y, n->heading, n->speed, n->state, n->dependency);
    return 1;
}

// The node of the planner's current drone, which must be the carrier.
static carrier_mission_object* planner_node(int32_t number)
{
    drone_record* d = get_current_drone();
    if (!d || carrier_mission_carrier_data[0].carrier != d) {
        fatal("Can't find carrier data for this carrier", __LINE__);
        return nullptr;
    }
    carrier_mission_object* n = node_numbered(number);
    if (!n)
        fatal("Unable to locate required object", __LINE__);
    return n;
}

// Shared by the four text accessors, with the member pointer choosing the field: an x of 120 gives
// the text X: 120 and returns 120. A null text or zero size still returns the value. A missing
// node gives -1, the same as a stored -1.
static int32_t labelled(int32_t number, char* text, size_t size, const char* label,
                        int32_t carrier_mission_object::*field)
{
    carrier_mission_object* n = planner_node(number);
    if (!n)
        return -1;
    if (text && size > 0)
        std::snprintf(text, size, "%s%i", label, n->*field);
    return n->*field;
}

int32_t get_object_initial_x(int32_t number, char* text, size_t size)
{
    return labelled(number, text, size, "X: ", &carrier_mission_object::x);
}
int32_t get_object_initial_y(int32_t number, char* text, size_t size)
{
    return labelled(number, text, size, "Y: ", &carrier_mission_object::y);
}
int32_t get_object_initial_speed(int32_t number, char* text, size_t size)
{
    return labelled(number, text, size, "Speed: ", &carrier_mission_object::speed);
}
int32_t get_object_initial_heading(int32_t number, char* text, size_t size)
{
    return labelled(number, text, size, "Heading: ", &carrier_mission_object::heading);
}
// State and dependency have no text form. A dependency of -1 can mean either no dependency or no
// such node.
int32_t get_object_initial_state(int32_t number)
{
    carrier_mission_object* n = planner_node(number);
    return n ? n->state : -1;
}
int32_t get_object_initial_dependency(int32_t number)
{
    carrier_mission_object* n = planner_node(number);
    return n ? n->dependency : -1;
}

static void set_field(int32_t number, int32_t value, int32_t carrier_mission_object::*field)
{
    // Without a node nothing is written.
    if (carrier_mission_object* n = planner_node(number))
        n->*field = value;
}

void set_object_initial_x(int32_t number, int32_t v) { set_field(number, v, &carrier_mission_object::x); }
void set_object_initial_y(int32_t number, int32_t v) { set_field(number, v, &carrier_mission_object::y); }
void set_object_initial_speed(int32_t number, int32_t v) { set_field(number, v, &carrier_mission_object::speed); }
void set_object_initial_heading(int32_t number, int32_t v) { set_field(number, v, &carrier_mission_object::heading); }
void set_object_initial_state(int32_t number, int32_t v) { set_field(number, v, &carrier_mission_object::state); }
// The value is stored unchecked: a node number, -1 or 31. A number without a node comes to light
// only in assign_dependencies.
void set_object_initial_dependency(int32_t number, int32_t v) { set_field(number, v, &carrier_mission_object::dependency); }

const char* get_object_id_string(int32_t number)
{
    // All calls share this buffer, so the text holds only until the next call. The list writers
    // below copy it into their own line at once.
    static char name[16];
    carrier_mission_object* n = planner_node(number);
    std::snprintf(name, sizeof name, "%d", n && n->drone ? get_drone_object_number(n->drone) : 0);
    return name;
}

// Appends to a text of the given size, never past its end.
static void append_text(char* text, size_t size, const char* add)
{
    size_t used = std::strlen(text);
    // A full buffer is left as it is; otherwise the added text is cut to fit. With size 8, NONE
    // and its newline use 5 bytes, so only US of the next USER goes in before the terminator.
    if (used + 1 >= size)
        return;
    std::snprintf(text + used, size - used, "%s", add);
}

// Builds a menu whose rows match the entries of numbers: row 0 is no dependency, the last row the
// player, and those between the nodes in list order. The array needs room for the nodes plus two,
// at most 55. The numbers are filled in even when the text is cut short.
int32_t get_available_dependencies(char* text, size_t size, int32_t excluded, int32_t* numbers)
{
    if (!text || size == 0)
        return 0;
    text[0] = 0;
    int32_t count = 0;
    append_text(text, size, "NONE\n");
    numbers[count++] = -1;
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
        if (!(n->flags & 1))
            break;
        // The object being edited is left out, so it cannot be chosen to wait for itself.
        if (n->number == excluded)
            continue;
        char line[64];
        // The row shows the number counted from 1, while the array gets the node number: a 916 at
        // node 0 reads 916 (1) and stores 0.
        std::snprintf(line, sizeof line, "%s (%i)\n", get_object_id_string(n->number), n->number + 1);
        append_text(text, size, line);
        numbers[count++] = n->number;
    }
    append_text(text, size, "USER\n");
    numbers[count++] = player_dependency;
    return count;
}

// Listing can change the mission: when no carrier is registered, the planner's current drone is
// made into one. If another drone holds the entry, the result is 0 with an empty text.
int32_t write_carrier_objects_list(char* text, size_t size)
{
    if (!text || size == 0)
        return 0;
    text[0] = 0;
    drone_record* d = get_current_drone();
    if (d && carrier_mission_carrier_data[0].carrier != d) {
        if (carrier_mission_carrier_data[0].carrier) {
            fatal("Out of carrier slots", __LINE__);
            return 0;
        }
        if (!create_aircraft_carrier(d)) {
            fatal("Unable to create carrier", __LINE__);
            return 0;
        }
    }
    int32_t count = 0;
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
        // Reserved places are skipped, so a row's position may differ from its node number; the
        // number in brackets is the node number plus one.
        if (!n->drone)
            continue;
        char line[64];
        std::snprintf(line, sizeof line, "%s (%i)\n", get_object_id_string(n->number), n->number + 1);
        append_text(text, size, line);
        ++count;
    }
    return count;
}

// Fills a slot from a node: position in world units, heading as a binary angle, speed in
// drone units.
static void place_in_slot(carrier_object_slot* s, const carrier_mission_object* n)
{
    s->drone = n->drone;
    // Feet become units of 1/256 foot, so 10 feet give 2560. The shift is done unsigned to keep it
    // well defined for negative positions: -10 feet give -2560.
    s->deck_x = static_cast<int32_t>(static_cast<uint32_t>(n->x) << 8);
    s->deck_y = static_cast<int32_t>(static_cast<uint32_t>(n->y) << 8);
    s->deck_z = 0;
    // The node must have a drone by now. The unsigned multiplication lets a negative heading wrap
    // round instead of overflowing.
    n->drone->heading = static_cast<uint32_t>(n->heading) * angle_per_degree;
    // A speed of 10 knots becomes 4320.
    n->drone->speed = n->speed * 432;
}

static void copy_slot_zones(carrier_object_slot* s, const carrier_mission_object* n)
{
    destroy_zone(&s->small_zone);
    destroy_zone(&s->large_zone);
    first_time_initialise_zone(&s->small_zone);
    first_time_initialise_zone(&s->large_zone);
    copy_zone(&n->small_zone, &s->small_zone);
    copy_zone(&n->large_zone, &s->large_zone);
    // The slot's zones are set up with the slot as their owner, unlike the node's own.
    setup_zone_polygon(&s->small_zone, s);
    setup_zone_polygon(&s->large_zone, s);
}

// The first free slot of a table, filled from the node with the node's state; fatal when
// the table is full.
static carrier_object_slot* claim_slot(carrier_object_slot* slots, int count,
                                       const carrier_mission_object* n, const char* full, int line)
{
    // A slot is free while its drone is null, so filling it in place_in_slot also claims it.
    // Partner, routes and zones are not touched here and keep what clear_carrier_data left.
    for (int i = 0; i < count; ++i)
        if (!slots[i].drone) {
            place_in_slot(&slots[i], n);
            slots[i].state = slots[i].return_state = n->state;
            return &slots[i];
        }
    fatal(full, line);
    return nullptr;
}

void assign_plane_to_carrier(carrier_mission_object* n, int32_t)
{
    carrier_object_slot* s = claim_slot(carrier_contents.aircraft, deck_aircraft_slots, n,
                                        "No room for plane on carrier!", __LINE__);
    if (!s)
        return;
    // Aircraft start in state 0 whatever the node says; crew and tractors keep the node's state.
    s->state = s->return_state = 0;
    copy_slot_zones(s, n);
    // The zone tables get the addresses of this slot's zones, so the slot must stay in place while
    // it is registered.
    s->zone_slot = assign_boundary_zone_slot(&carrier_contents.zones, &s->small_zone, &s->large_zone);
    if (s->zone_slot < 0)
        fatal("Run out of room for exclusion zones!", __LINE__);
}

void assign_bloke_to_carrier(carrier_mission_object* n, int32_t)
{
    carrier_object_slot* s = claim_slot(carrier_contents.crew, deck_crew_slots, n,
                                        "No room for human on carrier!", __LINE__);
    if (!s)
        return;
    copy_slot_zones(s, n);
    // Crew register only their small zone, although the slot also holds a large one.
    s->zone_slot = assign_boundary_zone_slot(&carrier_contents.zones, &s->small_zone, nullptr);
    if (s->zone_slot < 0)
        fatal("Run out of room for exclusion zones!", __LINE__);
    n->drone->flags |= 1u;
}

void assign_towing_vehicle_to_carrier(carrier_mission_object* n, int32_t)
{
    // Tractors get no zones and no zone slot; theirs stays -1 after clear_carrier_data.
    claim_slot(carrier_contents.tractors, deck_tractor_slots, n,
               "No room for towing vehicle on carrier!", __LINE__);
}

// The slot holding a drone and its index in its own table: crew, then aircraft, then tractors.
static carrier_object_slot* slot_of(const drone_record* d, int32_t* index)
{
    struct { carrier_object_slot* slots; int count; } tables[] = {
        {carrier_contents.crew, deck_crew_slots},
        {carrier_contents.aircraft, deck_aircraft_slots},
        {carrier_contents.tractors, deck_tractor_slots}};
    for (auto& t : tables)
        for (int i = 0; i < t.count; ++i)
            if (d && t.slots[i].drone == d) {
                *index = i;
                return &t.slots[i];
            }
    return nullptr;
}

// Turns each node dependency into the partner index of its slot. The assign functions must have
// placed all nodes first, since a node may depend on one further down the list. If crew node 1
// waits for node 4 and that aircraft took aircraft slot 0, the crew slot's partner becomes 0. The
// first failure ends the pass.
void assign_dependencies()
{
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
        // The slot keeps the partner of -1 it got when it was cleared.
        if (n->dependency < 0)
            continue;
        int32_t index;
        carrier_object_slot* source = slot_of(n->drone, &index);
        if (!source) {
            fatal("Can't find dependency source for carrier object", __LINE__);
            return;
        }
        // The player has no node in the list, so the value is passed on as it stands instead of
        // being looked up.
        if (n->dependency == player_dependency) {
            source->partner = player_dependency;
            continue;
        }
        carrier_mission_object* target = node_numbered(n->dependency);
        if (!target) {
            fatal("Unable to locate target drone", __LINE__);
            return;
        }
        // Overwrites the index found for the source; from here it is the target's.
        if (!slot_of(target->drone, &index)) {
            fatal("Can't find dependency target for carrier object", __LINE__);
            return;
        }
        source->partner = index;
    }
}

// Copies the current zone templates into the nodes again, replacing earlier copies. A node without
// a drone is a reserved aircraft place and gets aircraft zones.
void assign_carrier_zones()
{
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
        if (n->flags & 1)
            give_zones(n, n->drone ? get_carrier_object_kind(get_drone_object_number(n->drone))
                                   : carrier_kind_aircraft);
}

static void clear_slot(carrier_object_slot* s)
{
    s->drone = nullptr;
    // The partner must be -1 and not 0, because 0 is a valid slot index.
    s->partner = -1;
    destroy_object_watch_list(&s->watch_list);
    s->target_x = s->target_y = s->target_z = 0;
    s->destination_x = s->destination_y = s->destination_z = 0;
    s->deck_x = s->deck_y = s->deck_z = 0;
    reset_movement_path(&s->route);
    reset_movement_path(&s->spare_route);
    // Cleared together with the routes, so that the slot keeps no point of its old path.
    s->current_route_point = nullptr;
    // Clears bits 0 and 1 only; the other flags survive.
    s->flags &= static_cast<uint8_t>(~3u);
    s->state = s->return_state = 0;
    destroy_zone(&s->small_zone);
    destroy_zone(&s->route_zone);
    destroy_zone(&s->large_zone);
    s->zone_slot = -1;
}

// Empties the flight tables and leaves the mission list alone, so the same list can be assigned
// again. Afterwards get_carrier_drone gives null and get_old_carrier_heading is fatal until a
// carrier is set.
void clear_carrier_data()
{
    carrier_deck_record& d = carrier_contents;
    d.carrier = nullptr;
    d.initialised = 0;
    for (carrier_object_slot& s : d.crew)
        clear_slot(&s);
    for (carrier_object_slot& s : d.tractors)
        clear_slot(&s);
    for (carrier_object_slot& s : d.aircraft)
        clear_slot(&s);
    for (crew_station_record& c : d.stations) {
        c.turn_step = 0;
        // Only the turn step and bit 0 are reset; a station's other fields keep their values.
        c.flags &= static_cast<uint8_t>(~1u);
    }
    for (tow_bar_record& t : d.tow_bars)
        t = {0, {0x80000000u, 0x80000000u}, {0, 0, 0}};
    for (aircraft_deck_record& a : d.aircraft_data)
        a.parking_space = a.catapult = -1;
    for (int i = 0; i < zone_table_size; ++i) {
        // These pointers can lead to zones the slots above have just destroyed, so they must not
        // be used between the two steps.
        d.zones.small_zone_table[i] = d.zones.large_zone_table[i] = d.zones.zone_table[i] = nullptr;
        destroy_zone(&d.zones.stationary_zones[i]);
        destroy_zone(&d.zones.moving_zones[i]);
        d.zones.stationary_zones[i].kind = d.zones.moving_zones[i].kind = 0;
    }
}

} // namespace skarn
