// source/drone/movement_files.cpp
#include "source/drone/movement_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/features.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"

namespace skarn {

// Keyframe sequences are loaded from text into this table once, then shared by the humans that
// play them. Per-human state (sequence number, clock, pose, transition) stays in human_record: the
// cycle functions advance the clock, Man_Move turns it into a pose, and artic_human writes that
// pose into matrices. A slot whose frames pointer is null counts as not loaded.
movement_file manipulator[movement_file_count];

// A human's sequence number is an index into this list, so the order matters. Entries 1 (walk) to
// 22 (s_r) are the range play_footsteps accepts; inserting a name among them would shift which
// sequences make footstep sounds.
const char* const manipulator_filenames[movement_file_count] = {
    "default", "walk", "walk_jog", "jog", "jog_run", "run", "m_w", "m_wj", "m_j", "m_jr", "m_r",
    "r_d", "r_w", "r_wj", "r_j", "r_jr", "r_r", "s_d", "s_w", "s_wj", "s_j", "s_jr", "s_r",
    "die_n", "die_n_t", "die_e", "die_e_t", "die_s", "die_s_t", "die_w", "die_w_t",
    "ikneel", "kneelup", "okneel", "r_ik", "r_ku", "r_ok", "ishoot", "shootup", "oshoot",
    "r_is", "r_su", "r_os", "s_is", "s_su", "s_os", "idive", "odive", "get_in", "get_out",
    "dshk", "hmg", "casualty", "wave", "r_wave", "s_wave", "gun", "r_g", "s_g", "scratch", "r_s",
    "s_s", "look", "r_l", "s_l", "hip", "r_h", "s_h", "nuts", "r_n", "s_n", "swing", "r_sw", "s_sw",
    "lefttest", "turnleft", "turnrigh", "ihavcomm", "dirleft", "dirright", "dirfwd", "dirstop",
    "takeoff", "bodyleft", "bodyrigh", "armleft", "armright", "retidle",
};

static constexpr int32_t carrier_shape = 1250;
static constexpr int32_t carrier_deck_height = 16640;    // 65 ft

// ---- Loading --------------------------------------------------------------------------------

// The file's decimal integers in order, as the "%d" reads find them.
struct number_reader {
    const char* at;
    // One past the last character. Every read is checked against it, so the text needs no
    // terminating zero.
    const char* end;

    void skip_space()
    {
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r' || *at == '\v' || *at == '\f'))
            at++;
    }
    // False when the values run out or the next one is not a number.
    bool next(int32_t* out)
    {
        skip_space();
        // Parsing runs on a local pointer and commits to `at` only on success, so a failed read
        // leaves *out untouched and consumes nothing but leading space.
        const char* p = at;
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+'))
            negative = *p++ == '-';
        if (p >= end || *p < '0' || *p > '9')
            return false;
        int64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            // Past 2^40 further digits are consumed but no longer added, which keeps v inside 64
            // bits for a digit run of any length. The value is already far beyond 32 bits by then,
            // so the result still saturates correctly.
            if (v < int64_t{1} << 40)
                v = v * 10 + (*p - '0');
            p++;
        }
        if (negative)
            v = -v;
        // Out of range values saturate rather than wrap.
        *out = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
        at = p;
        return true;
    }
    // How many further values there are, without taking them.
    int64_t count() const
    {
        // Counting works on a copy, so this reader's own position does not move.
        number_reader copy = *this;
        int64_t n = 0;
        int32_t v;
        while (copy.next(&v))
            n++;
        return n;
    }
};

// Reports the file and frees its text; the entry is left as it was.
static int32_t corrupt(const char* path, char* text)
{
    std::free(text);
    debug_log_fatal_short("Corrupt movement file %s", path);
    return 1;
}

// Multiplies in 64 bits before dividing, so large inputs cannot overflow. The division truncates
// toward zero: 100 becomes 84, and -5 becomes -4.
static int32_t scaled(int32_t v)
{
    return static_cast<int32_t>(int64_t{v} * 840 / 1000);
}

