/*
 * Gathers changed objects into steps and moves whole steps between two stacks. add_action fills
 * the pending step, commit_pending puts it on the undo stack, and undo and redo run the same
 * function with the stacks swapped. A new action empties the redo stack, so redo lasts only until
 * the next recorded change.
 */
#include "widgets/undo/kvn_undo_history.h"

#include <algorithm>
#include <utility>

#include <wx/log.h>
#include <wx/utils.h>

#include "foundation/config/kvn_config.h"
#include "widgets/kvn_app_context.h"

namespace {
constexpr int empty_stack_beep_hz = 360;
constexpr int empty_stack_beep_ms = 30;
}  // namespace

// beeper_ points at this object's own bell_, which holds because the history cannot be copied.
kvn_undo_history::kvn_undo_history() : beeper_(&bell_) {}

kvn_undo_history::kvn_undo_history(kvn_beeper& beeper) : beeper_(&beeper) {}

void kvn_undo_history::undo_last() {
    wxBusyCursor busy;
    undo_redo_group(undo_stack, redo_stack, &kvn_widget::undo, *beeper_);
}

void kvn_undo_history::redo_last() {
    wxBusyCursor busy;
    undo_redo_group(redo_stack, undo_stack, &kvn_widget::redo, *beeper_);
}

void kvn_undo_history::clear_all() {
    undo_stack.clear();
    redo_stack.clear();
}

void kvn_undo_history::add_action(kvn_wptr<kvn_widget> object) {
    pending_step.objects.insert(std::move(object));
    redo_stack.clear();
}

void kvn_undo_history::commit_pending() {
    if (pending_step.objects.empty()) return;
    undo_stack.push_back({std::move(pending_step.objects), pending_step.group});
    // A moved-from set has no guaranteed content, so it is emptied explicitly; the group is left
    // as it is.
    pending_step.objects.clear();
}

void kvn_undo_history::suspend(bool enter) { suspend_count += enter ? 1 : -1; }

bool undo_step_all_alive(const undo_step& step) {
    return std::all_of(step.objects.begin(), step.objects.end(),
                       [](const kvn_wptr<kvn_widget>& object) { return static_cast<bool>(object); });
}

void undo_redo_group(undo_step_stack& source, undo_step_stack& target, undo_operation operation, kvn_beeper& beeper) {
    while (!source.empty()) {
        undo_step step = std::move(source.back());
        source.pop_back();
        // A skipped step is gone for good, as it was already popped. With steps A and B, B on top
        // and one of its objects gone, B is dropped and A is undone instead.
        if (step.group != undo_step::apply_to_survivors && !undo_step_all_alive(step)) continue;
        // An object's operation may destroy another object of the step.
        for (const auto& object : step.objects)
            if (object) (object.get()->*operation)();
        target.push_back(std::move(step));
        return;
    }
    wxLogDebug("undo warning: stack empty");
    beeper.beep(empty_stack_beep_hz, empty_stack_beep_ms);
}

int undo_state_limit() { return kvn_app_context::current().config().get(kvn_settings::performance_undo_steps); }
