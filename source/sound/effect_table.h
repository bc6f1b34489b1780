// source/sound/effect_table.h
// The rows of the effect table and of the effects' game data, as constants that the data
// generator shares to write the sample bank. Effect numbers by role: 0-329 the player's own
// pilot speech, 330-454 wingman speech, 455-473 controller speech, 474-493 and 572-580
// background radio chatter, 494-517 and 698-699 early-warning controller speech, 518-571
// carrier landing calls, 581-592 and 689-697 cockpit voice warnings, 593-688 sound effects.
#pragma once
#include <cstdint>

namespace skarn {

// Holds the fixed properties of every effect in two parallel tables indexed by effect number: one
// says how the sample is stored and played, the other how the game rations and places it. The two
// must stay in step with each other, with the noise test and with the numbers written into the
// sample bank, since an effect is known in all of them by its number alone. The playback table has
// one extra closing row, the game table does not, so a walk over the game table has to stop by
// this count.
constexpr int32_t number_of_effects = 700;     // row 700 ends every walk over the table

// Describes how an effect's raw bytes are to be understood. A bank record carries just an effect
// number, a length and the bytes, so rate and format cannot be recovered from the bank itself.
// Changing either here without writing the bank again would play the old bytes at the wrong speed
// or as the wrong sample type. The fields are filled by position, so a reordering has to be
// carried through every row.
struct effect_row {
    // A label for people reading or logging; effects are looked up by row, not by this text. The
    // labels count from 1 within each group while rows count from 0, so "pilot speech 1" is row 0
    // and "wingman speech 1" is row 330. Groups that are split go on counting: "radio chatter 20"
    // is row 493 and "radio chatter 21" is row 572. The pointer is null in the closing row alone,
    // which lets a walk stop on it.
    const char* name;
    // Samples per second, not bytes per second: the byte rate also depends on the format. One
    // second of "pilot speech 1" takes 8000 bytes at 8 bits, while one second of "external engine"
    // takes 22050 * 2 = 44100 bytes at 16 bits. The values in use run from 2000 for "distant
    // battle" to 44100 for the clicks and menu sounds in rows 667 to 672. The rate may differ
    // inside a group: early warning speech changes from 11025 to 8000 between rows 509 and 510.
    int32_t rate;           // Hz
    // 1 for sounds that last as long as their cause, such as engines, guns, rotors, wind and
    // steady warning tones; 0 for those that run once. No speech, chatter or voice warning row is
    // looped. Related sounds can differ: "cockpit engine loop" has 1, while the start-up and
    // wind-down on either side of it have 0. A looped sample has to join end to start without a
    // jump, or a click is heard at each turn.
    int32_t looping;
    // Fixes the sample width and with it the value of silence, which the bank reader needs when it
    // pads a short record. An 8-bit sample takes one byte and a 16-bit one two, so the length of a
    // 16-bit effect should be even. The format is not uniform within a group: voice warnings are
    // 16-bit in rows 581 to 592 and 689 to 693, but 8-bit in rows 694 to 697. Code should
    // therefore read it from the row instead of deriving it from the kind of effect.
    int32_t format;         // 4 8-bit mono, 5 16-bit mono
};

// Holds the game's side of an effect, apart from the sample's own properties, so tuning these
// values does not require a new bank. A row has no name or number in it and is tied to its effect
// by position only; the two tables have to be read side by side to see which sound a row belongs
// to.
struct sound_game_row {
    // 12000 for the pilot, wingman, controller, early warning and carrier speech, and 2000 for the
    // radio chatter and voice warnings. The sound effects proper, rows 593 to 688, have 0 and so
    // no waiting time, which lets shots and explosions follow each other directly. A message
    // played at tick 5000 with an interval of 12000 may thus be heard again from about tick 17000.
    int32_t interval;       // game-clock ticks before the effect may play again
    // Most rows share 25600, also speech, so that value alone does not mark a sound as coming from
    // a place in the world. Louder events reach further: explosions and thunder have 102400, four
    // times as much, and artillery 51200. Bullet hits have 2560, a tenth of the common value. Row
    // 648, "rain", has 0, so code that divides by the range has to allow for that.
    int32_t range;          // audible range, world units
    // 0 for the radio chatter, the voice warnings, the jet fly-by, the ground and ship engines in
    // rows 605 to 608, the wind, and rows 684 to 688; 1 for the other rows. It is independent of
    // the interval: chatter has 0 with an interval of 2000, wind has 0 with no interval, and pilot
    // speech has 1 with an interval of 12000.
    int32_t always_play;
};

// Whether the generator writes the effect's sample as noise rather than as a tone of its own.
constexpr bool effect_is_noise(int32_t e)
{
    // The numbers are rows of effect_rows and have to be moved by hand if rows are ever inserted
    // or removed. The span 621 to 637 runs from "bullet hit 1" over the explosions and "crash" to
    // "damage"; 647 to 650 are wind, rain and the two thunders, 664 to 666 the splash and the
    // artillery, and 688 is "distant battle". For example, 637 gives true and 638, "hit metal",
    // gives false. A number outside the table simply gives false, so no range check is needed
    // before the call.
    return (e >= 621 && e <= 637) || e == 647 || e == 648 || e == 649 || e == 650 || e == 664 ||
           e == 665 || e == 666 || e == 688;
}

// The position of a row is its effect number, and nothing in the row repeats it. Inserting or
// removing a row in the middle renumbers all that follow, which would break the match with the
// bank, with sound_game_rows and with the noise test; a new effect is best added at the end, with
// the count raised. One row too many does not compile, but one too few does: the array is then
// filled up with a zeroed row, and a second null name appears before row 700. Being inline, the
// table is one object shared by all units that include it.
inline constexpr effect_row effect_rows[number_of_effects + 1] = {
    {"pilot speech 1", 8000, 0, 4},
    {"pilot speech 2", 8000, 0, 4},
    {"pilot speech 3", 8000, 0, 4},
    {"pilot speech 4", 8000, 0, 4},
    {"pilot speech 5", 8000, 0, 4},
    {"pilot speech 6", 8000, 0, 4},
    {"pilot speech 7", 8000, 0, 4},
    {"pilot speech 8", 8000, 0, 4},
    {"pilot speech 9", 8000, 0, 4},
    {"pilot speech 10", 8000, 0, 4},
    {"pilot speech 11", 8000, 0, 4},
    {"pilot speech 12", 8000, 0, 4},
    {"pilot speech 13", 8000, 0, 4},
    {"pilot speech 14", 8000, 0, 4},
    {"pilot speech 15", 8000, 0, 4},
    {"pilot speech 16", 8000, 0, 4},
    {"pilot speech 17", 8000, 0, 4},
    {"pilot speech 18", 8000, 0, 4},
    {"pilot speech 19", 8000, 0, 4},
    {"pilot speech 20", 8000, 0, 4},
    {"pilot speech 21", 8000, 0, 4},
    {"pilot speech 22", 8000, 0, 4},
    {"pilot speech 23", 8000, 0, 4},
    {"pilot speech 24", 8000, 0, 4},
    {"pilot speech 25", 8000, 0, 4},
    {"pilot speech 26", 8000, 0, 4},
    {"pilot speech 27", 8000, 0, 4},
    {"pilot speech 28", 8000, 0, 4},
    {"pilot speech 29", 8000, 0, 4},
    {"pilot speech 30", 8000, 0, 4},
    {"pilot speech 31", 8000, 0, 4},
    {"pilot speech 32", 8000, 0, 4},
    {"pilot speech 33", 8000, 0, 4},
    {"pilot speech 34", 8000, 0, 4},
    {"pilot speech 35", 8000, 0, 4},
    {"pilot speech 36", 8000, 0, 4},
    {"pilot speech 37", 8000, 0, 4},
    {"pilot speech 38", 8000, 0, 4},
    {"pilot speech 39", 8000, 0, 4},
    {"pilot speech 40", 8000, 0, 4},
    {"pilot speech 41", 8000, 0, 4},
    {"pilot speech 42", 8000, 0, 4},
    {"pilot speech 43", 8000, 0, 4},
    {"pilot speech 44", 8000, 0, 4},
    {"pilot speech 45", 8000, 0, 4},
    {"pilot speech 46", 8000, 0, 4},
    {"pilot speech 47", 8000, 0, 4},
    {"pilot speech 48", 8000, 0, 4},
    {"pilot speech 49", 8000, 0, 4},
    {"pilot speech 50", 8000, 0, 4},
    {"pilot speech 51", 8000, 0, 4},
    {"pilot speech 52", 8000, 0, 4},
    {"pilot speech 53", 8000, 0, 4},
    {"pilot speech 54", 8000, 0, 4},
    {"pilot speech 55", 8000, 0, 4},
    {"pilot speech 56", 8000, 0, 4},
    {"pilot speech 57", 8000, 0, 4},
    {"pilot speech 58", 8000, 0, 4},
    {"pilot speech 59", 8000, 0, 4},
    {"pilot speech 60", 8000, 0, 4},
    {"pilot speech 61", 8000, 0, 4},
    {"pilot speech 62", 8000, 0, 4},
    {"pilot speech 63", 8000, 0, 4},
    {"pilot speech 64", 8000, 0, 4},
    {"pilot speech 65", 8000, 0, 4},
    {"pilot speech 66", 8000, 0, 4},
    {"pilot speech 67", 8000, 0, 4},
    {"pilot speech 68", 8000, 0, 4},
    {"pilot speech 69", 8000, 0, 4},
    {"pilot speech 70", 8000, 0, 4},
    {"pilot speech 71", 8000, 0, 4},
    {"pilot speech 72", 8000, 0, 4},
    {"pilot speech 73", 8000, 0, 4},
    {"pilot speech 74", 8000, 0, 4},
    {"pilot speech 75", 8000, 0, 4},
    {"pilot speech 76", 8000, 0, 4},
    {"pilot speech 77", 8000, 0, 4},
    {"pilot speech 78", 8000, 0, 4},
    {"pilot speech 79", 8000, 0, 4},
    {"pilot speech 80", 8000, 0, 4},
    {"pilot speech 81", 8000, 0, 4},
    {"pilot speech 82", 8000, 0, 4},
    {"pilot speech 83", 8000, 0, 4},
    {"pilot speech 84", 8000, 0, 4},
    {"pilot speech 85", 8000, 0, 4},
    {"pilot speech 86", 8000, 0, 4},
    {"pilot speech 87", 8000, 0, 4},
    {"pilot speech 88", 8000, 0, 4},
    {"pilot speech 89", 8000, 0, 4},
    {"pilot speech 90", 8000, 0, 4},
    {"pilot speech 91", 8000, 0, 4},
    {"pilot speech 92", 8000, 0, 4},
    {"pilot speech 93", 8000, 0, 4},
    {"pilot speech 94", 8000, 0, 4},
    {"pilot speech 95", 8000, 0, 4},
    {"pilot speech 96", 8000, 0, 4},
    {"pilot speech 97", 8000, 0, 4},
    {"pilot speech 98", 8000, 0, 4},
    {"pilot speech 99", 8000, 0, 4},
    {"pilot speech 100", 8000, 0, 4},
    {"pilot speech 101", 8000, 0, 4},
    {"pilot speech 102", 8000, 0, 4},
    {"pilot speech 103", 8000, 0, 4},
    {"pilot speech 104", 8000, 0, 4},
    {"pilot speech 105", 8000, 0, 4},
    {"pilot speech 106", 8000, 0, 4},
    {"pilot speech 107", 8000, 0, 4},
    {"pilot speech 108", 8000, 0, 4},
    {"pilot speech 109", 8000, 0, 4},
    {"pilot speech 110", 8000, 0, 4},
    {"pilot speech 111", 8000, 0, 4},
    {"pilot speech 112", 8000, 0, 4},
    {"pilot speech 113", 8000, 0, 4},
    {"pilot speech 114", 8000, 0, 4},
    {"pilot speech 115", 8000, 0, 4},
    {"pilot speech 116", 8000, 0, 4},
    {"pilot speech 117", 8000, 0, 4},
    {"pilot speech 118", 8000, 0, 4},
    {"pilot speech 119", 8000, 0, 4},
    {"pilot speech 120", 8000, 0, 4},
    {"pilot speech 121", 8000, 0, 4},
    {"pilot speech 122", 8000, 0, 4},
    {"pilot speech 123", 8000, 0, 4},
    {"pilot speech 124", 8000, 0, 4},
    {"pilot speech 125", 8000, 0, 4},
    {"pilot speech 126", 8000, 0, 4},
    {"pilot speech 127", 8000, 0, 4},
    {"pilot speech 128", 8000, 0, 4},
    {"pilot speech 129", 8000, 0, 4},
    {"pilot speech 130", 8000, 0, 4},
    {"pilot speech 131", 8000, 0, 4},
    {"pilot speech 132", 8000, 0, 4},
    {"pilot speech 133", 8000, 0, 4},
    {"pilot speech 134", 8000, 0, 4},
    {"pilot speech 135", 8000, 0, 4},
    {"pilot speech 136", 8000, 0, 4},
    {"pilot speech 137", 8000, 0, 4},
    {"pilot speech 138", 8000, 0, 4},
    {"pilot speech 139", 8000, 0, 4},
    {"pilot speech 140", 8000, 0, 4},
    {"pilot speech 141", 8000, 0, 4},
    {"pilot speech 142", 8000, 0, 4},
    {"pilot speech 143", 8000, 0, 4},
    {"pilot speech 144", 8000, 0, 4},
    {"pilot speech 145", 8000, 0, 4},
    {"pilot speech 146", 8000, 0, 4},
    {"pilot speech 147", 8000, 0, 4},
    {"pilot speech 148", 8000, 0, 4},
    {"pilot speech 149", 8000, 0, 4},
    {"pilot speech 150", 8000, 0, 4},
    {"pilot speech 151", 8000, 0, 4},
    {"pilot speech 152", 8000, 0, 4},
    {"pilot speech 153", 8000, 0, 4},
    {"pilot speech 154", 8000, 0, 4},
    {"pilot speech 155", 8000, 0, 4},
    {"pilot speech 156", 8000, 0, 4},
    {"pilot speech 157", 8000, 0, 4},
    {"pilot speech 158", 8000, 0, 4},
    {"pilot speech 159", 8000, 0, 4},
    {"pilot speech 160", 8000, 0, 4},
    {"pilot speech 161", 8000, 0, 4},
    {"pilot speech 162", 8000, 0, 4},
    {"pilot speech 163", 8000, 0, 4},
    {"pilot speech 164", 8000, 0, 4},
    {"pilot speech 165", 8000, 0, 4},
    {"pilot speech 166", 8000, 0, 4},
    {"pilot speech 167", 8000, 0, 4},
    {"pilot speech 168", 8000, 0, 4},
    {"pilot speech 169", 8000, 0, 4},
    {"pilot speech 170", 8000, 0, 4},
    {"pilot speech 171", 8000, 0, 4},
    {"pilot speech 172", 8000, 0, 4},
    {"pilot speech 173", 8000, 0, 4},
    {"pilot speech 174", 8000, 0, 4},
    {"pilot speech 175", 8000, 0, 4},
    {"pilot speech 176", 8000, 0, 4},
    {"pilot speech 177", 8000, 0, 4},
    {"pilot speech 178", 8000, 0, 4},
    {"pilot speech 179", 8000, 0, 4},
    {"pilot speech 180", 8000, 0, 4},
    {"pilot speech 181", 8000, 0, 4},
    {"pilot speech 182", 8000, 0, 4},
    {"pilot speech 183", 8000, 0, 4},
    {"pilot speech 184", 8000, 0, 4},
    {"pilot speech 185", 8000, 0, 4},
    {"pilot speech 186", 8000, 0, 4},
    {"pilot speech 187", 8000, 0, 4},
    {"pilot speech 188", 8000, 0, 4},
    {"pilot speech 189", 8000, 0, 4},
    {"pilot speech 190", 8000, 0, 4},
    {"pilot speech 191", 8000, 0, 4},
    {"pilot speech 192", 8000, 0, 4},
    {"pilot speech 193", 8000, 0, 4},
    {"pilot speech 194", 8000, 0, 4},
    {"pilot speech 195", 8000, 0, 4},
    {"pilot speech 196", 8000, 0, 4},
    {"pilot speech 197", 8000, 0, 4},
    {"pilot speech 198", 8000, 0, 4},
    {"pilot speech 199", 8000, 0, 4},
    {"pilot speech 200", 8000, 0, 4},
    {"pilot speech 201", 8000, 0, 4},
    {"pilot speech 202", 8000, 0, 4},
    {"pilot speech 203", 8000, 0, 4},
    {"pilot speech 204", 8000, 0, 4},
    {"pilot speech 205", 8000, 0, 4},
    {"pilot speech 206", 8000, 0, 4},
    {"pilot speech 207", 8000, 0, 4},
    {"pilot speech 208", 8000, 0, 4},
    {"pilot speech 209", 8000, 0, 4},
    {"pilot speech 210", 8000, 0, 4},
    {"pilot speech 211", 8000, 0, 4},
    {"pilot speech 212", 8000, 0, 4},
    {"pilot speech 213", 8000, 0, 4},
    {"pilot speech 214", 8000, 0, 4},
    {"pilot speech 215", 8000, 0, 4},
    {"pilot speech 216", 8000, 0, 4},
    {"pilot speech 217", 8000, 0, 4},
    {"pilot speech 218", 8000, 0, 4},
    {"pilot speech 219", 8000, 0, 4},
    {"pilot speech 220", 8000, 0, 4},
    {"pilot speech 221", 8000, 0, 4},
    {"pilot speech 222", 8000, 0, 4},
    {"pilot speech 223", 8000, 0, 4},
    {"pilot speech 224", 8000, 0, 4},
    {"pilot speech 225", 8000, 0, 4},
    {"pilot speech 226", 8000, 0, 4},
    {"pilot speech 227", 8000, 0, 4},
    {"pilot speech 228", 8000, 0, 4},
    {"pilot speech 229", 8000, 0, 4},
    {"pilot speech 230", 8000, 0, 4},
    {"pilot speech 231", 8000, 0, 4},
    {"pilot speech 232", 8000, 0, 4},
    {"pilot speech 233", 8000, 0, 4},
    {"pilot speech 234", 8000, 0, 4},
    {"pilot speech 235", 8000, 0, 4},
    {"pilot speech 236", 8000, 0, 4},
    {"pilot speech 237", 8000, 0, 4},
    {"pilot speech 238", 8000, 0, 4},
    {"pilot speech 239", 8000, 0, 4},
    {"pilot speech 240", 8000, 0, 4},
    {"pilot speech 241", 8000, 0, 4},
    {"pilot speech 242", 8000, 0, 4},
    {"pilot speech 243", 8000, 0, 4},
    {"pilot speech 244", 8000, 0, 4},
    {"pilot speech 245", 8000, 0, 4},
    {"pilot speech 246", 8000, 0, 4},
    {"pilot speech 247", 8000, 0, 4},
    {"pilot speech 248", 8000, 0, 4},
    {"pilot speech 249", 8000, 0, 4},
    {"pilot speech 250", 8000, 0, 4},
    {"pilot speech 251", 8000, 0, 4},
    {"pilot speech 252", 8000, 0, 4},
    {"pilot speech 253", 8000, 0, 4},
    {"pilot speech 254", 8000, 0, 4},
    {"pilot speech 255", 8000, 0, 4},
    {"pilot speech 256", 8000, 0, 4},
    {"pilot speech 257", 8000, 0, 4},
    {"pilot speech 258", 8000, 0, 4},
    {"pilot speech 259", 8000, 0, 4},
    {"pilot speech 260", 8000, 0, 4},
    {"pilot speech 261", 8000, 0, 4},
    {"pilot speech 262", 8000, 0, 4},
    {"pilot speech 263", 8000, 0, 4},
    {"pilot speech 264", 8000, 0, 4},
    {"pilot speech 265", 8000, 0, 4},
    {"pilot speech 266", 8000, 0, 4},
    {"pilot speech 267", 8000, 0, 4},
    {"pilot speech 268", 8000, 0, 4},
    {"pilot speech 269", 8000, 0, 4},
    {"pilot speech 270", 8000, 0, 4},
    {"pilot speech 271", 8000, 0, 4},
    {"pilot speech 272", 8000, 0, 4},
    {"pilot speech 273", 8000, 0, 4},
    {"pilot speech 274", 8000, 0, 4},
    {"pilot speech 275", 8000, 0, 4},
    {"pilot speech 276", 8000, 0, 4},
    {"pilot speech 277", 8000, 0, 4},
    {"pilot speech 278", 8000, 0, 4},
    {"pilot speech 279", 8000, 0, 4},
    {"pilot speech 280", 8000, 0, 4},
    {"pilot speech 281", 8000, 0, 4},
    {"pilot speech 282", 8000, 0, 4},
    {"pilot speech 283", 8000, 0, 4},
    {"pilot speech 284", 8000, 0, 4},
    {"pilot speech 285", 8000, 0, 4},
    {"pilot speech 286", 8000, 0, 4},
    {"pilot speech 287", 8000, 0, 4},
    {"pilot speech 288", 8000, 0, 4},
    {"pilot speech 289", 8000, 0, 4},
    {"pilot speech 290", 8000, 0, 4},
    {"pilot speech 291", 8000, 0, 4},
    {"pilot speech 292", 8000, 0, 4},
    {"pilot speech 293", 8000, 0, 4},
    {"pilot speech 294", 8000, 0, 4},
    {"pilot speech 295", 8000, 0, 4},
    {"pilot speech 296", 8000, 0, 4},
    {"pilot speech 297", 8000, 0, 4},
    {"pilot speech 298", 8000, 0, 4},
    {"pilot speech 299", 8000, 0, 4},
    {"pilot speech 300", 8000, 0, 4},
    {"pilot speech 301", 8000, 0, 4},
    {"pilot speech 302", 8000, 0, 4},
    {"pilot speech 303", 8000, 0, 4},
    {"pilot speech 304", 8000, 0, 4},
    {"pilot speech 305", 8000, 0, 4},
    {"pilot speech 306", 8000, 0, 4},
    {"pilot speech 307", 8000, 0, 4},
    {"pilot speech 308", 8000, 0, 4},
    {"pilot speech 309", 8000, 0, 4},
    {"pilot speech 310", 8000, 0, 4},
    {"pilot speech 311", 8000, 0, 4},
    {"pilot speech 312", 8000, 0, 4},
    {"pilot speech 313", 8000, 0, 4},
    {"pilot speech 314", 8000, 0, 4},
    {"pilot speech 315", 8000, 0, 4},
    {"pilot speech 316", 8000, 0, 4},
    {"pilot speech 317", 8000, 0, 4},
    {"pilot speech 318", 8000, 0, 4},
    {"pilot speech 319", 8000, 0, 4},
    {"pilot speech 320", 8000, 0, 4},
    {"pilot speech 321", 8000, 0, 4},
    {"pilot speech 322", 8000, 0, 4},
    {"pilot speech 323", 8000, 0, 4},
    {"pilot speech 324", 8000, 0, 4},
    {"pilot speech 325", 8000, 0, 4},
    {"pilot speech 326", 8000, 0, 4},
    {"pilot speech 327", 8000, 0, 4},
    {"pilot speech 328", 8000, 0, 4},
    {"pilot speech 329", 8000, 0, 4},
    {"pilot speech 330", 8000, 0, 4},
    {"wingman speech 1", 8000, 0, 4},
    {"wingman speech 2", 8000, 0, 4},
    {"wingman speech 3", 8000, 0, 4},
    {"wingman speech 4", 8000, 0, 4},
    {"wingman speech 5", 8000, 0, 4},
    {"wingman speech 6", 8000, 0, 4},
    {"wingman speech 7", 8000, 0, 4},
    {"wingman speech 8", 8000, 0, 4},
    {"wingman speech 9", 8000, 0, 4},
    {"wingman speech 10", 8000, 0, 4},
    {"wingman speech 11", 8000, 0, 4},
    {"wingman speech 12", 8000, 0, 4},
    {"wingman speech 13", 8000, 0, 4},
    {"wingman speech 14", 8000, 0, 4},
    {"wingman speech 15", 8000, 0, 4},
    {"wingman speech 16", 8000, 0, 4},
    {"wingman speech 17", 8000, 0, 4},
    {"wingman speech 18", 8000, 0, 4},
    {"wingman speech 19", 8000, 0, 4},
    {"wingman speech 20", 8000, 0, 4},
    {"wingman speech 21", 8000, 0, 4},
    {"wingman speech 22", 8000, 0, 4},
    {"wingman speech 23", 8000, 0, 4},
    {"wingman speech 24", 8000, 0, 4},
    {"wingman speech 25", 8000, 0, 4},
    {"wingman speech 26", 8000, 0, 4},
    {"wingman speech 27", 8000, 0, 4},
    {"wingman speech 28", 8000, 0, 4},
    {"wingman speech 29", 8000, 0, 4},
    {"wingman speech 30", 8000, 0, 4},
    {"wingman speech 31", 8000, 0, 4},
    {"wingman speech 32", 8000, 0, 4},
    {"wingman speech 33", 8000, 0, 4},
    {"wingman speech 34", 8000, 0, 4},
    {"wingman speech 35", 8000, 0, 4},
    {"wingman speech 36", 8000, 0, 4},
    {"wingman speech 37", 8000, 0, 4},
    {"wingman speech 38", 8000, 0, 4},
    {"wingman speech 39", 8000, 0, 4},
    {"wingman speech 40", 8000, 0, 4},
    {"wingman speech 41", 8000, 0, 4},
    {"wingman speech 42", 8000, 0, 4},
    {"wingman speech 43", 8000, 0, 4},
    {"wingman speech 44", 8000, 0, 4},
    {"wingman speech 45", 8000, 0, 4},
    {"wingman speech 46", 8000, 0, 4},
    {"wingman speech 47", 8000, 0, 4},
    {"wingman speech 48", 8000, 0, 4},
    {"wingman speech 49", 8000, 0, 4},
    {"wingman speech 50", 8000, 0, 4},
    {"wingman speech 51", 8000, 0, 4},
    {"wingman speech 52", 8000, 0, 4},
    {"wingman speech 53", 8000, 0, 4},
    {"wingman speech 54", 8000, 0, 4},
    {"wingman speech 55", 8000, 0, 4},
    {"wingman speech 56", 8000, 0, 4},
    {"wingman speech 57", 8000, 0, 4},
    {"wingman speech 58", 8000, 0, 4},
    {"wingman speech 59", 8000, 0, 4},
    {"wingman speech 60", 8000, 0, 4},
    {"wingman speech 61", 8000, 0, 4},
    {"wingman speech 62", 8000, 0, 4},
    {"wingman speech 63", 8000, 0, 4},
    {"wingman speech 64", 8000, 0, 4},
    {"wingman speech 65", 8000, 0, 4},
    {"wingman speech 66", 8000, 0, 4},
    {"wingman speech 67", 8000, 0, 4},
    {"wingman speech 68", 8000, 0, 4},
    {"wingman speech 69", 8000, 0, 4},
    {"wingman speech 70", 8000, 0, 4},
    {"wingman speech 71", 8000, 0, 4},
    {"wingman speech 72", 8000, 0, 4},
    {"wingman speech 73", 8000, 0, 4},
    {"wingman speech 74", 8000, 0, 4},
    {"wingman speech 75", 8000, 0, 4},
    {"wingman speech 76", 8000, 0, 4},
    {"wingman speech 77", 8000, 0, 4},
    {"wingman speech 78", 8000, 0, 4},
    {"wingman speech 79", 8000, 0, 4},
    {"wingman speech 80", 8000, 0, 4},
    {"wingman speech 81", 8000, 0, 4},
    {"wingman speech 82", 8000, 0, 4},
    {"wingman speech 83", 8000, 0, 4},
    {"wingman speech 84", 8000, 0, 4},
    {"wingman speech 85", 8000, 0, 4},
    {"wingman speech 86", 8000, 0, 4},
    {"wingman speech 87", 8000, 0, 4},
    {"wingman speech 88", 8000, 0, 4},
    {"wingman speech 89", 8000, 0, 4},
    {"wingman speech 90", 8000, 0, 4},
    {"wingman speech 91", 8000, 0, 4},
    {"wingman speech 92", 8000, 0, 4},
    {"wingman speech 93", 8000, 0, 4},
    {"wingman speech 94", 8000, 0, 4},
    {"wingman speech 95", 8000, 0, 4},
    {"wingman speech 96", 8000, 0, 4},
    {"wingman speech 97", 8000, 0, 4},
    {"wingman speech 98", 8000, 0, 4},
    {"wingman speech 99", 8000, 0, 4},
    {"wingman speech 100", 8000, 0, 4},
    {"wingman speech 101", 8000, 0, 4},
    {"wingman speech 102", 8000, 0, 4},
    {"wingman speech 103", 8000, 0, 4},
    {"wingman speech 104", 8000, 0, 4},
    {"wingman speech 105", 8000, 0, 4},
    {"wingman speech 106", 8000, 0, 4},
    {"wingman speech 107", 8000, 0, 4},
    {"wingman speech 108", 8000, 0, 4},
    {"wingman speech 109", 8000, 0, 4},
    {"wingman speech 110", 8000, 0, 4},
    {"wingman speech 111", 8000, 0, 4},
    {"wingman speech 112", 8000, 0, 4},
    {"wingman speech 113", 8000, 0, 4},
    {"wingman speech 114", 8000, 0, 4},
    {"wingman speech 115", 8000, 0, 4},
    {"wingman speech 116", 8000, 0, 4},
    {"wingman speech 117", 8000, 0, 4},
    {"wingman speech 118", 8000, 0, 4},
    {"wingman speech 119", 8000, 0, 4},
    {"wingman speech 120", 8000, 0, 4},
    {"wingman speech 121", 8000, 0, 4},
    {"wingman speech 122", 8000, 0, 4},
    {"wingman speech 123", 8000, 0, 4},
    {"wingman speech 124", 8000, 0, 4},
    {"wingman speech 125", 8000, 0, 4},
    {"controller speech 1", 8000, 0, 4},
    {"controller speech 2", 8000, 0, 4},
    {"controller speech 3", 8000, 0, 4},
    {"controller speech 4", 8000, 0, 4},
    {"controller speech 5", 8000, 0, 4},
    {"controller speech 6", 8000, 0, 4},
    {"controller speech 7", 8000, 0, 4},
    {"controller speech 8", 8000, 0, 4},
    {"controller speech 9", 8000, 0, 4},
    {"controller speech 10", 8000, 0, 4},
    {"controller speech 11", 8000, 0, 4},
    {"controller speech 12", 8000, 0, 4},
    {"controller speech 13", 8000, 0, 4},
    {"controller speech 14", 8000, 0, 4},
    {"controller speech 15", 8000, 0, 4},
    {"controller speech 16", 8000, 0, 4},
    {"controller speech 17", 8000, 0, 4},
    {"controller speech 18", 8000, 0, 4},
    {"controller speech 19", 8000, 0, 4},
    {"radio chatter 1", 8000, 0, 4},
    {"radio chatter 2", 8000, 0, 4},
    {"radio chatter 3", 8000, 0, 4},
    {"radio chatter 4", 8000, 0, 4},
    {"radio chatter 5", 8000, 0, 4},
    {"radio chatter 6", 8000, 0, 4},
    {"radio chatter 7", 8000, 0, 4},
    {"radio chatter 8", 8000, 0, 4},
    {"radio chatter 9", 8000, 0, 4},
    {"radio chatter 10", 8000, 0, 4},
    {"radio chatter 11", 8000, 0, 4},
    {"radio chatter 12", 8000, 0, 4},
    {"radio chatter 13", 8000, 0, 4},
    {"radio chatter 14", 8000, 0, 4},
    {"radio chatter 15", 8000, 0, 4},
    {"radio chatter 16", 8000, 0, 4},
    {"radio chatter 17", 8000, 0, 4},
    {"radio chatter 18", 8000, 0, 4},
    {"radio chatter 19", 8000, 0, 4},
    {"radio chatter 20", 8000, 0, 4},
    {"early warning speech 1", 11025, 0, 4},
    {"early warning speech 2", 11025, 0, 4},
    {"early warning speech 3", 11025, 0, 4},
    {"early warning speech 4", 11025, 0, 4},
    {"early warning speech 5", 11025, 0, 4},
    {"early warning speech 6", 11025, 0, 4},
    {"early warning speech 7", 11025, 0, 4},
    {"early warning speech 8", 11025, 0, 4},
    {"early warning speech 9", 11025, 0, 4},
    {"early warning speech 10", 11025, 0, 4},
    {"early warning speech 11", 11025, 0, 4},
    {"early warning speech 12", 11025, 0, 4},
    {"early warning speech 13", 11025, 0, 4},
    {"early warning speech 14", 11025, 0, 4},
    {"early warning speech 15", 11025, 0, 4},
    {"early warning speech 16", 11025, 0, 4},
    {"early warning speech 17", 8000, 0, 4},
    {"early warning speech 18", 8000, 0, 4},
    {"early warning speech 19", 8000, 0, 4},
    {"early warning speech 20", 8000, 0, 4},
    {"early warning speech 21", 8000, 0, 4},
    {"early warning speech 22", 8000, 0, 4},
    {"early warning speech 23", 8000, 0, 4},
    {"early warning speech 24", 8000, 0, 4},
    {"carrier landing call 1", 11025, 0, 4},
    {"carrier landing call 2", 11025, 0, 4},
    {"carrier landing call 3", 11025, 0, 4},
    {"carrier landing call 4", 11025, 0, 4},
    {"carrier landing call 5", 11025, 0, 4},
    {"carrier landing call 6", 11025, 0, 4},
    {"carrier landing call 7", 11025, 0, 4},
    {"carrier landing call 8", 11025, 0, 4},
    {"carrier landing call 9", 11025, 0, 4},
    {"carrier landing call 10", 11025, 0, 4},
    {"carrier landing call 11", 11025, 0, 4},
    {"carrier landing call 12", 11025, 0, 4},
    {"carrier landing call 13", 11025, 0, 4},
    {"carrier landing call 14", 11025, 0, 4},
    {"carrier landing call 15", 11025, 0, 4},
    {"carrier landing call 16", 11025, 0, 4},
    {"carrier landing call 17", 11025, 0, 4},
    {"carrier landing call 18", 11025, 0, 4},
    {"carrier landing call 19", 11025, 0, 4},
    {"carrier landing call 20", 11025, 0, 4},
    {"carrier landing call 21", 11025, 0, 4},
    {"carrier landing call 22", 11025, 0, 4},
    {"carrier landing call 23", 11025, 0, 4},
    {"carrier landing call 24", 11025, 0, 4},
    {"carrier landing call 25", 11025, 0, 4},
    {"carrier landing call 26", 11025, 0, 4},
    {"carrier landing call 27", 11025, 0, 4},
    {"carrier landing call 28", 11025, 0, 4},
    {"carrier landing call 29", 11025, 0, 4},
    {"carrier landing call 30", 11025, 0, 4},
    {"carrier landing call 31", 11025, 0, 4},
    {"carrier landing call 32", 11025, 0, 4},
    {"carrier landing call 33", 11025, 0, 4},
    {"carrier landing call 34", 11025, 0, 4},
    {"carrier landing call 35", 11025, 0, 4},
    {"carrier landing call 36", 11025, 0, 4},
    {"carrier landing call 37", 11025, 0, 4},
    {"carrier landing call 38", 11025, 0, 4},
    {"carrier landing call 39", 11025, 0, 4},
    {"carrier landing call 40", 11025, 0, 4},
    {"carrier landing call 41", 11025, 0, 4},
    {"carrier landing call 42", 11025, 0, 4},
    {"carrier landing call 43", 11025, 0, 4},
    {"carrier landing call 44", 11025, 0, 4},
    {"carrier landing call 45", 11025, 0, 4},
    {"carrier landing call 46", 11025, 0, 4},
    {"carrier landing call 47", 11025, 0, 4},
    {"carrier landing call 48", 11025, 0, 4},
    {"carrier landing call 49", 11025, 0, 4},
    {"carrier landing call 50", 11025, 0, 4},
    {"carrier landing call 51", 11025, 0, 4},
    {"carrier landing call 52", 11025, 0, 4},
    {"carrier landing call 53", 11025, 0, 4},
    {"carrier landing call 54", 11025, 0, 4},
    {"radio chatter 21", 8000, 0, 4},
    {"radio chatter 22", 8000, 0, 4},
    {"radio chatter 23", 8000, 0, 4},
    {"radio chatter 24", 8000, 0, 4},
    {"radio chatter 25", 8000, 0, 4},
    {"radio chatter 26", 8000, 0, 4},
    {"radio chatter 27", 8000, 0, 4},
    {"radio chatter 28", 8000, 0, 4},
    {"radio chatter 29", 8000, 0, 4},
    {"voice warning 1", 11025, 0, 5},
    {"voice warning 2", 11025, 0, 5},
    {"voice warning 3", 11025, 0, 5},
    {"voice warning 4", 11025, 0, 5},
    {"voice warning 5", 11025, 0, 5},
    {"voice warning 6", 11025, 0, 5},
    {"voice warning 7", 11025, 0, 5},
    {"voice warning 8", 11025, 0, 5},
    {"voice warning 9", 11025, 0, 5},
    {"voice warning 10", 11025, 0, 5},
    {"voice warning 11", 11025, 0, 5},
    {"voice warning 12", 11025, 0, 5},
    {"external engine", 22050, 1, 5},
    {"external afterburner", 22050, 1, 5},
    {"cockpit afterburner", 22050, 1, 5},
    {"engine start-up", 22050, 0, 5},
    {"cockpit engine loop", 22050, 1, 5},
    {"engine wind-down", 22050, 0, 5},
    {"gun", 8000, 1, 4},
    {"cannon", 22050, 1, 5},
    {"rotor 1", 22050, 1, 5},
    {"rotor 2", 22050, 1, 5},
    {"helicopter", 22050, 1, 5},
    {"jet fly-by", 22050, 1, 5},
    {"train", 5512, 1, 4},
    {"truck", 5512, 1, 4},
    {"tank", 5512, 1, 4},
    {"ship engine", 5512, 1, 4},
    {"missile launch 1", 22050, 0, 5},
    {"missile launch 2", 22050, 0, 5},
    {"missile launch 3", 22050, 0, 5},
    {"missile launch 4", 22050, 0, 5},
    {"missile motor", 22050, 1, 5},
    {"freefall whistle", 22050, 1, 5},
    {"bomb release", 22050, 0, 5},
    {"incoming missile", 22050, 0, 5},
    {"lock-on tone", 22050, 1, 5},
    {"threat tone", 22050, 0, 5},
    {"stall warning", 22050, 1, 5},
    {"overspeed", 22050, 1, 5},
    {"bullet hit 1", 22050, 0, 5},
    {"bullet hit 2", 22050, 0, 5},
    {"bullet hit 3", 22050, 0, 5},
    {"explosion 1", 5512, 0, 4},
    {"explosion 2", 5512, 0, 4},
    {"explosion 3", 5512, 0, 4},
    {"explosion 4", 5512, 0, 4},
    {"explosion 5", 5512, 0, 4},
    {"explosion 6", 5512, 0, 4},
    {"explosion 7", 5512, 0, 4},
    {"explosion 8", 5512, 0, 4},
    {"explosion 9", 5512, 0, 4},
    {"explosion 10", 5512, 0, 4},
    {"explosion 11", 5512, 0, 4},
    {"explosion 12", 5512, 0, 4},
    {"crash", 5512, 0, 4},
    {"damage", 22050, 0, 5},
    {"hit metal", 22050, 0, 5},
    {"failure", 22050, 0, 5},
    {"gear down", 22050, 0, 5},
    {"gear up", 22050, 0, 5},
    {"canopy", 22050, 0, 5},
    {"hook", 22050, 0, 5},
    {"flaps", 22050, 0, 5},
    {"catapult launch", 22050, 0, 5},
    {"arrester wire", 22050, 0, 5},
    {"wind", 5512, 1, 4},
    {"rain", 22050, 1, 5},
    {"thunder 1", 5512, 0, 4},
    {"thunder 2", 5512, 0, 4},
    {"ping click", 22050, 0, 5},
    {"wso active", 22050, 0, 5},
    {"wso off", 22050, 0, 5},
    {"radio 1", 22050, 0, 5},
    {"radio 2", 22050, 0, 5},
    {"radio 3", 22050, 0, 5},
    {"radio 4", 22050, 0, 5},
    {"threat warning", 22050, 0, 5},
    {"bandits", 22050, 0, 5},
    {"chaff", 22050, 0, 5},
    {"flare", 22050, 0, 5},
    {"ejection", 11025, 0, 4},
    {"parachute", 22050, 0, 5},
    {"splash", 5512, 0, 4},
    {"artillery 1", 5512, 0, 4},
    {"artillery 2", 5512, 0, 4},
    {"radio-on click", 44100, 0, 5},
    {"menu select", 44100, 0, 5},
    {"menu back", 44100, 0, 5},
    {"radio-off click", 44100, 0, 5},
    {"switch click", 44100, 0, 5},
    {"button press", 44100, 0, 5},
    {"warning beep", 22050, 0, 5},
    {"master caution", 22050, 0, 5},
    {"altitude warning", 22050, 0, 5},
    {"fuel low", 22050, 0, 5},
    {"pilot scream 1", 11025, 0, 4},
    {"pilot scream 2", 11025, 0, 4},
    {"pilot scream 3", 11025, 0, 4},
    {"pilot scream 4", 11025, 0, 4},
    {"pilot scream 5", 11025, 0, 4},
    {"incoming-missile warning tone", 22050, 1, 5},
    {"missile locked onto me", 22050, 1, 5},
    {"deck whistle", 22050, 0, 5},
    {"carrier horn", 5512, 0, 4},
    {"ship horn", 5512, 0, 4},
    {"siren", 22050, 1, 5},
    {"distant battle", 2000, 1, 4},
    {"voice warning 13", 11025, 0, 5},
    {"voice warning 14", 11025, 0, 5},
    {"voice warning 15", 11025, 0, 5},
    {"voice warning 16", 11025, 0, 5},
    {"voice warning 17", 11025, 0, 5},
    {"voice warning 18", 11025, 0, 4},
    {"voice warning 19", 11025, 0, 4},
    {"voice warning 20", 11025, 0, 4},
    {"voice warning 21", 11025, 0, 4},
    {"early warning speech 25", 8000, 0, 4},
    {"early warning speech 26", 8000, 0, 4},
    {nullptr, 0, 0, 0},
};

// Five rows to a line, and the number at the end of a line is the effect of its first row: in the
// line marked 470, the first four rows are effects 470 to 473 and the fifth, with interval 2000,
// is 474, where the radio chatter begins. Group borders therefore often fall inside a line. There
// is no closing row, so index 700, valid in effect_rows, is past the end here. A forgotten row
// would compile and leave the last one all zero, while the rows behind the gap would apply to the
// wrong effects.
inline constexpr sound_game_row sound_game_rows[number_of_effects] = {
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 0
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 5
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 10
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 15
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 20
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 25
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 30
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 35
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 40
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 45
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 50
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 55
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 60
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 65
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 70
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 75
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 80
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 85
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 90
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 95
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 100
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 105
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 110
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 115
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 120
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 125
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 130
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 135
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 140
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 145
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 150
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 155
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 160
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 165
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 170
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 175
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 180
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 185
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 190
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 195
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 200
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 205
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 210
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 215
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 220
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 225
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 230
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 235
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 240
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 245
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 250
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 255
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 260
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 265
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 270
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 275
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 280
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 285
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 290
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 295
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 300
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 305
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 310
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 315
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 320
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 325
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 330
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 335
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 340
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 345
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 350
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 355
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 360
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 365
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 370
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 375
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 380
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 385
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 390
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 395
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 400
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 405
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 410
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 415
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 420
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 425
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 430
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 435
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 440
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 445
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 450
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 455
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 460
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 465
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {2000, 25600, 0},  // 470
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 475
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 480
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 485
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {12000, 25600, 1},  // 490
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 495
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 500
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 505
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 510
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 515
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 520
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 525
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 530
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 535
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 540
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 545
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 550
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 555
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 560
    {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1}, {12000, 25600, 1},  // 565
    {12000, 25600, 1}, {12000, 25600, 1}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 570
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 575
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 580
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 585
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {0, 25600, 1}, {0, 25600, 1},  // 590
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 12800, 1},  // 595
    {0, 12800, 1}, {0, 38400, 1}, {0, 38400, 1}, {0, 38400, 1}, {0, 25600, 0},  // 600
    {0, 25600, 0}, {0, 25600, 0}, {0, 25600, 0}, {0, 25600, 0}, {0, 7680, 1},  // 605
    {0, 7680, 1}, {0, 7680, 1}, {0, 7680, 1}, {0, 10240, 1}, {0, 25600, 1},  // 610
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 615
    {0, 25600, 1}, {0, 2560, 1}, {0, 2560, 1}, {0, 2560, 1}, {0, 102400, 1},  // 620
    {0, 102400, 1}, {0, 102400, 1}, {0, 102400, 1}, {0, 102400, 1}, {0, 102400, 1},  // 625
    {0, 102400, 1}, {0, 102400, 1}, {0, 102400, 1}, {0, 102400, 1}, {0, 102400, 1},  // 630
    {0, 102400, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 635
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 640
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 0}, {0, 0, 1}, {0, 102400, 1},  // 645
    {0, 102400, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 650
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 655
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 660
    {0, 51200, 1}, {0, 51200, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 665
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 670
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1},  // 675
    {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 1}, {0, 25600, 0},  // 680
    {0, 25600, 0}, {0, 25600, 0}, {0, 25600, 0}, {0, 25600, 0}, {2000, 25600, 0},  // 685
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0},  // 690
    {2000, 25600, 0}, {2000, 25600, 0}, {2000, 25600, 0}, {12000, 25600, 1}, {12000, 25600, 1},  // 695
};

} // namespace skarn
