// tests/source/menus/missions/missions_test.cpp
#include "source/menus/missions/missions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/misscan.h"
#include "source/menus/missions/missfile.h"
#include "tests/support/file_tree.h"
#include "tests/support/zone_choice.h"
#include "tools/datagen/missions.h"

using namespace skarn;

// Checks how mission records are built from text, linked, filtered, sorted, cached, renamed and
// deleted. The first tests make records in memory; the mission_files fixture writes small
// libraries into its own folders, and generated_library reads the one made by the data generator.
// Both fixtures centre on initialise_missions: it scans the mission files and writes
// missdata/missions.blk, or reads that cache back, and missions_read_from_cache tells which. The
// record list, the filters and the last log line are global, so deinitialise_missions has to empty
// the list between runs. Null texts are compared as empty ones.
static std::string text_or_empty(const char* t)
{
    return t ? std::string(t) : std::string();
}

// ---- Records, texts and filters -------------------------------------------------------------------

TEST(text_concatenate, joins_with_a_blank_unless_the_old_text_ends_in_one_or_a_line_feed)
{
    // A null old text adds no separator, but an empty one does, giving " b". With the line feed
    // asked for, a trailing blank is kept in front of it: "a " and "b" give "a \nb".
    struct {
        const char* old_text;
        const char* new_text;
        int with_line_feed;
        const char* joined;
    } cases[] = {
        {nullptr, "first", 0, "first"}, {"a", "b", 0, "a b"},   {"a ", "b", 0, "a b"},
        {"a\n", "b", 0, "a\nb"},        {"a", "b", 1, "a\nb"},  {"a ", "b", 1, "a \nb"},
        {"", "b", 0, " b"},             {"a", "", 0, "a "},
    };
    for (auto c : cases) {
        // The old text is passed as a heap copy and not freed here; the test releases just the
        // joined result.
        char* old_copy = c.old_text ? strdup(c.old_text) : nullptr;
        char* joined = text_concatenate(old_copy, c.new_text, c.with_line_feed);
        EXPECT_STREQ(joined, c.joined) << text_or_empty(c.old_text) << "|" << c.new_text;
        std::free(joined);
    }
}

TEST(process_raw_title_and_descripton_text, cuts_the_blocks_in_either_order_with_or_without_eof)
{
    // A block runs from its own tag to the other block's tag, to :EOF or to the end of the text.
    // Other tags do not end it, which is why :Briefing stays inside the title block in the sixth
    // case.
    struct {
        std::string text;
        const char* title;
        const char* description;
    } cases[] = {
        {"x:Title\nT\n:Description\nD\n:EOF\nz", ":Title\nT\n", ":Description\nD\n"},
        {":Description\nD\n:Title\nT\n:EOF\n", ":Title\nT\n", ":Description\nD\n"},
        {":Title\nT\n:Description\nD\n", ":Title\nT\n", ":Description\nD\n"},
        {":Description\nD\n:Title\nT", ":Title\nT", ":Description\nD\n"},
        {":Title\nT\n:EOF\n", ":Title\nT\n", nullptr},
        {":Title\nT\n:Briefing\nB\n", ":Title\nT\n:Briefing\nB\n", nullptr},
        {":EOF\n:Title\nT\n", ":Title\nT\n", nullptr},       // an :EOF in front counts not
        {":title\nT\n", nullptr, nullptr},                    // the search is case-sensitive
    };
    for (const auto& c : cases) {
        mission_record* r = create_mission();
        process_raw_title_and_descripton_text(r, c.text.data(), static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(text_or_empty(r->raw_title), text_or_empty(c.title)) << c.text;
        EXPECT_EQ(text_or_empty(r->raw_description), text_or_empty(c.description)) << c.text;
        destroy_mission(r);
    }
}

// Loads a record from two texts in memory, as the cache does. begin_mission_file comes first so
// that line counts and faults start afresh for this pair; the result is null when either text is
// refused.
static mission_record* block(const std::string& txt, const std::string& mis = ":Game Flow\n3\n:EOF\n",
                             int32_t number = 1)
{
    begin_mission_file("cache", 0);
    return load_block_mission(number, static_cast<int32_t>(txt.size()), txt.data(),
                              static_cast<int32_t>(mis.size()), mis.data());
}

TEST(load_block_mission, joins_each_text_by_its_rule_and_fills_the_header)
{
    // Title lines are joined by a blank, briefing lines by a line feed. In the description, :Para
    // turns the next join into a line feed: First, then Second on a new line, then a blank and
    // third. The second :Title stands after :EOF and is ignored.
    mission_record* r = block(
        ":Title\nOne\nTwo \n:Description\nFirst\n:Para\nSecond\nthird\n:Briefing\n{map}Go\n::x\n"
        ":Hit X\nhx\n:Miss Z\nmz\n:Hit Extra\nhe\n:Hit Keep\nhk\n:Outstanding\no\n:Success\ns\n:Failure\nf\n"
        ":Para\nf2\n:EOF\n:Title\nignored\n",
        ":game flow\n2\n:War Zone\n4\n:Campaign Level\n3\n:Mission Type\n1\n:User Squadron\n2\n"
        ":Mission Template\n9\n:Random Seed\n-5\n:Fixed Mission\n1\n:EOF\n",
        7);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->title, "One Two ");
    EXPECT_STREQ(r->description, "First\nSecond third");
    EXPECT_STREQ(r->briefing, "{map}Go\n::x");
    EXPECT_STREQ(r->hit_x, "hx");
    EXPECT_STREQ(r->miss_z, "mz");
    EXPECT_STREQ(r->hit_extra, "he");
    EXPECT_STREQ(r->hit_keep, "hk");
    EXPECT_STREQ(r->outstanding, "o");
    EXPECT_STREQ(r->success, "s");
    EXPECT_STREQ(r->failure, "f f2");             // PARA outside the description changes nothing
    EXPECT_EQ(r->number, 7);
    EXPECT_EQ(r->game_flow, 2);
    EXPECT_EQ(r->war_zone, 4);
    EXPECT_EQ(r->campaign_level, 3);
    EXPECT_EQ(r->sub_type, 1);
    EXPECT_EQ(r->user_squadron, 2);
    EXPECT_EQ(get_mission_template_number(r), 9);
    EXPECT_EQ(get_mission_random_seed(r), -5);
    EXPECT_EQ(get_mission_fixed_flag(r), 1);
    // Loading a record of game flow 2 also marks its number in training_mission, here entry 7.
    EXPECT_EQ(training_mission[7], 1);
    deinitialise_missions();
}

