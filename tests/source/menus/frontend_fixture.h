// tests/source/menus/frontend_fixture.h
// The front end built as the start-up builds it, on the generated data and a fresh user folder.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/graphics/convtab.h"
#include "library/os/file.h"
#include "library/ui/object.h"
#include "library/ui/screen_stack.h"
#include "platform/files.h"
#include "source/menus/frontend.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/zone_choice.h"

namespace menus_test {

struct front_end : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        skarn::register_read_only_path(SKARN_TEST_DATA);
        skarn::set_preferences_filename("prefs.cfg");
        test_support::set_up_display();
        skarn::create_conv_table();
        test_support::record_zone_loads();
        skarn::create_menu_objects();
        skarn::screen_stack_pointer = 0;
    }
    void TearDown() override { skarn::do_save_preferences_file(); }
};

// The child of the parent with that name (the first in front-to-back order), or none. Objects
// keep the first 31 characters of their names.
inline skarn::ui_object* child(const skarn::ui_object* parent, const std::string& name)
{
    for (skarn::ui_object* c = parent->first_child; c; c = c->next_sibling)
        if (name.substr(0, sizeof c->name - 1) == c->name)
            return c;
    return nullptr;
}

inline skarn::ui_object* screen_named(const std::string& name) { return child(skarn::root_object, name); }

inline std::vector<std::string> stack_names()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < skarn::screen_stack_pointer; i++)
        out.push_back(skarn::screen_stack[i]->name);
    return out;
}

// Delivers the event to the object's own notify function, as the toolkit does after the type's
// handler.
inline void send(skarn::ui_object* object, int32_t type, int32_t z = 0)
{
    skarn::event_record e = {type, z, 0, 0, 0};
    object->notify(object, &e);
}

inline std::string picture_of(const skarn::ui_object* o)
{
    return o->picture_file_name ? o->picture_file_name : "";
}

} // namespace menus_test
