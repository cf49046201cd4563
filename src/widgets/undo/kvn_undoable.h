// kvn_undoable<T>: an object's own history of states, for undo and redo.
//
// T is whatever record describes the object's state; it must be copyable.
// The history holds copies, newest first; the position is the index of the
// state the object shows now (0 = newest). Every new state is entered into
// the pending step of the application context's undo history, so that one
// undo takes each changed object back by one state (see kvn_undo_history.h).
//
// An undoable widget derives from kvn_widget and kvn_undoable<T> and
// overrides kvn_widget::undo and redo with this template's undo and redo.
//
// Threads: GUI thread only.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <utility>

#include <wx/log.h>

#include "foundation/refs/kvn_wptr.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"
#include "widgets/undo/kvn_undo_history.h"
#include "widgets/undo/kvn_undo_mode.h"
#include "widgets/undo/undo_suspend_scope.h"

template <class T>
class kvn_undoable {
public:
    kvn_undoable() = default;
    // Destroys the stored states without handing them to release_undo_state.
    virtual ~kvn_undoable() = default;

    // The object's current state.
    virtual T get_undo_state() = 0;
    // Applies a stored state. Recording is suspended meanwhile.
    virtual void set_undo_state(T state) = 0;
    // Receives every state that leaves the history, just before it goes.
    virtual void release_undo_state(T /*state*/) {}
    // Asked before the object goes one state back or forward.
    virtual bool can_undo() { return true; }
    virtual bool can_redo() { return true; }

    // Records the current state as the mode says (kvn_undo_mode.h): record
    // (0) not while recording is suspended, and the object is entered into
    // the pending step; record_even_when_suspended (1) also while suspended,
    // and entered; initial_state (2) also while suspended, not entered.
    void store_state(kvn_wptr<kvn_widget> self, kvn_undo_mode mode) {
        // Only the modes that look at the history need one installed.
        const kvn_app_context& context = kvn_app_context::current();
        if (mode == kvn_undo_mode::record && context.undo_history().is_suspended()) return;
        drop_newer_states();
        undo_history.push_front(get_undo_state());
        drop_oldest_state_over_limit();
        if (mode != kvn_undo_mode::initial_state) context.undo_history().add_action(std::move(self));
    }

    // store_state for the object itself; nothing when it is no widget.
    // Throws std::runtime_error "No strong pointer yet" when the widget has
    // no strong owner; nothing is recorded then.
    void push_undo_state(kvn_undo_mode mode) {
        auto* widget = dynamic_cast<kvn_widget*>(this);
        if (!widget) return;
        store_state(kvn_wptr<kvn_widget>(widget), mode);
    }

    // Keeps only the state the object shows now and hands every other one
    // to release_undo_state, for when no undo step can reach them any more
    // (a show load empties the undo history).
    void keep_only_shown_state() {
        if (undo_history.empty()) return;
        drop_newer_states();
        while (size() > 1) {
            release_undo_state(undo_history.back());
            undo_history.pop_back();
        }
    }

    // One state back, when there is an older one and can_undo agrees.
    void undo() {
        if (undo_position + 2 > size()) return;
        if (!can_undo()) return;
        ++undo_position;
        apply_shown_state();
    }

    // One state forward, when there is a newer one and can_redo agrees.
    void redo() {
        if (undo_position < 1) {
            wxLogDebug("Warning: template <class T> class kvn_undoable::redo() - redo beyond history");
            return;
        }
        if (!can_redo()) return;
        --undo_position;
        apply_shown_state();
    }

protected:
    std::deque<T> undo_history;  // newest first
    std::int32_t undo_position = 0;

private:
    std::int32_t size() const { return static_cast<std::int32_t>(undo_history.size()); }

    // The states newer than the shown one go, newest first.
    void drop_newer_states() {
        const std::int32_t newer = std::min(undo_position, size());
        for (std::int32_t i = 0; i < newer; ++i) {
            release_undo_state(undo_history.front());
            undo_history.pop_front();
        }
        undo_position = 0;
    }

    // At most one state per store, so a lowered limit takes effect gradually.
    void drop_oldest_state_over_limit() {
        const int limit = undo_state_limit();
        if (limit < 0 || size() <= limit) return;
        release_undo_state(undo_history.back());
        undo_history.pop_back();
    }

    void apply_shown_state() {
        undo_suspend_scope quiet;
        set_undo_state(undo_history[undo_position]);
    }
};