TEST(load_block_mission, refuses_a_user_text_with_a_fault_and_keeps_its_line)
{
    struct {
        std::string txt, mis;
        const char* fault;
        int32_t line;
    } cases[] = {
        {"stray\n:EOF\n", ":EOF\n", "Tag Not Defined 0", 1},
        {":Title\nT\n:Bogus\nv\n:EOF\n", ":EOF\n", "Tag Not Defined 0", 4},
        {":Title\nT\n:Game Flow\n1\n:EOF\n", ":EOF\n", "Tag Not Defined 17", 4},
        {":Title\nT\n", ":EOF\n", "before its :EOF", 2},
        {":EOF\n", ":Game Flow\n:EOF\n", "", 0},                         // no value: nothing set
        {":EOF\n", ":Game Flow\nx1\n:EOF\n", "bad value line \"x1\"", 2},
        {":EOF\n", ":Game Flow\n123456789012\n:EOF\n", "bad value line", 2},
        {":EOF\n", ":Title\nT\n:EOF\n", "Tag Not Defined 2", 2},
        {":EOF\n", ":Game Flow\n1\n:EOF", "before its :EOF", 2},
    };
    for (const auto& c : cases) {
        mission_record* r = block(c.txt, c.mis);
        if (c.line == 0) {
            EXPECT_NE(r, nullptr) << c.mis;
            continue;
        }
        EXPECT_EQ(r, nullptr) << c.txt << c.mis;
        // mission_file still describes the refused text at this point; the next call to block
        // starts it afresh.
        EXPECT_EQ(mission_file.fault_line, c.line) << c.txt << c.mis;
        EXPECT_NE(std::strstr(mission_file.fault, c.fault), nullptr) << mission_file.fault;
    }
    EXPECT_EQ(first_mission->next, nullptr);    // only the sound one stays
    deinitialise_missions();
}

// create_mission links the record into the global list at its head, so the last one made is walked
// first, and deinitialise_missions frees it.
static mission_record* record_of(int32_t number, int32_t flow, int32_t zone, int32_t sub_type = 0,
                                 int32_t level = 0)
{
    mission_record* r = create_mission();
    r->number = number;
    r->game_flow = flow;
    r->war_zone = zone;
    r->sub_type = sub_type;
    r->campaign_level = level;
    return r;
}

// Goes through get_first_mission and get_next_mission, which apply the filters; following next
// from first_mission would show the records that fail them as well.
static std::vector<int32_t> walked_numbers()
{
    std::vector<int32_t> numbers;
    for (mission_record* r = get_first_mission(); r; r = get_next_mission(r))
        numbers.push_back(r->number);
    return numbers;
}