// Parses into a fresh buffer and touches the entry only after every check has passed, so a failed
// load leaves an earlier sequence usable. The return value is 1 on failure as well, so it cannot
// be used to detect one.
int32_t Manip_Load(movement_file* entry, const char* name)
{
    char path[64];
    std::snprintf(path, sizeof path, "3DDATA\\%s.ROT", name);
    int32_t size = 0;
    char* text = nullptr;
    if (file_exists(path))
        text = static_cast<char*>(load_variable_length_file_verbose(path, &size, __FILE__, __LINE__));
    if (!text) {
        debug_log_fatal_short("Unable to open movement file %s", path);
        return 1;
    }
    if (size < 1)
        return corrupt(path, text);

    // The layout letter; after G, H or I the playback type follows it.
    int32_t joints = 11;
    char layout = text[0];
    int32_t at = 1;
    int32_t type = static_cast<unsigned char>(layout);
    if (layout == 'G' || layout == 'H') {
        joints = 12;
    } else if (layout == 'I') {
        joints = 13;
    }
    if (joints != 11) {
        if (size < 2)
            return corrupt(path, text);
        type = static_cast<unsigned char>(text[1]);
        at = 2;
    }
    const bool three_values = layout == 'H' || layout == 'I';

    number_reader in{text + at, text + size};
    int32_t frame_count = 0, cycle_length = 0, stride = 0, channels = 3;
    bool ok = in.next(&frame_count) && in.next(&cycle_length) && in.next(&stride);
    if (ok && !three_values)
        ok = in.next(&channels);
    const bool play_once = type == play_once_type;
    // A looping sequence blends its last keyframe back into the first, so it has as many intervals
    // as frames. A play-once sequence stops on its last keyframe and has one fewer: 9 frames give
    // 8 intervals.
    const int32_t intervals = play_once ? frame_count - 1 : frame_count;
    // Every later division is by the interval count, the interval or the stride.
    if (!ok || frame_count < (play_once ? 2 : 1) || cycle_length < intervals || stride < 1)
        return corrupt(path, text);
    const int32_t per_joint = channels == 3 ? 2 : 1;
    // For example, an H file has 2 + 1 + 12 * 2 = 27 values per frame, and a G file with 3
    // channels has 26.
    const int64_t per_frame = 2 + (three_values ? 1 : 0) + int64_t{joints} * per_joint;
    // Checking the total first means the reads in the fill loop cannot run dry, and a huge frame
    // count is refused before memory is requested for it.
    if (in.count() < per_frame * frame_count)
        return corrupt(path, text);

    // Zeroed memory matters: files with fewer than 13 joints, one channel or no body turn leave
    // the remaining pose values at 0.
    auto* frames = static_cast<int32_t*>(std::calloc(static_cast<size_t>(frame_count), sizeof(int32_t) * pose_values));
    if (!frames) {
        std::free(text);
        debug_log_fatal_long("Out of memory", "\\source\\drone\\movement_files", __LINE__);
        return 1;
    }
    for (int32_t f = 0; f < frame_count; f++) {
        int32_t* frame = frames + f * pose_values;
        int32_t v = 0;
        in.next(&v);
        // Only the two leading values are scaled; angles are stored as read.
        frame[0] = scaled(v);
        in.next(&v);
        frame[1] = scaled(v);
        if (three_values)
            in.next(&frame[2]);
        for (int32_t j = 0; j < joints; j++) {
            // The first "joint" is the body itself: j = 0 fills pitch at [3] and roll at [16]. The
            // two channels of a joint therefore always lie 13 values apart.
            in.next(&frame[3 + j]);
            if (per_joint == 2)
                in.next(&frame[16 + j]);
        }
    }
    std::free(text);
    // Releases the sequence held before, so an entry can be loaded again without leaking. On first
    // load the pointer is null, which free accepts.
    std::free(entry->frames);
    entry->frames = frames;
    entry->playback_type = type;
    entry->frame_count = frame_count;
    entry->cycle_length = cycle_length;
    entry->stride = stride;
    return 1;
}

