// The playlist's transport: Play, Pause, hold, the steps and skips, going to
// a cue by name, the deferred Go and Go to Start of cells and time code, and
// the per-frame update that carries them out.
#include <wx/string.h>

#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"

// Go to Next is the one button that needs more than its method: go_to_next() by itself neither
// resets nor prepares cells.
void kvn_playlist::transport_pressed(transport button) {
    switch (button) {
        case transport::go_to_start: go_to_start(); break;
        case transport::go_to_previous: go_to_previous(); break;
        case transport::play: play(); break;
        case transport::skip_to_next: skip_to_next(); break;
        case transport::pause: toggle_pause(); break;
        case transport::go_to_next:
            // The pointer has not moved yet: standing at 4, the reset is given 5.
            if (has_active_grid()) reset_all_from(active_grid().get_cue_pointer() + 1);
            prepare_all();
            go_to_next();
            break;
    }
}

void kvn_playlist::play() {
    // While paused, Play resumes what was running and returns before any cue is played.
    if (paused) {
        toggle_pause();
        return;
    }
    play_active_grid();
}

void kvn_playlist::play_active_grid() {
    if (has_active_grid()) active_grid().play_func(true);
}

void kvn_playlist::toggle_pause() {
    if (!has_active_grid()) return;
    const bool was_paused = paused;
    active_grid().set_paused(!was_paused);
    if (!was_paused) services_.reset_timer_clock();
    paused = !was_paused;
    // The button shows toggled while the playlist is not paused, so pausing passes false and
    // resuming passes true.
    pause_button.set_toggled(was_paused);
    services_.request_state_update();
}

void kvn_playlist::toggle_play_pause() {
    if (paused) {
        play();
    } else {
        toggle_pause();
    }
}

void kvn_playlist::hold(bool held) {
    const bool hold_had_paused = hold_paused;
    // hold_paused records that the hold itself did the pausing. A playlist that was already paused
    // by other means keeps it false, so releasing the hold leaves it paused.
    hold_paused = paused && hold_had_paused;
    if (held) {
        if (!paused) {
            toggle_pause();
            hold_paused = true;
        }
    } else if (paused && hold_had_paused) {
        play();
        hold_paused = false;
    }
}

void kvn_playlist::go_to_start() {
    if (!has_active_grid()) return;
    reset_all_from(0);
    active_container = 0;
    containers.front()->go_to_first_cue();
    update_status_labels();
    prepare_all();
    services_.reset_timer_clock();
}

void kvn_playlist::go_to_previous() {
    play_button.set_toggled(false);
    if (has_active_grid()) {
        kvn_playlistcontainer& grid = active_grid();
        if (grid.can_go_previous()) {
            grid.go_to_previous_cue();
            reset_all_from(grid.get_cue_pointer());
        }
    }
    update_status_labels();
    prepare_all();
}

void kvn_playlist::go_to_next() {
    if (!has_active_grid()) return;
    kvn_playlistcontainer& grid = active_grid();
    if (grid.can_go_next()) grid.go_to_next_cue();
    play_button.set_toggled(false);
    pause_button.set_toggled(true);
    update_status_labels();
}

void kvn_playlist::skip_to_next() {
    if (!has_active_grid()) return;
    // The reset also clears paused. Without it, the play() at the end would merely resume instead
    // of running the cue moved to.
    reset_all_from(active_grid().get_cue_pointer() + 1);
    go_to_next();
    play();
}

// Applies to all grids, not just the active one, and leaves the playlist unpaused.
void kvn_playlist::reset_all_from(std::int32_t cue) {
    paused = false;
    pause_button.set_toggled(true);
    for (auto& grid : containers) grid->reset_all_from(cue);
}

void kvn_playlist::prepare_all() {
    for (auto& grid : containers) grid->prepare_play_func();
}

void kvn_playlist::go_to_cue_by_name(const wxString& text) {
    if (!has_active_grid()) return;
    kvn_playlistcontainer& grid = active_grid();
    // An empty reference clears the selection before the search.
    grid.select_item({});
    grid.go_to_cue_by_comment(text, true);
    reset_all_from(grid.get_cue_pointer());
}

int kvn_playlist::request_play() {
    // Requested at rendered frame 100, this stores 101. An update that sees frame 100 or 101 plays
    // it; one that first sees 102 does not.
    scheduled_play_frame = services_.rendered_frame() + 1;
    return scheduled_play_frame;
}

// Judged by column 0 of the active grid alone, so a clip running in another column does not count
// as playing.
bool kvn_playlist::is_playing() { return get_remaining_time() > 0; }

std::int32_t kvn_playlist::get_remaining_time() { return has_active_grid() ? active_grid().get_remaining_time() : 0; }

void kvn_playlist::update() {
    const kvn_playlist_timecode::feed feed = timecode.take_feed();
    if (feed.fed) {
        const wxString current = wxString::FromUTF8(feed.current);
        const wxString start = wxString::FromUTF8(feed.start);
        for (auto& grid : containers) grid->play_timecode_cues(current, start);
    }
    // Go to Start is served before the deferred Go, so when both are pending the pointer is moved
    // first and play() then starts from there.
    if (timecode.take_go_to_start_request()) go_to_start();
    // Signed: a request whose frame has passed without an update waits for
    // the next request; none pending is -33.
    if (scheduled_play_frame >= services_.rendered_frame()) {
        // Cleared before play(), so that a request made while the cue runs is kept for a later
        // update.
        scheduled_play_frame = no_play;
        play();
    }
    const std::string incoming = timecode.incoming();
    // An invalid time code blanks the label instead of leaving the last one standing.
    timecode_label.set_text(kvn_playlist_timecode::is_valid(incoming) ? wxString::FromUTF8(incoming) : wxString());
    kvn_widget::update();
}