TEST(mission_filters, pass_records_by_zone_flow_sub_type_and_level)
{
    // The arguments are number, flow, zone, sub type and level. Flow 1 is quick start, 2 training,
    // 3 single, 4 campaign and 10 command, so the six records differ in what lets them pass.
    record_of(1, 1, 1);
    record_of(2, 2, 4, 3);
    record_of(3, 3, 2, 6);
    record_of(4, 4, 3, 0, 2);
    record_of(5, 7, 1);
    record_of(6, 10, 2);
    using numbers = std::vector<int32_t>;
    EXPECT_EQ(walked_numbers(), (numbers{6, 5, 4, 3, 2, 1}));   // filters at 0: from the head
    EXPECT_EQ(get_first_mission(), first_mission);
    // Filters add up: zone 2 alone passes records 6 and 3, and with the command filter on top just
    // 6. Training with sub type 2 passes nothing, because the one training record has sub type 3.
    struct {
        void (*select)();
        numbers expected;
    } cases[] = {
        {[] { filter_missions_on_quickstart_missions(); }, {1}},
        {[] { filter_missions_on_training_missions(3); }, {2}},
        {[] { filter_missions_on_training_missions(2); }, {}},
        {[] { filter_missions_on_single_missions(6); }, {3}},
        {[] { filter_missions_on_campaign_missions(); filter_missions_on_campaign_level(2); }, {4}},
        {[] { filter_missions_on_campaign_missions(); filter_missions_on_campaign_level(1); }, {}},
        {[] { filter_missions_on_command_missions(); }, {6}},
        {[] { mission_gameflow_filter = 7; }, {}},                     // flow 7 fails everything
        {[] { filter_missions_on_warzone(2); }, {6, 3}},
        {[] { filter_missions_on_warzone(2); filter_missions_on_command_missions(); }, {6}},
    };
    for (const auto& c : cases) {
        // Without the reset, a zone or flow chosen by the previous case would narrow this one. The
        // level filter is not reset, yet the later cases still pass records of level 0.
        reset_mission_filter();
        c.select();
        EXPECT_EQ(walked_numbers(), c.expected) << get_missions_game_flow_filter();
    }
    // A flow filter of 7 is not a selection of flow 7: record 5 has that flow and still fails, so
    // the walk finds no first record.
    mission_gameflow_filter = 7;
    EXPECT_EQ(get_first_mission(), nullptr);
    filter_missions_on_campaign_level(3);
    reset_mission_filter();
    EXPECT_EQ(get_missions_campaign_level_filter(), 3);     // the level filter stays
    EXPECT_EQ(get_missions_game_flow_filter(), 0);
    EXPECT_EQ(get_missions_warzone_filter(), 0);
    deinitialise_missions();
}

TEST(sort_missions_on_number, orders_ascending_and_keeps_equal_numbers_in_their_order)
{
    // The names follow the place in the list, not the order of creation: second_three is made
    // first and therefore lies behind first_three. A stable sort has to leave the two in that
    // order.
    mission_record* r1 = record_of(1, 1, 1);
    mission_record* second_three = record_of(3, 1, 1);
    mission_record* first_three = record_of(3, 1, 1);
    mission_record* r5 = record_of(5, 1, 1);
    ASSERT_EQ(first_mission, r5);       // list: 5, 3, 3, 1
    sort_missions_on_number();
    std::vector<mission_record*> order;
    // Follows the links directly and checks the way back too, since a sort that mended next alone
    // would break later unlinking through prev.
    for (mission_record* r = first_mission; r; r = r->next) {
        order.push_back(r);
        if (r->next) {
            EXPECT_EQ(r->next->prev, r);
        }
    }
    EXPECT_EQ(order, (std::vector<mission_record*>{r1, first_three, second_three, r5}));
    EXPECT_EQ(first_mission->prev, nullptr);
    deinitialise_missions();
}

TEST(destroy_three_command_missions, destroys_the_state_records_by_their_last_digit)
{
    // The numbers are 15, 14 and 27. The records ending in 5 and 7 go and the one ending in 4
    // stays, so one pointer must survive while the other two become null instead of pointing at
    // freed records.
    current_command_task_mission = record_of(15, 10, 1);
    mission_record* kept = record_of(14, 10, 1);
    current_command_user_mission = kept;
    current_command_real_time_mission = record_of(27, 10, 1);
    destroy_three_command_missions();
    EXPECT_EQ(current_command_task_mission, nullptr);
    EXPECT_EQ(current_command_user_mission, kept);
    EXPECT_EQ(current_command_real_time_mission, nullptr);
    EXPECT_EQ(first_mission, kept);
    EXPECT_EQ(kept->next, nullptr);
    deinitialise_missions();
    // The kept record is freed with the list, so the state pointer to it has to be cleared as
    // well.
    EXPECT_EQ(current_command_user_mission, nullptr);
    EXPECT_EQ(first_mission, nullptr);
}