void initialise_manipulation_data()
{
    for (int32_t i = 0; i < movement_file_count; i++)
        Manip_Load(&manipulator[i], manipulator_filenames[i]);
}

// ---- Clocks ---------------------------------------------------------------------------------

bool Manip_Cycle(const movement_file* entry, int32_t advance, int32_t* clock)
{
    const int64_t length = entry->cycle_length;
    // With length 1000, clock 900 and advance 250, a loop wraps to 150 and a play-once holds at
    // 1000; both report completion. A play-once already at its end reports it again on each call,
    // even for an advance of 0. A negative advance stops at 0.
    int64_t t = int64_t{*clock} + advance;
    bool completed = false;
    if (entry->playback_type == play_once_type) {
        if (t >= length) {
            completed = true;
            t = length;
        }
    } else if (t >= length) {
        t = length > 0 ? t % length : 0;
        completed = true;
    }
    *clock = static_cast<int32_t>(t < 0 ? 0 : t > length ? length : t);
    return completed;
}

// The cast is unchecked: the drone must be a human, or have a null class_record.
static human_record* record_of(drone_record* drone)
{
    return drone ? static_cast<human_record*>(drone->class_record) : nullptr;
}

// Null for a sequence number outside the table or a slot that never loaded, so callers need a
// single test before using the entry.
static const movement_file* sequence_of(const human_record* h)
{
    if (h->sequence < 0 || h->sequence >= movement_file_count || !manipulator[h->sequence].frames)
        return nullptr;
    return &manipulator[h->sequence];
}

static int32_t advance_human(drone_record* human, int32_t advance)
{
    human_record* h = record_of(human);
    if (!h)
        return 1;
    // Set before the sequence is looked up, so the human is marked for articulation even when
    // there is nothing to advance.
    h->flags |= human_flag_articulate;
    const movement_file* entry = sequence_of(h);
    if (!entry)
        return 1;
    return Manip_Cycle(entry, advance, &h->animation_clock) ? 2 : 1;
}

static int32_t frame_milliseconds()
{
    // The fraction of a millisecond is dropped each frame: 0.0167 s advances a clock by 16.
    return truncate_to_int32(frame_time * 1000.0);
}

int32_t cycle_human(drone_record* human)
{
    return advance_human(human, frame_milliseconds());
}

void fast_forward_human(drone_record* human)
{
    // This is an ordinary advance of 10,000 ms, so a loop does not end but wraps: one of 3000 ms
    // moves on by 1000.
    advance_human(human, 10000);
}

int32_t speed_human(drone_record* human)
{
    human_record* h = record_of(human);
    const movement_file* entry = h ? sequence_of(h) : nullptr;
    if (!entry)
        return advance_human(human, 0);
    // Ties the clock to ground covered so the feet keep pace with the movement. Speed 256, a frame
    // of 0.02 s and stride 100 give about 60 ms; doubling the stride halves that. The loader's
    // stride check keeps the divisor above zero.
    const double advance = human->speed * frame_time * 25.0 * 12.0 * 1000.0 / (entry->stride * 256.0);
    return advance_human(human, truncate_to_int32(advance));
}

// delta_time / 4 rounded to nearest: the crew station's rates are given per quarter second.
static int32_t quarter_delta()
{
    // Adding 2 before dividing rounds to nearest, with halves going up: 10 gives 3, 9 gives 2. A
    // delta_time of 0 or 1 gives 0, which direct_speed_cycle must test before dividing.
    return static_cast<int32_t>((int64_t{delta_time} + 2) / 4);
}

