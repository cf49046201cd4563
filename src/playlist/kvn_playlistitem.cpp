/*
 * Gives the cells of a cue grid their common behaviour: registration, run state, skip rules, the
 * settings title, shared XML attributes and drops. A cell reaches the playlist, its services and
 * its configuration through the plain pointer to its grid, so the grid and playlist must outlive
 * it. Loading runs from load_reported through the kind's own reader to load, and save writes the
 * same attributes back. Drops are passed on to the grid, which does the moving and inserting.
 */
#include "playlist/kvn_playlistitem.h"

#include <exception>
#include <stdexcept>
#include <string>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "foundation/xml/kvn_xml_values.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"

namespace {
constexpr const char* kind_color_section = "/windows/misc/playlistgrid/plitemcolor";
}  // namespace

// The cell enters the registry while only this base part exists; the kind's own constructor has
// not run yet, so a kind's overrides cannot be reached from here.
kvn_playlistitem::kvn_playlistitem(kvn_playlistcontainer& grid, std::uint64_t at) : container(&grid), position(at) {
    grid.playlist().cell_registry().enter(*this);
}

// The kind's part is already gone at this point, and the grid pointer is still followed, so the
// grid has to be alive.
kvn_playlistitem::~kvn_playlistitem() { container->playlist().cell_registry().leave(*this); }

void kvn_playlistitem::update() {
    if (in_active_grid) kvn_textbutton::update();
}

// Unlike stop_running, this does not call on_stop. The base version ignores both arguments.
void kvn_playlistitem::reset_runtime(std::int32_t /*from_cue*/, std::set<wxString>& /*column_texts*/) {
    clear_conditions();
    start_time_ms = 0;
    resume_pending = false;
}

wxString kvn_playlistitem::get_title() {
    const std::int32_t type = container->get_selection_type();
    if (type == kvn_playlistcontainer::empty_selection) return wxGetTranslation("Select Playlist Item");
    if (type == kvn_playlistcontainer::mixed_selection) return wxGetTranslation("Multi-selection");
    const auto selected = container->selected_cells();
    // The comparison with this ends the delegation below: when the base version runs for the
    // selected cell itself, asking the front cell again would recurse without end.
    if (selected.empty() || selected.front() == this) return wxGetTranslation("Select Playlist Item");
    return selected.front()->get_title();
}

void kvn_playlistitem::apply_kind_color() {
    // The same grey as default_color_text; cells of another Type keep the colour they have.
    if (Type == 0) CellColor = kvn_color{0.45f, 0.45f, 0.45f, 1.0f};
}

void kvn_playlistitem::update_label() { set_text(CellText); }

double kvn_playlistitem::get_elapsed_ms() {
    // With a start of 10000 and an engine time of 12500 this gives 2500. After a reset the start
    // is 0, so the result is then the engine time itself.
    return static_cast<double>(container->playlist().services().engine_time_ms() - start_time_ms);
}

void kvn_playlistitem::stop_running() {
    // Called first, so that an override still finds the conditions and the start time that are
    // cleared next.
    on_stop();
    clear_conditions();
    resume_pending = false;
    start_time_ms = 0;
}

// The flags combine as a logical or: with both rehearsal flags set the actions are skipped in
// either mode, one flag covering rehearsal and the other the rest.
bool kvn_playlistitem::is_action_skipped() const {
    if (ActionSkipAlways) return true;
    const bool rehearsal = container->playlist().rehearsal_mode;
    if (ActionSkipInRehearsal && rehearsal) return true;
    return ActionOnlyInRehearsal && !rehearsal;
}

bool kvn_playlistitem::is_in_current_cue() const {
    // The cue pointer stands one past the cue meant here: with the pointer at 5, cells in cue 4
    // match.
    return static_cast<std::int64_t>(kvn_position_cue(position)) == container->get_cue_pointer() - 1;
}

void kvn_playlistitem::save(TiXmlElement& element) {
    TiXmlElement* out = &element;
    const int column = static_cast<int>(kvn_position_column(position));
    const int cue = static_cast<int>(kvn_position_cue(position));
    const int type = Type;
    // The current position is stored under the "Previous" names: a cell at column 2, cue 7 writes
    // 2 and 7, and load puts them into previous_position, leaving position as it was.
    xml_put_int(out, {"PreviousPosCol", &column});
    xml_put_int(out, {"PreviousPosCue", &cue});
    xml_put_int(out, {"Type", &type});
    const wxString label = get_text();
    xml_put_string(out, {"Comment", &label});
    TiXmlElement color_holder("CellColor");
    color_save_xml(CellColor, color_holder);
    // TinyXML inserts a copy, so the holder may be a local, but it must be filled before this
    // call.
    element.InsertEndChild(color_holder);
    const wxString cell_text = CellText;
    const bool skip_always = ActionSkipAlways;
    const bool skip_rehearsal = ActionSkipInRehearsal;
    const bool only_rehearsal = ActionOnlyInRehearsal;
    xml_put_string(out, {"CellText", &cell_text});
    xml_put_bool(out, {"ActionSkipAlways", &skip_always});
    xml_put_bool(out, {"ActionSkipInRehearsal", &skip_rehearsal});
    xml_put_bool(out, {"ActionOnlyInRehearsal", &only_rehearsal});
}