TEST(deinitialise_all_log_single_missions, destroys_the_pilot_s_single_missions_only)
{
    // Records 1 and 2 are both single missions. Record 1, with its fixed flag set and sub type 2,
    // stays; record 2, with sub type 6 and the flag as created, goes. Record 3 has another flow
    // and is not touched.
    record_of(1, 3, 1, 2)->fixed_flag = 1;
    record_of(2, 3, 2, 6);
    record_of(3, 1, 1);
    deinitialise_all_log_single_missions();
    EXPECT_EQ(walked_numbers(), (std::vector<int32_t>{3, 1}));
    // create_mission_name reads this global, so a value left behind would change the letters of
    // names built afterwards.
    EXPECT_EQ(mission_sub_type, 0);
    deinitialise_missions();
}

// ---- Files --------------------------------------------------------------------------------------

struct mission_files : testing::Test {
    // The folder the program writes to, where the cache and the log folder appear. A mission with
    // a fault in here is refused and the rest are still read.
    file_tree user;
    // The read-only library, holding missions as shipped. A fault in one of these ends the
    // program.
    file_tree data;

    // Folders, log and map are global state, so they are set again before each test and point at
    // the trees of the current fixture object.
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(data.root.c_str());
        install_debug_log();
        test_support::record_zone_loads();
        set_map(1);
    }
    // Runs even when an ASSERT leaves the test early, so no records leak into the next test.
    void TearDown() override { deinitialise_missions(); }

    // A mission of three files in the tree; the .dta is never read by the library.
    static void write_mission(const file_tree& tree, const std::string& base, const std::string& txt,
                              const std::string& mis)
    {
        // The base must be the name the scan builds from zone, flow and number: BARENQ01 is zone
        // 1, flow 1, number 1. A file under another name would not be looked up.
        tree.write(base + ".txt", txt);
        tree.write(base + ".mis", mis);
        tree.write(base + ".dta", "# world\n");
    }
    static std::string brief(int32_t flow, int32_t zone, int32_t sub_type = 1, int32_t level = 0)
    {
        // Writes no :Random Seed, so a test that needs a seed spells out its own text. The fixed
        // flag is 1 throughout.
        return ":Game Flow\n" + std::to_string(flow) + "\n:War Zone\n" + std::to_string(zone) +
               "\n:Campaign Level\n" + std::to_string(level) + "\n:Mission Type\n" +
               std::to_string(sub_type) + "\n:User Squadron\n0\n:Fixed Mission\n1\n:EOF\n";
    }
    static std::string text(const std::string& title)
    {
        return ":Title\n" + title + "\n:Description\nAbout " + title + "\n:EOF\n";
    }
    std::string cache() const { return user.read("missdata/missions.blk"); }
};

TEST_F(mission_files, a_library_without_missions_writes_no_cache)
{
    initialise_missions(nullptr, 0);
    EXPECT_EQ(first_mission, nullptr);
    // Neither the file nor its folder is made, so an empty library leaves the user's tree as it
    // was.
    EXPECT_FALSE(user.exists("missdata/missions.blk"));
    EXPECT_FALSE(user.exists("missdata"));
}

TEST_F(mission_files, the_cache_round_trip_drops_flows_7_and_8_and_records_in_no_group)
{
    // The :Briefing stands in front of :Title here, outside the two blocks that go into the cache,
    // so it shows what the round trip loses.
    write_mission(data, "missdata/BARENQ01", ":Briefing\nIn front\n" + text("Quick"), brief(1, 1));
    write_mission(data, "missdata/BARENL01", text("Seven"), brief(7, 1));
    write_mission(data, "missdata/BARENV01", text("Eight"), brief(8, 1));
    write_mission(data, "missdata/BARENC11", text("Levelled"), brief(4, 1, 1, 2));
    write_mission(data, "missdata/USAA03", text("Training"),
                  ":Game Flow\n2\n:War Zone\n4\n:Campaign Level\n0\n:Mission Type\n1\n"
                  ":User Squadron\n0\n:Random Seed\n77\n:Fixed Mission\n1\n:EOF\n");
    initialise_missions(nullptr, 0);
    EXPECT_EQ(missions_read_from_cache, 0);
    // Records are pushed at the head while the flows are scanned in rising order, so the list runs
    // backwards: flow 8, flow 7, campaign 11, training 3, quick start 1.
    EXPECT_EQ(walked_numbers(), (std::vector<int32_t>{1, 1, 11, 3, 1}));   // flow by flow
    EXPECT_EQ(training_mission[3], 1);
    // Four steps from the head reach the quick start, the first record scanned and thus the last
    // in the list.
    EXPECT_STREQ(first_mission->next->next->next->next->briefing, "In front");
    ASSERT_TRUE(user.exists("missdata/missions.blk"));
    // The list is emptied so that what the second run shows can come from the cache alone.
    deinitialise_missions();

    initialise_missions(nullptr, 0);
    EXPECT_EQ(missions_read_from_cache, 1);
    ASSERT_NE(first_mission, nullptr);
    // The cache's order (zone 1's quick start, then zone 4's training) read back to front.
    mission_record* training = first_mission;
    mission_record* quick = training->next;
    ASSERT_NE(quick, nullptr);
    // The end of the list after two records proves that flows 7 and 8 and the campaign mission of
    // level 2 were not cached.
    EXPECT_EQ(quick->next, nullptr);
    EXPECT_EQ(training->war_zone, 4);
    EXPECT_EQ(training->number, 3);
    EXPECT_EQ(get_mission_random_seed(training), 77);
    // The training marks are not saved as such; reading the cached record has to set them again.
    EXPECT_EQ(training_mission[3], 1);
    EXPECT_EQ(quick->game_flow, 1);
    EXPECT_STREQ(quick->title, "Quick");
    EXPECT_STREQ(quick->raw_title, ":Title\nQuick\n");   // the text in front is gone
    EXPECT_STREQ(quick->description, "About Quick");
    // The scan did find "In front", but the cached text begins at :Title, so nothing is left to
    // fill the briefing from.
    EXPECT_EQ(quick->briefing, nullptr);
}

