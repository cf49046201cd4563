// The playlist under remote control: the addresses below "/kvn/playlist",
// the notifications of the transport children and the grids, the "info"
// answer, "select", the "Go to cue" dialog and the published play state.
#include <wx/intl.h>

#include "control/kvn_osc_received_message.h"
#include "control/kvn_osc_reply.h"
#include "control/kvn_parse_address_index.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"

namespace {
// The kinds receive_notification tells apart. Other kinds are dropped, except that auto_play_id is
// acted on whatever its kind.
constexpr std::int32_t released_kind = 1;
constexpr std::int32_t forwarded_kind = 4;
constexpr std::int32_t label_refresh_kind = 1013;
}  // namespace

// Does nothing while no strong reference to the playlist exists. Otherwise each button gets the
// playlist as its target, so its notifications arrive in receive_notification under the id given
// here.
void kvn_playlist::add_transport_children() {
    if (strong_count() <= 0) return;
    struct child_entry {
        const char* name;
        kvn_widget* widget;
        std::int32_t id;
    };
    // The names are also address words: resolve_address looks its first token up among the
    // children, so renaming an entry changes the address it answers to.
    const child_entry children_in_order[] = {
        {"GoToStart", &step_first_button, go_to_start_id},
        {"GoToPrev", &step_prev_button, go_to_previous_id},
        {"Play", &play_button, play_id},
        {"SkipToNext", &skip_to_next_button, skip_to_next_id},
        {"Pause", &pause_button, pause_id},
        {"GoToNext", &step_next_button, go_to_next_id},
        {"GoToCue", &go_to_cue_button, go_to_cue_id},
        {"GoToCueAndPlay", &go_to_cue_and_play_button, go_to_cue_and_play_id},
    };
    for (const child_entry& child : children_in_order) {
        child.widget->set_target(self(), child.id);
        add_child(child.name, child.widget);
    }
}

// Walks the rest of an address down to a widget, and answers an empty pointer when nothing
// matches. Children are tried first, so one named "container" would hide the grids. For example,
// "container/active/column/3/row/2" ends at column 2, cue 1 of the active grid, counted from 0.
kvn_wptr<kvn_widget> kvn_playlist::resolve_address(wxStringTokenizer& tokens, std::size_t /*token_count*/) {
    if (!tokens.HasMoreTokens()) return self();
    const wxString token = tokens.GetNextToken();
    if (kvn_wptr<kvn_widget> child = get_child(token)) return child;
    if (token != "container" || !has_active_grid()) return {};
    kvn_playlistcontainer& grid = active_grid();
    const std::size_t remaining = tokens.CountTokens();
    if (remaining == 1) {
        const wxString which = tokens.GetNextToken();
        // Both words mean the active grid; "1" does not pick a grid by number.
        if (which == "active" || which == "1") return kvn_wptr<kvn_widget>(&grid);
        return {};
    }
    // A cell needs five more words: the grid, "column", its number, "row" and its number.
    if (remaining < 5) return {};
    // "active/column/<c>/row/<r>": the words are not read; column 0 is the
    // comment, rows and columns count from 1.
    tokens.GetNextToken();
    tokens.GetNextToken();
    const std::int32_t column = parse_address_index(tokens.GetNextToken());
    tokens.GetNextToken();
    const std::int32_t cue = parse_address_index(tokens.GetNextToken());
    if (column == no_address_index || cue == no_address_index) return {};
    // Column 0 of the address arrives here as -1, and must be handled before negative indices are
    // turned away below.
    if (column == -1) {
        kvn_playlistcuecomment* comment = grid.get_cue_comment_widget(cue);
        return comment ? kvn_wptr<kvn_widget>(comment) : kvn_wptr<kvn_widget>();
    }
    if (column < 0 || cue < 0) return {};
    const kvn_wptr<kvn_playlistitem> cell =
        grid.get_item(kvn_pack_position(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(cue)));
    if (!cell) return {};
    // Words after the row belong to the cell, which resolves them itself.
    if (tokens.HasMoreTokens()) return cell->resolve_address(tokens);
    return kvn_wptr<kvn_widget>(cell.target());
}