void direct_speed_cycle(drone_record* human, const crew_station_record* station)
{
    human_record* h = record_of(human);
    if (!h)
        return;
    h->flags |= human_flag_articulate;
    const movement_file* entry = sequence_of(h);
    if (!entry || !station)
        return;
    // Read as signed, so a station turning the other way runs the clock backward, down to 0 at the
    // lowest.
    const int64_t rate = static_cast<int32_t>(station->turn_step);
    const int64_t quarter = quarter_delta();
    int64_t advance = 0;
    if (h->transition_time <= 0) {
        // Scales the per-quarter rate to this frame: rate 50, a 20 ms frame and a quarter of 100
        // advance the clock by 10.
        advance = quarter ? rate * frame_milliseconds() / quarter : 0;
    } else {
        const int64_t intervals = entry->playback_type == play_once_type ? entry->frame_count - 1 : entry->frame_count;
        const int64_t interval = entry->cycle_length / intervals;
        // During a transition the first interval is crossed at a pace set by transition_time, not
        // by the station. Only the part of the step beyond that interval uses the station's rate.
        // With interval 100, clock 90 and g 30, the excess is 20; at rate 50 and quarter 100 it
        // becomes 10, so the clock ends at 110.
        const double g = frame_time * h->transition_time;
        if (h->animation_clock + g < interval)
            advance = truncate_to_int32(g);
        else
            advance = interval + (quarter ? rate * truncate_to_int32(g - static_cast<double>(interval - h->animation_clock)) / quarter : 0) -
                      h->animation_clock;
    }
    // Limits the 64-bit result before narrowing, since a plain cast could flip its sign.
    if (advance > INT32_MAX)
        advance = INT32_MAX;
    if (advance < INT32_MIN)
        advance = INT32_MIN;
    Manip_Cycle(entry, static_cast<int32_t>(advance), &h->animation_clock);
}

// ---- Posing ---------------------------------------------------------------------------------

static const int32_t* frame_of(const movement_file* entry, int32_t k)
{
    // No range check: k must lie in 0 .. frame_count - 1.
    return entry->frames + k * pose_values;
}

// The keyframe as a pose: heights as they are, angles as binary angles.
static void copy_keyframe(const int32_t* key, int32_t* pose)
{
    pose[0] = key[0];
    pose[1] = key[1];
    // Keyframe 16,384, a quarter turn, becomes 0x40000000. Shifting as unsigned keeps negative
    // keyframe angles well defined.
    for (int32_t i = 2; i < pose_values; i++)
        pose[i] = static_cast<int32_t>(static_cast<uint32_t>(key[i]) << 16);
}

// Blends from -> to over an interval: b the time since `from`, g the time to `to`. The angle
// weights are 16.16 on the interval (f = 65,536 / interval) and wrap as binary angles.
static void blend(const int32_t* from, const int32_t* to, int64_t b, int64_t g, int64_t interval, int64_t f, int32_t* pose)
{
    // Each end is weighted by the time to the other: from 100, to 200, b 25 and g 75 of 100 give
    // 125.
    for (int32_t i = 0; i < 2; i++)
        pose[i] = static_cast<int32_t>(interval ? (b * to[i] + g * from[i]) / interval : to[i]);
    for (int32_t i = 2; i < pose_values; i++) {
        // The weights add up to about 65,536, so the sum itself performs the 16-bit shift that
        // copy_keyframe does. Unsigned arithmetic lets it wrap, and the low 32 bits are the angle.
        const uint64_t v = static_cast<uint64_t>(f * g) * static_cast<uint64_t>(int64_t{from[i]}) +
                           static_cast<uint64_t>(f * b) * static_cast<uint64_t>(int64_t{to[i]});
        pose[i] = static_cast<int32_t>(static_cast<uint32_t>(v));
    }
}

static int32_t footstep_group(int32_t k)
{
    // The feet land on keyframes 4, 10, 16 and so on, where k + 2 divides by 6. The group is the
    // number of landings up to and including k.
    return (k + 2) / 6;
}