TEST_F(mission_files, refuses_a_user_mission_with_a_fault_and_reads_the_others)
{
    std::string good_txt = text("Good");
    std::string good_mis = brief(1, 1);
    struct {
        const char* name;
        std::string txt, mis;
        const char* logged;
    } cases[] = {
        {"a truncated .txt", good_txt.substr(0, 20), good_mis, ".txt refused: line 2: the text ends"},
        {"a truncated .mis", good_txt, good_mis.substr(0, 30), ".mis refused: line 4: the text ends"},
        {"value lines under an unknown tag", ":Title\nT\n:Weather\nfog\n:EOF\n", good_mis,
         ".txt refused: line 4: Tag Not Defined 0"},
        {"a 300-character tag line", ":" + std::string(300, 'T') + "\nvalue\n:EOF\n", good_mis,
         ".txt refused: line 2: Tag Not Defined 0"},
        {"a 12-digit number", good_txt, ":Game Flow\n100000000001\n:EOF\n", ".mis refused: line 2: bad value"},
        {"a .mis line without digits", good_txt, ":Game Flow\n1\n:War Zone\nnorth\n:EOF\n",
         ".mis refused: line 4: bad value"},
        {"a last line without its end", good_txt, ":Game Flow\n1\n:EOF", ".mis refused: line 2: the text ends"},
    };
    write_mission(data, "missdata/INDIAQ01", text("Shipped"), brief(1, 2));
    for (const auto& c : cases) {
        // A new user folder for each case, because a cache written by the case before would lie in
        // a shared one and could be read instead of the files.
        file_tree own;
        platform::set_user_folder(own.root.c_str());
        write_mission(own, "missdata/BARENQ01", c.txt, c.mis);
        write_mission(own, "missdata/BARENQ02", text("Also good"), brief(1, 1));
        initialise_missions(nullptr, 0);
        // BARENQ02 is scanned first and INDIAQ01 pushed in front of it, which gives 1, 2.
        EXPECT_EQ(walked_numbers(), (std::vector<int32_t>{1, 2})) << c.name;
        // The refused mission also has the number 1, so the zone is what shows that this record is
        // the shipped one.
        EXPECT_EQ(first_mission->war_zone, 2) << c.name;
        EXPECT_NE(std::strstr(debug_line, "BARENQ01"), nullptr) << c.name << ": " << debug_line;
        EXPECT_NE(std::strstr(debug_line, c.logged), nullptr) << c.name << ": " << debug_line;
        deinitialise_missions();
    }
    // The last tree was destroyed with its loop turn, so the user folder must point back at one
    // that still exists.
    platform::set_user_folder(user.root.c_str());
}

TEST_F(mission_files, a_shipped_mission_with_a_fault_is_fatal)
{
    struct {
        const char* name;
        std::string txt, mis;
        const char* fatal;
    } cases[] = {
        {"a truncated .txt", ":Title\nAbo", brief(1, 1), "the text ends before its :EOF line"},
        {"a truncated .mis", text("T"), ":Game Flow\n1\n:War", "the text ends before its :EOF line"},
        {"value lines under an unknown tag", ":Weather\nfog\n:EOF\n", brief(1, 1), "Tag Not Defined 0"},
        {"a .mis line without digits", text("T"), ":Game Flow\nnone\n:EOF\n", "Bad line 2 of .*BARENQ01.mis: none"},
    };
    for (const auto& c : cases) {
        write_mission(data, "missdata/BARENQ01", c.txt, c.mis);
        // EXPECT_EXIT runs the call in a child process, so the exit with code 10 does not end the
        // tests. The third argument is a pattern matched against the child's error output, which
        // lets ".*" skip the folder in front of the file name.
        EXPECT_EXIT(initialise_missions(nullptr, 0), testing::ExitedWithCode(10), c.fatal) << c.name;
    }
}

