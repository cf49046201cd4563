/*
 * Passes a value change of one widget on to the members linked with it. setValue takes the
 * difference from the current value, move_linked_members adds it to each live member's last_value,
 * and only then does the widget take its own new value. The guard and the linking byte are shared
 * by all such widgets, not kept per group.
 */
#include "widgetkinds/kvn_widget_transformset_member.h"

#include <iterator>
#include <vector>

namespace {

// While this is false, setValue moves only its own widget; otherwise two members holding each
// other would call one another without end.
bool transformset_guard_flag = true;
std::uint8_t transformset_linking_byte = 1;

// Lowers the guard for its life; raised again however the moves end.
class transformset_guard_down {
public:
    transformset_guard_down() { transformset_guard_flag = false; }
    ~transformset_guard_down() { transformset_guard_flag = true; }
    transformset_guard_down(const transformset_guard_down&) = delete;
    transformset_guard_down& operator=(const transformset_guard_down&) = delete;
};

}  // namespace

kvn_widget_transformset_member::~kvn_widget_transformset_member() { transform_set.clear(); }

bool kvn_widget_transformset_member::transformset_guard() { return transformset_guard_flag; }

std::uint8_t kvn_widget_transformset_member::transformset_linking() { return transformset_linking_byte; }

void kvn_widget_transformset_member::set_transformset_linking(std::uint8_t linking) {
    transformset_linking_byte = linking;
}

void kvn_widget_transformset_member::setValue(float v) {
    if (!transform_set.empty() && transformset_guard_flag && transformset_linking_byte != 0) {
        const float old = get_value();
        move_linked_members(v - old);
    }
    last_value = v;
    kvn_widget::setValue(v);
    // Suppose 1.1 is requested and the base stores 1.0. Keeping 1.1 lets a later move of -0.2
    // return to 0.9, while reading the value back leads to 0.8.
    if (!keep_requested_value) last_value = get_value();
}

void kvn_widget_transformset_member::move_linked_members(float difference) {
    // Dead members are dropped first: a set keyed by target address must
    // hold only live references.
    std::erase_if(transform_set, [](const member_ref& member) { return !member; });
    // The set is copied: a member's own setValue may relink the group.
    const std::vector<member_ref> members(transform_set.begin(), transform_set.end());
    const double d = difference;
    const transformset_guard_down guard;
    for (const member_ref& member : members) {
        // Checked again because an earlier member's setValue may have ended this one's life.
        if (kvn_widget_transformset_member* m = member.target())
            m->setValue(static_cast<float>(static_cast<double>(m->last_value) + d));
    }
}

void kvn_widget_transformset_member::clear_transform_set() { transform_set.clear(); }

void kvn_widget_transformset_member::add_to_transform_set(member_ref member) {
    if (member) transform_set.insert(std::move(member));
    remove_self();
}

void kvn_widget_transformset_member::remove_from_transform_set(member_ref member) {
    transform_set.erase(member);
    remove_self();
}

void kvn_widget_transformset_member::set_transform_set(member_set members) {
    // The argument is a copy, so clearing first does no harm even when the widget's own set is
    // passed in.
    transform_set.clear();
    for (const member_ref& member : members) {
        if (member) transform_set.insert(member);
    }
    remove_self();
}

// A widget in its own set would receive the difference itself, before its real value is set.
void kvn_widget_transformset_member::remove_self() { transform_set.erase(member_ref(this)); }
