// source/menus/maps/targets.cpp
#include "source/menus/maps/targets.h"

#include <cstdlib>

#include "source/drone/drone.h"

namespace skarn {

static target_record* first_target_records[target_sides][target_categories];
static target_record* first_mi_target_records[major_installations];

static bool list_index_valid(int32_t side, int32_t category)
{
    return side >= 0 && side < target_sides && category >= 0 && category < target_categories;
}

target_record* get_first_target_record(int32_t side, int32_t category)
{
    return list_index_valid(side, category) ? first_target_records[side][category] : nullptr;
}

void set_first_target_record(int32_t side, int32_t category, target_record* record)
{
    if (list_index_valid(side, category))
        first_target_records[side][category] = record;
}

target_record* get_next_target_record(target_record* record)
{
    return record ? record->next : nullptr;
}

target_record* get_first_mi_target_record(int32_t installation)
{
    return installation > 0 && installation < major_installations ? first_mi_target_records[installation] : nullptr;
}

void set_first_mi_target_record(int32_t installation, target_record* record)
{
    if (installation > 0 && installation < major_installations)
        first_mi_target_records[installation] = record;
}

void add_target_record_to_list(target_record* record)
{
    int32_t side = record->side, category = get_target_record_category(record);
    record->previous = record->next = nullptr;
    record->mi_previous = record->mi_next = nullptr;
    record->in_use = 1;
    if (list_index_valid(side, category)) {
        target_record* tail = first_target_records[side][category];
        while (tail && tail->next)
            tail = tail->next;
        if (tail) {
            tail->next = record;
            record->previous = tail;
        } else {
            first_target_records[side][category] = record;
        }
    }
    int32_t mi = record->major_installation;
    if (mi > 0 && mi < major_installations) {
        target_record* tail = first_mi_target_records[mi];
        while (tail && tail->mi_next)
            tail = tail->mi_next;
        if (tail) {
            tail->mi_next = record;
            record->mi_previous = tail;
        } else {
            first_mi_target_records[mi] = record;
        }
    }
}

void remove_target_record_from_list(target_record* record)
{
    if (!record->in_use)
        return;
    int32_t side = record->side, category = get_target_record_category(record);
    if (record->previous)
        record->previous->next = record->next;
    else if (list_index_valid(side, category) && first_target_records[side][category] == record)
        first_target_records[side][category] = record->next;
    if (record->next)
        record->next->previous = record->previous;
    int32_t mi = record->major_installation;
    if (record->mi_previous)
        record->mi_previous->mi_next = record->mi_next;
    else if (mi > 0 && mi < major_installations && first_mi_target_records[mi] == record)
        first_mi_target_records[mi] = record->mi_next;
    if (record->mi_next)
        record->mi_next->mi_previous = record->mi_previous;
    record->previous = record->next = record->mi_previous = record->mi_next = nullptr;
    record->in_use = 0;
}

drone_list_record* get_first_drone_list_record(target_record* record)
{
    return record ? record->first_drone_list_record : nullptr;
}

drone_list_record* get_next_drone_list_record(drone_list_record* entry)
{
    return entry ? entry->next : nullptr;
}

drone_record* get_drone_list_drone_address(drone_list_record* entry)
{
    return entry ? entry->drone : nullptr;
}

void set_drone_list_drone_address(drone_list_record* entry, drone_record* drone)
{
    if (entry)
        entry->drone = drone;
}

drone_list_record* create_drone_list_record(target_record* record, drone_record* drone)
{
    auto* entry = static_cast<drone_list_record*>(std::calloc(1, sizeof(drone_list_record)));
    if (!entry)
        return nullptr;
    entry->drone = drone;
    drone_list_record* tail = record->first_drone_list_record;
    while (tail && tail->next)
        tail = tail->next;
    if (tail) {
        tail->next = entry;
        entry->previous = tail;
    } else {
        record->first_drone_list_record = entry;
    }
    return entry;
}

void destroy_drone_list_record(target_record* record, drone_list_record* entry)
{
    if (!record || !entry)
        return;
    if (entry->previous)
        entry->previous->next = entry->next;
    else if (record->first_drone_list_record == entry)
        record->first_drone_list_record = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    std::free(entry);
}

void remove_drone_target_record_from_list(task_record*, drone_record* drone, int32_t, int32_t)
{
    if (!drone)
        return;
    remove_target_record_from_list(&drone->own_target);
    for (drone_record* m = drone->first_member; m; m = m->next)
        remove_target_record_from_list(&m->own_target);
}

void initialise_target_lists()
{
    for (auto& side : first_target_records)
        for (target_record*& head : side)
            head = nullptr;
    for (target_record*& head : first_mi_target_records)
        head = nullptr;
}

} // namespace skarn