TEST_F(mission_files, a_damaged_cache_is_dropped_the_library_scanned_and_the_cache_rewritten)
{
    write_mission(data, "missdata/BARENQ01", text("One"), brief(1, 1));
    write_mission(data, "missdata/BARENQ02", text("Two"), brief(1, 1));
    initialise_missions(nullptr, 0);
    deinitialise_missions();
    const std::string good = cache();
    ASSERT_GT(good.size(), 40u);
    // Builds the four bytes of a number with the low byte first, as the cache holds them: 5000
    // becomes 88 13 00 00 in hex. The shift is done unsigned so that -3 gives FD FF FF FF.
    auto word = [](int32_t v) {
        std::string w(4, '\0');
        for (int i = 0; i < 4; i++)
            w[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
        return w;
    };
    // A record is a number, a length, the .txt text, a length and the .mis text, so this sum is
    // where the second one starts. Just the low byte of either length is read, which holds as long
    // as both texts stay below 256 bytes.
    const size_t second_record = 4 + 4 + static_cast<size_t>(static_cast<uint8_t>(good[4])) + 4 +
                                 static_cast<size_t>(static_cast<uint8_t>(good[8 + static_cast<uint8_t>(good[4])]));
    // The cut at second_record + 10 leaves the second record's number, its length and two bytes of
    // text. The last case puts eight bytes over bytes 8 to 15, so the lengths still fit and the
    // reader gets as far as the text itself.
    struct {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"truncated inside a record", good.substr(0, second_record + 10), "a length past the end"},
        {"a length past the end", good.substr(0, 4) + word(100000) + good.substr(8), "a length past the end"},
        {"a negative length", good.substr(0, 4) + word(-3) + good.substr(8), "a length past the end"},
        {"a number 5000", word(5000) + good.substr(4), "a mission number out of range"},
        {"no -1 end", good.substr(0, good.size() - 4), "no end"},
        {"a text that does not read", good.substr(0, 8) + ":Bogus\nx" + good.substr(16), "Tag Not Defined"},
    };
    for (const auto& c : cases) {
        user.write("missdata/missions.blk", c.bytes);
        initialise_missions(nullptr, 0);
        EXPECT_EQ(missions_read_from_cache, 0) << c.name;
        // The order tells the source as well: a scan gives 2, 1, the cache would give 1, 2. A
        // record read before the damage was met must be dropped again, or it would show up twice.
        EXPECT_EQ(walked_numbers(), (std::vector<int32_t>{2, 1})) << c.name;
        EXPECT_NE(std::strstr(debug_line, "missions.blk is damaged"), nullptr) << c.name << ": " << debug_line;
        EXPECT_NE(std::strstr(debug_line, c.logged), nullptr) << c.name << ": " << debug_line;
        // The rewritten cache must equal the first one byte for byte, so the same library has to
        // produce the same file.
        EXPECT_EQ(cache(), good) << c.name;
        deinitialise_missions();
    }
}

TEST_F(mission_files, delete_mission_deletes_the_three_files_of_a_numbered_record_only)
{
    for (const char* base : {"missdata/BARENQ00", "missdata/BARENQ01"})
        write_mission(user, base, "x", "y");
    // With the number 0 the record itself goes, but the files that its name would lead to stay on
    // disk.
    delete_mission(record_of(0, 1, 1));
    EXPECT_EQ(first_mission, nullptr);
    EXPECT_TRUE(user.exists("missdata/BARENQ00.txt"));
    // Number 1 leads to the name BARENQ01, and all three extensions are deleted with it. The
    // record is destroyed by the call, so it is made in place and not used afterwards.
    delete_mission(record_of(1, 1, 1));
    for (const char* extension : {".txt", ".mis", ".dta"}) {
        EXPECT_FALSE(user.exists(std::string("missdata/BARENQ01") + extension)) << extension;
        EXPECT_TRUE(user.exists(std::string("missdata/BARENQ00") + extension)) << extension;
    }
}