// Values are preset from the current state, so whatever a getter leaves untouched is kept. There
// is no rollback: after an exception the values already read stay. Standard exceptions end here,
// so load_reported does not see them.
void kvn_playlistitem::load(const TiXmlElement& element) {
    try {
        TiXmlElement* in = const_cast<TiXmlElement*>(&element);
        wxString label = get_text();
        xml_get_string(in, {"Comment", &label});
        set_text(label);
        xml_get_string(in, {"CellText", &CellText});
        int type = Type;
        xml_get_int(in, {"Type", &type});
        Type = type;
        int column = static_cast<int>(kvn_position_column(previous_position));
        int cue = static_cast<int>(kvn_position_cue(previous_position));
        xml_get_int(in, {"PreviousPosCol", &column});
        xml_get_int(in, {"PreviousPosCue", &cue});
        previous_position = kvn_pack_position(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(cue));
        xml_get_bool(in, {"ActionSkipAlways", &ActionSkipAlways});
        xml_get_bool(in, {"ActionSkipInRehearsal", &ActionSkipInRehearsal});
        xml_get_bool(in, {"ActionOnlyInRehearsal", &ActionOnlyInRehearsal});
        // Without the holder, or with an empty one, CellColor is unchanged.
        if (const TiXmlElement* holder = element.FirstChildElement("CellColor")) {
            if (const TiXmlElement* color = holder->FirstChildElement()) color_load_xml(CellColor, *color);
        }
    } catch (const std::exception&) {
        KVN_ERROR("kvn_playlistitem::load : cannot load");
    }
}

void kvn_playlistitem::read_kind_color(const char* key, const char* default_text) {
    kvn_color color{0.45f, 0.45f, 0.45f, 1.0f};
    color_from_string(color, grid().playlist().config().get_string(kind_color_section, key, default_text));
    CellColor = color;
}

void kvn_playlistitem::load_reported(const TiXmlElement* element, const char* class_name,
                                     const std::function<void(const TiXmlElement&)>& read_own) {
    try {
        // The empty message is a signal to the handler below, which then reports the LS002 text in
        // place of the exception's own.
        if (!element) throw std::runtime_error("");
        // The kind's values come first; if reading them throws, the common attributes are not read
        // at all.
        read_own(*element);
        load(*element);
    } catch (const std::exception& e) {
        if (*e.what() != '\0') {
            KVN_ERROR(wxString::FromUTF8(e.what()));
        } else {
            KVN_ERROR(wxString("LS002: Cannot load ") + class_name + " element. Possibly corrupted file.");
        }
    } catch (...) {
        KVN_ERROR(wxString("LS002: Cannot load ") + class_name + " element. Possibly corrupted file.");
    }
}

wxString kvn_playlistitem_color_text(int red, int green, int blue) {
    // Each byte is divided by 255, so 52 becomes 0.203922 and 255 becomes 1.
    return wxString::FromUTF8(
        color_to_string(kvn_color{static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                                  static_cast<float>(blue) / 255.0f, 1.0f}));
}

bool kvn_playlistitem::dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t /*value*/) {
    if (!target || target.target() == this) return false;
    if (target->get_type_id() == kind) {
        auto* cell = dynamic_cast<kvn_playlistitem*>(target.target());
        if (cell && &cell->grid() == container) {
            container->playlist().hold(false);
            // GetIO needs an ImGui context; without one, Shift counts as not held and the
            // selection is moved.
            container->move_selection_onto(*this, *cell, ImGui::GetCurrentContext() && ImGui::GetIO().KeyShift);
        }
    }
    // Also reached when nothing was moved, for instance for a cell of another grid.
    return true;
}

bool kvn_playlistitem::drop_files(const std::set<wxString>& names) {
    return container->insert_cells_from_files(names, *this);
}

bool kvn_playlistitem::drop_patch(const TiXmlElement& patch, std::int32_t fade_in_ms) {
    return container->insert_cells_from_patch(patch, *this, fade_in_ms);
}