static void play_footsteps(const movement_file* entry, int32_t k, int32_t last, human_record* human, drone_record* drone)
{
    if (!human || !drone || human->sequence < 1 || human->sequence > 22)
        return;
    int32_t sample = -1;
    // A slow frame rate can skip a landing keyframe, so between landings the groups are compared
    // instead. Going from 3 to 5 raises the group from 0 to 1 and sounds the step at 4. When k is
    // below last the loop has wrapped: with 12 frames, 9 to 1 still sounds the step at 10.
    if ((k + 2) % 6 != 0) {
        bool crossed = k >= last ? footstep_group(last) < footstep_group(k)
                                 : footstep_group(k) > 0 || footstep_group(last) < (entry->frame_count + 1) / 6;
        // Landing exactly on the keyframe sounds once, since staying on it gives k == last. Moving
        // on from there leaves the group unchanged, so the step is not repeated.
        if (crossed)
            sample = get_footstep_sample_for_surface_type(drone);
    } else if (k != last) {
        sample = get_footstep_sample_for_surface_type(drone);
        if (footstep_group(k) == 2)
            sample++;
    }
    if (sample < 0)
        return;
    vec3d at{drone->position.x, drone->position.y, drone->position.z};
    vec3d still{0, 0, 0};
    play_short_sound_effect(sample, &at, &still);
}

void Man_Move(const movement_file* entry, int32_t* clock, int32_t* pose, int32_t* last_frame,
              int32_t* previous_pose, int32_t* transition, int32_t, human_record* human,
              drone_record* drone)
{
    const int64_t count = entry->frame_count;
    const int64_t n = entry->playback_type == play_once_type ? count - 1 : count;
    const int64_t length = entry->cycle_length;
    int32_t k = 0;
    bool done = false;

    if (*transition > 0) {
        // One interval longer: interval 0 blends the previous pose into keyframe 0.
        const int64_t extended = length / n + length;
        int64_t t = *clock < 0 ? 0 : *clock > extended ? extended : *clock;
        if (t == extended) {
            k = static_cast<int32_t>(count - 1);
            copy_keyframe(frame_of(entry, k), pose);
            *transition = 0;
            done = true;
        } else {
            int64_t step = (n + 1) * t / extended;
            if (step >= 1) {
                // Over: carry on along the normal timeline.
                *transition = 0;
                *clock = static_cast<int32_t>(*clock - (extended - length));
            } else {
                const int64_t interval = extended / (n + 1);
                const int64_t f = (n + 1) * 65536 / extended;
                const int64_t b = t;
                const int64_t g = interval - t;
                blend(previous_pose, frame_of(entry, 0), b, g, interval, f, pose);
                // The previous pose holds keyframe units; heights are world units in both.
                k = 0;
                done = true;
            }
        }
    }

    if (!done) {
        // A clock past the sequence (the aim elevation of a tracking human) shows its end.
        int64_t t = *clock < 0 ? 0 : *clock > length ? length : *clock;
        if (t == length) {
            k = static_cast<int32_t>(count - 1);
            copy_keyframe(frame_of(entry, k), pose);
        } else {
            // With length 1000 and 10 looping frames, t = 250 lies between keyframes 2 and 3 with
            // b = g = 50. At t = 950 the next keyframe wraps to 0, g comes out as -950, and adding
            // the length makes it 50.
            int64_t key = n * t / length;
            int64_t next = key + 1;
            if (next >= count)
                next = 0;
            if (key >= count)
                key = 0;
            const int64_t interval = length / n;
            int64_t b = t - key * length / n;
            int64_t g = next * length / n - t;
            if (b < 0)
                b += length;
            if (g < 0)
                g += length;
            const int64_t f = n * 65536 / length;
            blend(frame_of(entry, static_cast<int32_t>(key)), frame_of(entry, static_cast<int32_t>(next)), b, g, interval, f, pose);
            k = static_cast<int32_t>(key);
        }
    }
    // Must run before last_frame is overwritten, because the old value tells which landings were
    // passed.
    play_footsteps(entry, k, *last_frame, human, drone);
    *last_frame = k;
}

void smooth_animation_transition(human_record* human, int32_t time)
{
    if (!human)
        return;
    // Brings angles back to keyframe units, as blend expects of both its inputs; the two heights
    // are left alone. The live pose is converted too, so Man_Move must refill it before
    // artic_human uses it or this function runs again.
    for (int32_t i = 2; i < pose_values; i++)
        human->pose[i] >>= 16;
    std::memcpy(human->previous_pose, human->pose, sizeof(human->pose));
    human->transition_time = time;
}