TEST_F(mission_files, rename_command_mission_stops_at_a_target_that_exists)
{
    // Flow 9 and zone 1 of the record give the name BARENJ; the two numbers come from the
    // arguments, not from the record.
    EXPECT_NE(rename_command_mission(record_of(0, 9, 1), 1, 2), 0);    // no log folder yet
    write_mission(user, "log/log00/BARENJ01", "t1", "m1");
    user.write("log/log00/BARENJ02.mis", "there");
    mission_record* r = record_of(0, 9, 1);
    // The files are renamed one by one in the order .txt, .mis, .dta. The first failure stops the
    // run and nothing is undone, so a failed call can leave a mission split between two numbers.
    EXPECT_EQ(rename_command_mission(r, 1, 2), EEXIST);
    EXPECT_EQ(user.read("log/log00/BARENJ02.txt"), "t1");      // renamed before the failure
    EXPECT_EQ(user.read("log/log00/BARENJ02.mis"), "there");   // not replaced
    EXPECT_TRUE(user.exists("log/log00/BARENJ01.mis"));
    EXPECT_TRUE(user.exists("log/log00/BARENJ01.dta"));        // not reached
    EXPECT_EQ(rename_command_mission(r, 1, 3), ENOENT);        // its .txt has gone
    write_mission(user, "log/log00/BARENJ05", "t5", "m5");
    // Moves 5 to 6 and then 6 to 7 in one call, so the files of 05 end up as 07 and none remain
    // under 06.
    EXPECT_EQ(rename_command_single_mission(r, 5, 6, r, 6, 7), 0);
    EXPECT_EQ(user.read("log/log00/BARENJ07.mis"), "m5");
    EXPECT_FALSE(user.exists("log/log00/BARENJ06.dta"));
}

TEST_F(mission_files, setup_log_and_mission_directories_makes_the_log_folder_once)
{
    EXPECT_EQ(setup_log_and_mission_directories(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(user.path("log")));
    // A folder that is already there counts as success, so the call may be repeated at each start.
    EXPECT_EQ(setup_log_and_mission_directories(), 0);
    // A plain file with the name log takes the place of the folder, so making it has to fail.
    user.write("blocked/log", "a file");
    platform::set_user_folder(user.path("blocked/").c_str());
    EXPECT_NE(setup_log_and_mission_directories(), 0);
    platform::set_user_folder(user.root.c_str());
}

// ---- The generated library ----------------------------------------------------------------------

struct generated_library : testing::Test {
    // Starts without a cache, so the first initialise_missions of a test has to scan.
    file_tree user;

    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        register_read_only_path(SKARN_TEST_DATA);
        install_debug_log();
    }
    void TearDown() override { deinitialise_missions(); }

    // Compares a record with the generator's own data for that mission, so the expected texts are
    // not repeated here. The first and second part of description and briefing must come out
    // joined by a line feed.
    static void expect_written(const mission_record* r, const datagen::quick_start_mission& m)
    {
        EXPECT_EQ(r->game_flow, 1) << m.name;
        EXPECT_EQ(r->war_zone, m.war_zone) << m.name;
        EXPECT_EQ(r->number, m.number) << m.name;
        EXPECT_EQ(r->campaign_level, 0) << m.name;
        EXPECT_EQ(r->sub_type, 1) << m.name;
        EXPECT_EQ(r->user_squadron, 0) << m.name;
        EXPECT_EQ(r->template_number, 0) << m.name;
        EXPECT_EQ(r->random_seed, 0) << m.name;
        EXPECT_EQ(r->fixed_flag, 1) << m.name;
        EXPECT_EQ(text_or_empty(r->title), m.title);
        EXPECT_EQ(text_or_empty(r->description), std::string(m.description[0]) + "\n" + m.description[1]);
        EXPECT_EQ(text_or_empty(r->briefing), std::string(m.briefing[0]) + "\n" + m.briefing[1]);
        EXPECT_EQ(text_or_empty(r->success), m.success);
        EXPECT_EQ(text_or_empty(r->failure), m.failure);
        std::string txt = datagen::quick_start_mission_text(m);
        // The raw blocks keep their tag lines and line feeds. The title is cut from position 0,
        // which relies on the generated text starting with its :Title block and having
        // :Description next.
        EXPECT_EQ(text_or_empty(r->raw_title), txt.substr(0, txt.find(":Description")));
        EXPECT_EQ(text_or_empty(r->raw_description),
                  txt.substr(txt.find(":Description"), txt.find(":EOF") - txt.find(":Description")));
    }

    // The list from the head, each record by the generator's mission of its zone and number.
    static std::vector<int> walked_missions()
    {
        // Returns indexes into quick_start_missions, so a test can state an order as plain
        // numbers. A record that matches no generated mission is entered as -1 and so spoils the
        // comparison too. The bound of 6 in the loop must follow the size of that table.
        std::vector<int> order;
        for (mission_record* r = get_first_mission(); r; r = get_next_mission(r)) {
            int found = -1;
            for (int i = 0; i < 6; i++)
                if (datagen::quick_start_missions[i].war_zone == r->war_zone &&
                    datagen::quick_start_missions[i].number == r->number)
                    found = i;
            EXPECT_GE(found, 0) << r->war_zone << " " << r->number;
            if (found >= 0)
                expect_written(r, datagen::quick_start_missions[found]);
            order.push_back(found);
        }
        return order;
    }
};