// The order of the tests matters: auto-play goes by id alone, a label refresh by kind alone, and a
// forwarded value carries a number and so must not reach the switch, which acts on released
// buttons only.
void kvn_playlist::receive_notification(const t_widget_notification& notification) {
    const auto id = static_cast<std::int32_t>(notification.id);
    const auto kind = static_cast<std::int32_t>(notification.kind);
    if (id == auto_play_id) {
        services_.show_playlist_tab();
        play();
        return;
    }
    if (kind == label_refresh_kind) {
        update_status_labels();
        return;
    }
    if (kind == forwarded_kind) {
        forwarded_value(id, notification.value);
        return;
    }
    if (kind != released_kind) return;
    switch (id) {
        case go_to_start_id: go_to_start(); break;
        case go_to_previous_id: go_to_previous(); break;
        case play_id: play(); break;
        case pause_id: toggle_pause(); break;
        case go_to_next_id: transport_pressed(transport::go_to_next); break;
        case skip_to_next_id: skip_to_next(); break;
        case go_to_cue_id: ask_go_to_cue(); break;
        // Ids that are no transport command are tried as a choice of grid; those that are not that
        // either change nothing.
        default: activate_grid_by_id(id); break;
    }
}

// The named ids are tested before the id is taken as a grid index. Stepping back stops at grid 0,
// while stepping forward wraps: with three grids, next leads from 2 to 0, but previous stays at 0.
void kvn_playlist::activate_grid_by_id(std::int32_t id) {
    const auto count = static_cast<std::int32_t>(containers.size());
    if (id == previous_grid_id) {
        active_container = active_container > 0 ? active_container - 1 : 0;
    } else if (id == next_grid_id) {
        active_container = active_container + 1 < count ? active_container + 1 : 0;
    } else if (id == first_grid_id) {
        active_container = 0;
    } else if (id >= 0 && id < count) {
        active_container = id;
    }
}

void kvn_playlist::forwarded_value(std::int32_t id, float value) {
    if (!has_active_grid()) return;
    kvn_playlistcontainer& grid = active_grid();
    if (id == go_to_cue_id) {
        grid.set_cue_pointer(static_cast<std::int32_t>(value), true);
        reset_all_from(grid.get_cue_pointer());
    } else if (id == go_to_cue_and_play_id && value > 0.0f) {
        // The value counts cues from 1 and the pointer from 0, so 5 goes to pointer 4. Zero and
        // negative values were already left out by the condition.
        grid.set_cue_pointer(static_cast<std::int32_t>(value - 1.0f), true);
        // The pointer is read back from the grid, so the reset starts where the grid actually
        // stands. It comes before play, so that the cells are reset before the run begins.
        reset_all_from(grid.get_cue_pointer());
        play();
    }
}

void kvn_playlist::ask_go_to_cue() {
    const std::optional<wxString> entered =
        services_.dialogs().show_text_entry(nullptr, wxGetTranslation("Enter cue number or name"),
                                            wxGetTranslation("Go to cue"), wxString(), wxOK | wxCANCEL | wxCENTRE);
    // A cancelled dialog leaves the cue pointer and the cells as they are.
    if (!entered) return;
    // An empty text that was confirmed is still an answer and is passed on; only a missing one
    // counts as cancelled.
    go_to_cue_by_name(*entered);
}

void kvn_playlist::osc_append_reply(kvn_osc_reply& reply) {
    // Pause is tested first, so a paused playlist answers "paused" whatever is_playing says.
    if (paused) {
        reply.append_string("paused");
    } else {
        reply.append_string(is_playing() ? "playing" : "stopped");
    }
}

// A non-empty id takes up the first argument, which moves the command along by one: "select" and
// the name are arguments 0 and 1 without an id, 1 and 2 with one. The type is checked before the
// name is read as a string. Messages of another form go to the base class.
bool kvn_playlist::osc_message(const kvn_osc_received_message& message, const std::string& id) {
    const std::size_t first = id.empty() ? 0 : 1;
    if (message.argument_count() > first + 1 && osc_arg_is_word(message, first, "select") &&
        message.type_tag(first + 1) == 's') {
        go_to_cue_by_name(wxString::FromUTF8(message.string_value(first + 1)));
        return true;
    }
    return kvn_widget::osc_message(message, id);
}

// Play and pause are published as separate values, unlike the single word of osc_append_reply.
// With the prefix "/kvn", the keys begin "/kvn/playlist/", and grids are numbered from 0.
void kvn_playlist::publish_play_state(const std::string& prefix, std::map<std::string, float>& values) {
    const std::string base = prefix + "/playlist/";
    values[base + "play_state"] = is_playing() ? 1.0f : 0.0f;
    values[base + "pause_state"] = paused ? 1.0f : 0.0f;
    for (std::size_t i = 0; i < containers.size(); ++i) {
        // The grid fills a map of integers while the published values are floats, so each grid's
        // entries are collected here and then converted.
        std::map<std::string, std::int32_t> cues;
        containers[i]->resolve_cue_address(base + "playlistcontainer" + std::to_string(i) + "/", cues);
        for (const auto& [key, cue] : cues) values[key] = static_cast<float>(cue);
    }
}
