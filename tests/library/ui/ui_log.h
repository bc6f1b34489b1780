// tests/library/ui/ui_log.h
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "library/graphics/convtab.h"
#include "library/system/start2.h"
#include "library/ui/repaint.h"
#include "library/ui/object.h"
#include "library/ui/setattr.h"

namespace ui_test {

// One delivered event as a user notify function saw it.
struct logged {
    std::string name;
    int32_t type, z, x, y;
    bool operator==(const logged&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const logged& l)
{
    return out << "{" << l.name << " " << l.type << " " << l.z << " " << l.x << " " << l.y << "}";
}

inline std::vector<logged> notify_log;

inline void log_event(skarn::ui_object* object, skarn::event_record* event)
{
    notify_log.push_back({object->name, event->type, event->z, event->x, event->y});
}

// The types of the logged events of one object, in order.
inline std::vector<int32_t> types_of(const std::string& name)
{
    std::vector<int32_t> out;
    for (const logged& l : notify_log)
        if (l.name == name)
            out.push_back(l.type);
    return out;
}

// A 640 x 480 display and a root area that covers it.
inline skarn::ui_object* make_root()
{
    skarn::video_screen_x_min = 0;
    skarn::video_screen_y_min = 0;
    skarn::video_screen_x_max = 639;
    skarn::video_screen_y_max = 479;
    notify_log.clear();
    return skarn::create_object(skarn::ui_type_area, nullptr, "Root", {skarn::tag_position, 0, 0, 639, 479, 0});
}

// An 800 x 600 display and an empty repaint queue.
inline void display_800x600()
{
    skarn::create_conv_table();
    skarn::destroy_update_screen();
    skarn::video_screen_x_min = 0;
    skarn::video_screen_y_min = 0;
    skarn::video_screen_x_max = 799;
    skarn::video_screen_y_max = 599;
    skarn::video_screen_width = 800;
    skarn::video_screen_height = 600;
}

// A logged area under the parent at (x1, y1)-(x2, y2) relative to it. The area's own handler
// is off, so the log shows what the dispatcher delivers and nothing is captured.
inline skarn::ui_object* make_area(skarn::ui_object* parent, const char* name, int32_t x1, int32_t y1,
                                   int32_t x2, int32_t y2)
{
    return skarn::create_object(skarn::ui_type_area, parent, name,
                                {skarn::tag_position, x1, y1, x2, y2, skarn::tag_notify, log_event,
                                 skarn::tag_default_action, 0, 0});
}

} // namespace ui_test
