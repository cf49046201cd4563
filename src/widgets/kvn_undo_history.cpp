/*
 * Gathers changed objects in a pending step, commits that step to the undo stack and moves steps
 * between the undo and redo stacks. Both directions run through undo_redo_group(), with the stacks
 * swapped and a different operation. Steps hold weak references, so an object can vanish while its
 * step is still stacked.
 */
#include "widgets/kvn_undo_history.h"

#include <algorithm>
#include <utility>

#include <wx/log.h>
#include <wx/utils.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_beep.h"

undo_step undo_pending_step;
undo_step_stack undo_stack;
undo_step_stack redo_stack;
std::int32_t undo_suspend_count = 0;

namespace {
constexpr int empty_stack_beep_hz = 360;
constexpr int empty_stack_beep_ms = 30;
}  // namespace

void undo_last() {
    wxBusyCursor busy;
    undo_redo_group(undo_stack, redo_stack, &kvn_widget::undo);
}

void redo_last() {
    wxBusyCursor busy;
    undo_redo_group(redo_stack, undo_stack, &kvn_widget::redo);
}

void undo_clear_all() {
    // The pending step is not touched, so a later commit still pushes it.
    undo_stack.clear();
    redo_stack.clear();
}

void undo_add_action(kvn_wptr<kvn_widget> object) {
    undo_pending_step.objects.insert(std::move(object));
    // Redo steps are dropped as soon as an object is added, before the step is committed.
    redo_stack.clear();
}

void undo_commit_pending() {
    if (undo_pending_step.objects.empty()) return;
    undo_stack.push_back({std::move(undo_pending_step.objects), undo_pending_step.group});
    // A moved-from container has no guaranteed content, so it is cleared for the next step; the
    // group value stays.
    undo_pending_step.objects.clear();
}

// Calls nest: two enters need two leaves. Adding and committing do not look at the count, so
// callers ask undo_is_suspended() themselves.
void undo_suspend(bool enter) { undo_suspend_count += enter ? 1 : -1; }

bool undo_is_suspended() { return undo_suspend_count > 0; }

bool undo_step_all_alive(const undo_step& step) {
    return std::all_of(step.objects.begin(), step.objects.end(),
                       [](const kvn_wptr<kvn_widget>& object) { return static_cast<bool>(object); });
}

void undo_redo_group(undo_step_stack& source, undo_step_stack& target, undo_operation operation) {
    while (!source.empty()) {
        undo_step step = std::move(source.back());
        source.pop_back();
        // A step with a lost object is discarded for good unless its group allows survivors, and
        // the next older one is tried. With A below such a step B, one undo drops B and applies A.
        if (step.group != undo_step::apply_to_survivors && !undo_step_all_alive(step)) continue;
        // An object's operation may destroy another object of the step.
        for (const auto& object : step.objects)
            if (object) (object.get()->*operation)();
        target.push_back(std::move(step));
        return;
    }
    // Reached when the source was empty from the start or its remaining steps were all discarded.
    wxLogDebug("undo warning: stack empty");
    kvn_beep(empty_stack_beep_hz, empty_stack_beep_ms);
}

int undo_state_limit() {
    kvn_config_ref cfg;
    return cfg->get(kvn_settings::performance_undo_steps);
}