TEST_F(generated_library, the_scan_lists_the_six_quick_start_missions_as_written)
{
    initialise_missions(nullptr, 0);
    EXPECT_EQ(missions_read_from_cache, 0);
    // Scanned zone by zone, number by number, each pushed at the head.
    EXPECT_EQ(walked_missions(), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    // Zone and flow filter work together and leave the two missions of zone 2. The one scanned
    // later, with the higher number, lies nearer the head and comes first.
    filter_missions_on_warzone(2);
    filter_missions_on_quickstart_missions();
    mission_record* first = get_first_mission();
    ASSERT_NE(first, nullptr);
    mission_record* second = get_next_mission(first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(get_next_mission(second), nullptr);
    EXPECT_STREQ(first->title, "Indian Ocean strike");
    EXPECT_STREQ(second->title, "Indian Ocean intercept");
    // The library has nothing for zone 4, so an empty selection gives null at once.
    filter_missions_on_warzone(4);
    EXPECT_EQ(get_first_mission(), nullptr);
}

TEST_F(generated_library, the_cache_gives_each_group_back_to_front_and_again_the_same)
{
    initialise_missions(nullptr, 0);
    ASSERT_TRUE(user.exists("missdata/missions.blk"));
    deinitialise_missions();

    // Written zone by zone in list order (BARENQ02, BARENQ01, INDIAQ02 ...), read back to front.
    const std::vector<int> from_cache = {4, 5, 2, 3, 0, 1};
    // The scanned list is 5, 4, 3, 2, 1, 0. Written by zone it becomes 1, 0, 3, 2, 5, 4, and
    // pushing those at the head one after another gives 4, 5, 2, 3, 0, 1.
    initialise_missions(nullptr, 0);
    EXPECT_EQ(missions_read_from_cache, 1);
    EXPECT_EQ(walked_missions(), from_cache);
    deinitialise_missions();
    // Reading the cache must not write it again: saving the list in its new order would turn the
    // numbers within a zone around, and this run would differ from the last.
    initialise_missions(nullptr, 0);
    EXPECT_EQ(missions_read_from_cache, 1);
    EXPECT_EQ(walked_missions(), from_cache);
    deinitialise_missions();

    // A cache older than the missions is made again.
    auto data_time = std::filesystem::last_write_time(std::string(SKARN_TEST_DATA) + "/missdata/BARENQ01.txt");
    // Sets the cache's time one hour before that of a mission file, which makes it stale without
    // changing the library or the cache's contents.
    std::filesystem::last_write_time(user.path("missdata/missions.blk"), data_time - std::chrono::hours(1));
    initialise_missions(nullptr, 0);
    EXPECT_EQ(missions_read_from_cache, 0);
    EXPECT_NE(std::strstr(debug_line, "older than the missions"), nullptr) << debug_line;
    // The new time shows that the stale cache was replaced, not merely passed over.
    EXPECT_GE(std::filesystem::last_write_time(user.path("missdata/missions.blk")), data_time);
}

// Each value line of a generated world against the pattern its tag asks for.
static int32_t world_lines_read;

// Used as the callback of fragment_into_lines. A tag line sets current_tag, and the value lines
// after it are scanned by the pattern of that tag until the next tag line.
static void check_world_line(char* line, mission_record*)
{
    // Comment lines must be left out before the tag check, or they would be scanned as values of
    // the tag in force.
    if (line[0] == '#')
        return;
    if (line[0] == ':') {
        current_tag = get_tag(line);
        EXPECT_NE(current_tag, tag_unknown) << line;
        return;
    }
    scanned_values v;
    EXPECT_EQ(scan_world_values(current_tag, line, v), 1) << "tag " << current_tag << ": " << line;
    // Counts lines that failed as well, since EXPECT_EQ carries on. It shows that value lines were
    // reached, not that they fit.
    world_lines_read++;
}

TEST_F(generated_library, every_world_line_reads_by_its_pattern)
{
    for (const auto& m : datagen::quick_start_missions) {
        std::string world = datagen::quick_start_mission_world(m);
        // The splitter takes nothing after an :EOF line, so such a line in the world would leave
        // the rest unread while the test still passed.
        EXPECT_EQ(world.find(":EOF"), std::string::npos) << m.name;
        world_lines_read = 0;
        current_tag = 0;
        begin_mission_file(m.name, 0);
        std::vector<char> buffer(world.begin(), world.end());
        // Gives the line terminator a byte of its own behind the text; the size passed on does not
        // include it.
        buffer.push_back(0);
        fragment_into_lines(buffer.data(), static_cast<int32_t>(world.size()), check_world_line, nullptr);
        EXPECT_EQ(mission_file.fault_line, 0) << m.name;
        // Without this bound the test would pass when the splitter delivered no lines at all.
        EXPECT_GT(world_lines_read, 40) << m.name;
    }
}
