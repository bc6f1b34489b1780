// tests/source/drone/formation_test.cpp
#include "source/drone/formation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "library/3dvisual/3dobjs1.h"
#include "source/drone/dheader.h"
#include "tests/support/mission_builder.h"

using namespace skarn;

namespace {

// The names as the formation list gives them, runs of spaces collapsed.
const char* const listed_names[formation_numbers - 1] = {
    "Diamond of T80's {Enemy}[Korea|Syria]",
    "Large set for testing {enemy}[Korea|Syria]",
    "Armoured column {Enemy}[Korea|Syria]",
    "Air Defence {Enemy}[Korea|Syria]",
    "Medium Patrol {Enemy}[Korea|Syria] #1",
    "Small Military Truck Convoy {Any}[Any]",
    "Civilian Traffic {Neutral}[Any] #1",
    "Civilian Traffic {Neutral}[Any] #2",
    "Civilian Traffic {Neutral}[Any] #3",
    "Civilian Traffic {Neutral}[Any] #4",
    "Fortifications {Enemy}[Korea|Syria]",
    "Airfield Armoured Defences (8000') {Enemy} [Korea|Syria]",
    "Light armour {None}[None] #1",
    "Light armour {None}[None] #2",
    "Air Defence {Allied}[Korea|Cyprus] #2",
    "Armoured Battle Group {Enemy}[Korea|Syria]",
    "Medium Patrol {Enemy}[Korea|Syria] #1",
    "Medium Patrol {Enemy}[Korea|Syria] #2",
    "Armoured Battle Group {Allied}[Israel|Korea] #1",
    "Medium Patrol {Allied}[Israel|Korea] #1",
    "Medium Patrol {Allied}[Israel|Korea] #2",
    "Supply Column {Enemy}[Korea|Syria]",
    "Medium Patrol {Allied}[Any] #8",
    "Light Patrol {Allied}[Any] #8",
    "Armoured Battle Group {None}[None] #C1",
    "Battlefield Supply Group {Enemy}[Korea|Syria] #C1",
    "Artillery Battery {Enemy}[Korea|Syria] #C2",
    "Fuel Dump {Any}[Any]",
    "Supply Dump {Any}[Any]",
    "Patrol {Enemy}[Cyprus]",
    "Armoured Formation {Enemy}[Cyprus]",
    "Battlefield Supply {Allied}[Cyprus]",
    "Armoured Column {Enemy}[Cyprus]",
    "Supply Column {Enemy}[Cyprus]",
    "Supply Column {Allied}[Any]",
    "Armoured Column {Allied}[Cyprus]",
    "Air Defence {Allied}[Any]",
    "Air Defence {Enemy}[Cyprus]",
    "Armoured Formation {Allied}[Cyprus]",
    "Military Truck Convoy {Any}[Any]",
    "Bridge Laying {Enemy}[Cyprus]",
    "APC Formation {Enemy}[Korea|Syria] #KC4",
    "Large Armoured ECM group {Enemy}[Korea|Syria] #KC10",
    "Medium Armoured ECM group {Enemy}[Korea|Syria] #KC10",
    "Mobile Comms Centre {Enemy}[Korea|Syria] #KC11",
    "Main HQ {Enemy}[Korea|Syria] #KC12",
    "Artillery Battalion {Allied}[Any] #KC14",
    "Small Armoured Formation {Enemy}[Korea|Syria] #KC18",
    "Small APC Formation {Enemy}[Korea|Syria] #KC18",
    "Small Air Defence {Enemy}[Korea|Syria] #KC18",
    "Small Supply Column {Enemy}[Korea|Syria] #KC18",
    "Battlefield Supply Group {Allied}[Any]",
    "Airfield armoured defences (5000') {Allied}[Israel|Korea] #1",
    "Airfield fortifications (5000') {Any}[Any] #1",
    "Armoured column {Allied}[Israel|Korea]",
    "Supply column {Allied}[Israel|Korea]",
    "Battlefield Supply {Enemy}[Cyprus]",
    "Train - Tank Transport {Any}[Any]",
    "Train - Tanks & Wagons {Any}[Any]",
    "Train - Supplies {Any}[Any]",
    "Tank Squadron {Any}[Cyprus]",
    "APC Squadron {Any}[Cyprus]",
    "Airfield armoured defences (8000') {Allied}[Israel|Korea]",
    "Airfield fortifications (8000') {Any}[Any]",
    "Small armoured formation {Allied}[Israel|Korea] #YC18",
    "Small APC formation {Allied}[Israel|Korea] #YC18",
    "North Aden armoured formation (163648, 140168) {Allied}[Israel|Korea]",
    "North Aden fortifications (163648, 140168) {Any}[Any]",
    "North Aden armoured formation (163933, 139386) {Enemy}[Korea|Syria]",
    "North Aden fortifications (163933, 139386) {Any}[Any]",
    "Aden harbour armoured formation (149427, 133532) {Enemy}[Korea|Syria]",
    "Aden harbour fortifications (149427, 133532) {Any}[Any]",
    "Aden harbour supply dump (150170, 133315) {Any}[Any]",
    "Perimeter defence armoured formation (1592x710) {None}[None]",
    "Perimeter defence fortifications (1592x710) {Any}[Any]",
    "Small perimeter defence armoured formation (796x355) {None}[None]",
    "Small perimeter defence fortifications (796x355) {Any}[Any]",
    "Heavy patrol {Enemy}[Korea|Syria]",
    "Fuel Dump 2 {Any}[Any]",
    "Light patrol 2 {Enemy}[Korea|Syria]",
    "Medium patrol 2 {Enemy}[Korea|Syria]",
    "Heavy patrol 2 {Enemy}[Korea|Syria]",
    "Large air defence column {Enemy}[Korea|Syria]",
    "Tank Squadron {Allied}[Israel|Korea]",
    "Two Trucks {Any}[Any]",
    "Four Trucks {Any}[Any]",
    "Truck and APC {Allied}[Any],{Enemy}[Cyprus]",
    "Forward Base {Any}[Any]",
    "Random Humans {Any}[Any]",
    "Four Russian Troops {Enemy}[Korea|Syria]",
    "Eight Russian Troops {Enemy}[Korea|Syria]",
    "Twelve Russian Troops {Enemy}[Korea|Syria]",
    "Sixteen Russian Troops {Enemy}[Korea|Syria]",
    "Four Mujaheddin Troops {None}[None]",
    "Eight Mujaheddin Troops {None}[None]",
    "Twelve Mujaheddin Troops {None}[None]",
    "Sixteen Mujaheddin Troops {None}[None]",
    "Column of Four Russian Troops {Enemy}[Korea|Syria]",
    "Column of Eight Russian Troops {Enemy}[Korea|Syria]",
    "Column of Twelve Russian Troops {Enemy}[Korea|Syria]",
    "Column of Sixteen Russian Troops {Enemy}[Korea|Syria]",
    "Column of Four Mujaheddin Troops {None}[None]",
    "Column of Eight Mujaheddin Troops {None}[None]",
    "Column of Twelve Mujaheddin Troops {None}[None]",
    "Column of Sixteen Mujaheddin Troops {None}[None]",
    "Four Russian Ground Troops {Enemy}[Korea|Syria]",
    "Eight Russian Ground Troops {Enemy}[Korea|Syria]",
    "Twelve Russian Ground Troops {Enemy}[Korea|Syria]",
    "Sixteen Russian Ground Troops {Enemy}[Korea|Syria]",
    "Column of Four Russian Ground Troops {Enemy}[Korea|Syria]",
    "Column of Eight Russian Ground Troops {Enemy}[Korea|Syria]",
    "Column of Twelve Russian Ground Troops {Enemy}[Korea|Syria]",
    "Column of Sixteen Russian Ground Troops {Enemy}[Korea|Syria]",
    "Four American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Eight American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Twelve American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Sixteen American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Column of Four American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Column of Eight American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Column of Twelve American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "Column of Sixteen American Troops {Allied}[Any],{Enemy}[Cyprus]",
    "APC Supply Column {Enemy}[Korea|Syria]",
    "APC Medium Supply Column {Enemy}[Korea|Syria]",
    "Russian Armoured Battle Group {Enemy}[Korea|Syria]",
    "Russian Light Armour {Enemy}[Korea|Syria]",
    "Russian Armoured Column {Enemy}[Korea|Syria]",
    "Russian Truck and APC {Enemy}[Korea|Syria]",
    "Russian Truck and Jeep {Enemy}[Korea|Syria]",
    "Russian Tank Squad {Enemy}[Korea|Syria]",
    "Russian Forward Base {Enemy}[Korea|Syria]",
    "Russian Small Defended Artillery Battery {Enemy}[Korea|Syria]",
    "Russian Small Artillery Battery {Enemy}[Korea|Syria]",
    "Russian with DSHK Machine Gun {Enemy}[Korea|Syria]",
    "Mujaheddin with DSHK Machine Gun {None}[None]",
    "American with M2 Heavy Machine Gun {Allied}[Any],{Enemy}[Cyprus]",
    "Mortar and Russians {Enemy}[Korea|Syria]",
    "Mortar and Mujaheddin {None}[None]",
    "Mortar and Americans {Allied}[Any],{Enemy}[Cyprus]",
    "D30 Artillery_and_russians {Enemy}[Korea|Syria]",
    "D30 Artillery_and_mujaheddin {None}[None]",
    "Russian and casualty {Any}[Any]",
    "HMMWV Patrol {Allied}[Any],{Enemy}[Cyprus]",
    "HMMWV Column {Allied}[Any],{Enemy}[Cyprus]",
    "HMMWV Supply Column {Allied}[Any],{Enemy}[Cyprus]",
    "UAZ Jeep Patrol {Enemy}{Korea|Syria]",
    "UAZ Jeep Column {Enemy}{Korea|Syria]",
    "UAZ Jeep Supply Column {Enemy}{Korea|Syria]",
    "Israeli Armoured Battle Group {Allied}[Israel]",
    "Israeli Armoured Column {Allied}[Israel]",
    "Israeli Tank Squad {Allied}[Israel]",
    "Israeli Heavy Patrol {Allied}[Israel]",
    "Israeli Small Armoured Battle Group {Allied}[Israel]",
    "Israeli Small Armoured Column {Allied}[Israel]",
    "Small Compact Armoured Formation {Allied}[Israel|Korea]",
    "Small Compact Armoured Formation {Enemy}[Korea|Syria]",
    "Small Supply Column {Allied}[Any]",
    "Small Supply Column 2 {Allied}[Any]",
    "Truck and HMMWV {Allied}[Any],{Enemy}[Cyprus]",
    "APC Supply column {Allied}[Any],{Enemy}[Cyprus]",
    "APC Medium Supply Column {Allied}[Any],{Enemy}[Cyprus]",
    "Small Supply Column {Enemy}[Cyprus]",
    "Small Compact Allied Tank Formation {Allied}[Israel|Korea]",
    "Small Compact Enemy Tank Formation {Enemy}[Korea|Syria]",
    "Aircraft Carrier Formation",
    "Aircraft Carrier Defences Formation",
};

// Copies the text but drops a space when the last character written was a space too, so the run of
// ten in "Diamond of T80's          {Enemy}" becomes one. This lets the names be compared with a
// list that ignores column padding; the padding is checked on its own. A single leading space
// would be kept, and other white space is left as it is.
std::string collapsed(const char* text)
{
    std::string out;
    // The empty test has to come before back(), which is undefined on an empty string.
    for (const char* p = text; *p; p++)
        if (*p != ' ' || out.empty() || out.back() != ' ')
            out += *p;
    return out;
}

TEST(formation_names, equal_the_list_with_descriptions_padded_to_26_columns)
{
    // Number 0 is a placeholder in both tables: it has this name here and a null record in
    // formations, so the loops over formations start at 1.
    EXPECT_STREQ(formation_name[0], "NULL!!!");
    for (int32_t n = 1; n < formation_numbers; n++) {
        // The list has no entry for number 0, hence n - 1. It is matched by position, so a
        // formation inserted in the middle needs its name at the same place in the list. Too many
        // names fail to compile, but too few leave null pointers at the end, which cannot be
        // compared with a string.
        EXPECT_EQ(collapsed(formation_name[n]), listed_names[n - 1]) << n;
        // Finds the first brace only, which is the right one for names with two sides such as
        // "Truck and APC {Allied}[Any],{Enemy}[Cyprus]". The carrier formations have no brace at
        // all, and so no column to check.
        const char* brace = std::strchr(formation_name[n], '{');
        if (!brace)
            continue;
        size_t column = static_cast<size_t>(brace - formation_name[n]);
        // A short description is padded so that the brace falls on column 26, counted from 0:
        // "Diamond of T80's" is 16 characters and takes 10 spaces. A longer one gets exactly one
        // space: "Airfield Armoured Defences (8000')" is 34 characters, so its brace is at 35.
        // Looking two characters back stays inside the string, because that part is reached only
        // when the column is above 26.
        EXPECT_TRUE(column == 26 || (column > 26 && brace[-1] == ' ' && brace[-2] != ' ')) << n;
    }
    // Whole strings with their padding, which the comparison in the loop cannot see because it
    // collapses the spaces first. The carrier name covers the case without a brace, where the
    // column check is skipped.
    EXPECT_STREQ(formation_name[1], "Diamond of T80's          {Enemy}[Korea|Syria]");
    EXPECT_STREQ(formation_name[145], "UAZ Jeep Patrol           {Enemy}{Korea|Syria]");
    EXPECT_STREQ(formation_name[164], "Aircraft Carrier Formation");
}

// Walks all the records, so that a formation cannot name a shape that has no drone class or no
// model in the library. The failure messages give the formation, the member and the shape, enough
// to find the bad row in the table.
TEST(formation_records, have_1_to_16_members_of_drone_shapes_in_the_library)
{
    // Not used by name again: it is declared for its lifetime, which runs to the end of the test
    // and so covers the lookups in the loop.
    test_support::drone_shapes shapes;
    initialise_drone_headers();
    EXPECT_EQ(formations[0], nullptr);
    for (int32_t n = 1; n < formation_numbers; n++) {
        const formation_record* f = formations[n];
        // This must be an ASSERT, since the next lines read through the pointer and an EXPECT
        // would carry on with a null one.
        ASSERT_NE(f, nullptr) << n;
        EXPECT_GE(f->count, 1) << n;
        EXPECT_LE(f->count, 16) << n;
        for (int32_t k = 0; k < f->count; k++) {
            int32_t s = f->members[k].shape;
            int32_t c = get_drone_header_class(s);
            // The two lookups are independent: the class comes from the drone headers and the
            // model from the shape library. A shape has to pass both, with a class from 1 to 9.
            EXPECT_TRUE(c >= 1 && c <= 9) << n << " " << k << " shape " << s;
            EXPECT_NE(find_3d_object_header(s), nullptr) << n << " " << k << " shape " << s;
        }
    }
}

// Checks a few formations row by row. They are picked by number, so moving a record in the table
// breaks this test as well as the list of names. Offsets are in world units, 256 to the foot, with
// dy falling from the front of a column to its back.
TEST(formation_records, the_described_rows)
{
    const formation_record& diamond = *formations[1];
    // The count is asserted before the members are read, because the loop below runs over a fixed
    // 4.
    ASSERT_EQ(diamond.count, 4);
    // The points of the diamond in table order: front, the two sides, back, each 25600 units or
    // 100 ft from the centre. The order counts, as member k is compared with row k.
    const int32_t arms[4][2] = {{0, 25600}, {25600, 0}, {-25600, 0}, {0, -25600}};
    for (int32_t k = 0; k < 4; k++) {
        EXPECT_EQ(diamond.members[k].shape, 93);
        EXPECT_EQ(diamond.members[k].dx, arms[k][0]);
        EXPECT_EQ(diamond.members[k].dy, arms[k][1]);
    }
    const formation_record& column = *formations[3];
    ASSERT_EQ(column.count, 16);
    for (int32_t k = 0; k < 16; k++) {
        EXPECT_EQ(column.members[k].dx, 0);
        if (k) {
            // Neighbours stand 15400 to 15800 apart, the member behind having the smaller dy.
            // Member 0 has nobody in front of it, and without the test on k the index would be -1.
            EXPECT_NEAR(column.members[k - 1].dy - column.members[k].dy, 15600, 200) << k;
        }
    }
    // The tolerance on single gaps would let the end of the column drift by thousands of units, so
    // the last offset is pinned exactly. Measured from 0, its fifteen gaps average about 15462.
    EXPECT_EQ(column.members[15].dy, -231936);
    for (int32_t n : {58, 59, 60}) {
        const formation_record& train = *formations[n];
        // Trains may differ in length, so the loop uses each record's own count. What they share
        // is shape 523 at the head, with the rest drawn from three shapes.
        EXPECT_EQ(train.members[0].shape, 523) << n;
        for (int32_t k = 0; k < train.count; k++) {
            EXPECT_EQ(train.members[k].dx, 0);
            // Unlike the column, the spacing here is exact: 16384 units, or 64 ft, from one
            // vehicle to the next, so member 3 is at -49152. Member 0 must therefore be at 0.
            EXPECT_EQ(train.members[k].dy, -16384 * k);
            if (k) {
                EXPECT_TRUE(train.members[k].shape == 556 || train.members[k].shape == 559 ||
                            train.members[k].shape == 562);
            }
        }
    }
    const formation_record& humans = *formations[89];
    ASSERT_EQ(humans.count, 5);
    int32_t corners = 0;
    for (int32_t k = 0; k < 5; k++) {
        EXPECT_EQ(humans.members[k].shape, 640);
        // Adds 1 for a member 1024 units (4 ft) away from the centre along both axes, and 0
        // otherwise. Four of the five must be such corners; which of them is the odd one out, and
        // where it stands, is left open.
        corners += std::abs(humans.members[k].dx) == 1024 && std::abs(humans.members[k].dy) == 1024;
    }
    EXPECT_EQ(corners, 4);
    // The carrier is a formation of one. The count is asserted first, so that member 0 is known to
    // exist when it is read.
    ASSERT_EQ(formations[164]->count, 1);
    EXPECT_EQ(formations[164]->members[0].shape, 1250);
    ASSERT_EQ(formations[165]->count, 6);
    // All six defenders share one shape; their offsets are not checked here.
    for (int32_t k = 0; k < 6; k++)
        EXPECT_EQ(formations[165]->members[k].shape, 316);
}

} // namespace