static void set_matrix(int32_t* matrix, const int32_t m[9])
{
    if (matrix)
        std::memcpy(matrix, m, sizeof(int32_t) * 9);
}

void artic_human(drone_record* drone)
{
    human_record* h = record_of(drone);
    if (!h)
        return;
    const int32_t* pose = h->pose;
    // The pose height replaces z outright. On a carrier the deck height is added, so a pose height
    // of 1000 gives 17,640.
    drone->position.z = pose[1];
    if (h->vehicle && h->vehicle->object.shape == carrier_shape)
        drone->position.z = pose[1] + carrier_deck_height;

    int32_t turn[9], body[9];
    // The turn is negated in unsigned arithmetic, which wraps correctly for binary angles. It is
    // kept as a separate matrix and multiplied with the heading, pitch and roll matrix; the
    // operand order matters.
    get_skew_only_transformation_matrix(0u - static_cast<binary_angle>(pose[2]), turn);
    get_transformation_matrix(drone->heading, static_cast<binary_angle>(pose[3]), static_cast<binary_angle>(pose[16]), body);
    mat_mul_3x3_3x3(turn, body, drone->position.matrix);

    // Joint matrices in record order: limb 3 joints 1, 2; limb 1 joints 1-3; limb 2 joints 1, 2;
    // limb 0 joints 1-3. Each takes its first-channel angle and the negated second channel.
    struct joint_use {
        int32_t value;
        bool xz;
    };
    static constexpr joint_use joints[10] = {
        {4, false}, {5, false}, {6, false}, {7, false}, {8, true},
        {9, false}, {10, false}, {11, false}, {12, false}, {13, true},
    };
    int32_t m[9];
    for (int32_t j = 0; j < 10; j++) {
        // A null pointer marks a joint this human's object does not have.
        if (!h->joint_matrices[j])
            continue;
        const binary_angle a = static_cast<binary_angle>(pose[joints[j].value]);
        const binary_angle b = 0u - static_cast<binary_angle>(pose[joints[j].value + 13]);
        if (joints[j].xz)
            get_XZ_matrix(a, b, m);
        else
            get_XY_matrix(a, b, m);
        set_matrix(h->joint_matrices[j], m);
    }
    // The wands of the two-wand crew follow the second joint of the arm that holds them.
    if (h->item_matrix && h->joint_matrices[1])
        set_matrix(h->item_matrix, h->joint_matrices[1]);
    if (h->second_item_matrix && h->joint_matrices[6])
        set_matrix(h->second_item_matrix, h->joint_matrices[6]);
}

void operate_human_body(drone_record* drone)
{
    human_record* h = record_of(drone);
    if (!h)
        return;
    // Without a loaded sequence the object keeps the pose it was last given.
    const movement_file* entry = sequence_of(h);
    if (!entry)
        return;
    Man_Move(entry, &h->animation_clock, h->pose, &h->last_frame_index, h->previous_pose, &h->transition_time,
             h->move_state, h, drone);
    artic_human(drone);
}

// Each result is the first of a pair: play_footsteps adds 1 for the other foot, so the sample
// after it must be a footstep too.
int32_t get_footstep_sample(int32_t surface_type, bool has_vehicle)
{
    if (surface_type == 6 || surface_type == 7)
        return 652;
    if (surface_type == 4)
        return 656;
    // Type 3 is the carrier's deck for its crew; anyone else on it sounds like open ground.
    if (surface_type == 3 && has_vehicle)
        return 652;
    return 654;
}

int32_t get_footstep_sample_for_surface_type(drone_record* drone)
{
    const human_record* h = record_of(drone);
    // The drone is dereferenced here, so it must not be null.
    return get_footstep_sample(get_surface_type(drone->position.x, drone->position.y), h && h->vehicle);
}

} // namespace skarn
