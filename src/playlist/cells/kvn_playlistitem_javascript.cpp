/*
 * Keeps four user scripts per cell and runs each at its own moment: when the cue plays, during it,
 * after it and before playing starts. Each moment has its own program context in the script
 * engine, held in contexts_ under the moment's number. The constructor obtains the contexts,
 * compile_all() fills them after construction, a load or a data change, run() executes them and
 * the destructor gives them back. Without an engine the texts can still be edited, loaded and
 * stored, but nothing is compiled or run.
 */
#include "playlist/cells/kvn_playlistitem_javascript.h"

#include <cstring>
#include <optional>
#include <string>

#include <imgui.h>
#include <tinyxml.h>

#include "foundation/report/kvn_translation.h"
#include "foundation/system/kvn_shell_state.h"
#include "foundation/xml/kvn_xml_text_values.h"
#include "playlist/cells/kvn_cell_script_engine.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

// Serves both as the name of the saved element and as the name given to read_kind_color(), so
// changing it affects both.
constexpr const char* javascript_element = "PlaylistItemJavaScript";

// The attributes in the order the element writes them.
constexpr std::array<const char*, 4> source_attributes = {"JavaScriptSource", "JavaScriptSourceDuringAction",
                                                          "JavaScriptSourcePostaction", "JavaScriptSourceOnStart"};

// Reads the text attribute into field when it is there; text that is no
// UTF-8 would come back empty: the element is damaged.
void read_text(const TiXmlElement& in, const char* name, wxString& field) {
    // Three outcomes: a missing attribute keeps the field, an empty one clears it, and unreadable
    // text throws before the field is touched.
    const char* raw = in.Attribute(name);
    if (!raw) return;
    const wxString text = wxString::FromUTF8(raw);
    if (text.empty() && *raw != '\0') throw std::runtime_error("");
    field = text;
}

}  // namespace

kvn_playlistitem_javascript::kvn_playlistitem_javascript(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    if (strong_count() > 0) {
        if (auto* registry = grid.playlist().services().registry()) registry->add_updating_widget(self());
    }
    apply_kind_color();
    // The contexts must exist before compile_all() below, which compiles into them. 0 stands for
    // no context: run() and the destructor both pass over it.
    if (kvn_cell_script_engine* scripts = engine()) {
        for (std::int32_t& context : contexts_) context = scripts->new_program_context();
    }
    compile_all();
}

kvn_playlistitem_javascript::~kvn_playlistitem_javascript() {
    // The engine is reached through the grid and its playlist, so both must still be alive when a
    // cell is destroyed. A null engine means there is nothing to give back.
    if (kvn_cell_script_engine* scripts = engine()) {
        for (const std::int32_t context : contexts_)
            if (context != 0) scripts->forget(context);
    }
}

kvn_cell_script_engine* kvn_playlistitem_javascript::engine() const {
    return grid().playlist().services().cell_scripts();
}

const wxString& kvn_playlistitem_javascript::source(moment which) const {
    switch (which) {
        case on_action: return JavaScriptSource;
        case during_action: return JavaScriptSourceDuringAction;
        case post_action_moment: return JavaScriptSourcePostaction;
        case on_start: return JavaScriptSourceOnStart;
    }
    // Reached only for a number that is none of the four moments.
    return JavaScriptSource;
}

void kvn_playlistitem_javascript::compile_all() {
    kvn_cell_script_engine* scripts = engine();
    if (!scripts) return;
    // All four are compiled even if only one text changed. A compile error is printed and the loop
    // goes on, so one faulty script does not keep the others from being compiled.
    for (const moment which : {on_action, during_action, post_action_moment, on_start}) {
        const std::string text = source(which).utf8_string();
        if (const std::optional<std::string> error = scripts->compile_program(contexts_[which], text))
            scripts->print_to_script_console("javascript compile error: " + *error + "\n");
    }
}

void kvn_playlistitem_javascript::run(moment which) {
    kvn_cell_script_engine* scripts = engine();
    if (!scripts || contexts_[which] == 0) return;
    const std::optional<kvn_cell_script_engine::failure> failed = scripts->run_program(contexts_[which]);
    // A script's own errors are dropped; a runaway script is named.
    if (failed && failed->timed_out) {
        // Cues are counted from 0 inside and from 1 in the message, so cue 4 is reported as 5.
        scripts->print_to_script_console("javascript time-out: the script of the JavaScript cell in cue " +
                                         std::to_string(kvn_position_cue(get_position()) + 1) +
                                         " was stopped: " + failed->text + "\n");
    }
}

// An inactive grid skips the base class update too, not just the script. In an active grid the
// base update runs for cells outside the current cue as well, and after the script for those
// inside it.
void kvn_playlistitem_javascript::update() {
    if (!is_in_active_grid()) return;
    if (is_in_current_cue()) run(during_action);
    kvn_playlistitem::update();
}

void kvn_playlistitem_javascript::action() { run(on_action); }

void kvn_playlistitem_javascript::post_action() { run(post_action_moment); }

void kvn_playlistitem_javascript::prepare_play() {
    // The start script is held back while the application shuts down; the other moments have no
    // such check.
    if (!kvn_shell::is_shutting_down()) run(on_start);
}

void kvn_playlistitem_javascript::on_data_changed() { compile_all(); }

wxString kvn_playlistitem_javascript::get_description() { return "Javascript Item"; }

wxString kvn_playlistitem_javascript::get_title() { return translate("Javascript Command"); }

void kvn_playlistitem_javascript::apply_kind_color() {
    read_kind_color(javascript_element, kvn_playlistitem_color_text(255, 180, 0).utf8_str());
}

void kvn_playlistitem_javascript::update_label() { set_text(CellText.empty() ? translate("Javascript") : CellText); }

// Asks for frame updates only when there is a script for them to run. The cue test is the same one
// update() makes before running it.
bool kvn_playlistitem_javascript::needs_frame_update() {
    return is_in_current_cue() && !JavaScriptSourceDuringAction.empty();
}

// ---- settings panel -------------------------------------------------------------

std::string kvn_playlistitem_javascript::editor_text(const wxString& text) {
    // Returns at most source_limit bytes and never splits a character.
    std::string bytes = text.utf8_string();
    if (bytes.size() <= source_limit) return bytes;
    // bytes[end] is the first byte that would be dropped. If it is a continuation byte (10xxxxxx),
    // the cut falls inside a character and moves back to its lead byte. With a limit of 10 and a
    // three-byte character at 9 to 11, end goes from 10 to 9 and the character is dropped whole;
    // one ending at 9 stays.
    std::size_t end = source_limit;
    // Back to the first byte of the character that does not fit whole.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.resize(end);
    return bytes;
}

void kvn_playlistitem_javascript::apply_source(wxString t_playlistitem_javascript_data::*field, const wxString& text) {
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_javascript_data&>(*this), field, text);
    // A selected cell has already been told of the change by the call above and has compiled its
    // scripts. This covers the cell that is drawn but not selected, without compiling a selected
    // one twice.
    bool selected = false;
    for (kvn_playlistitem* cell : grid().selected_cells()) selected = selected || cell == this;
    if (!selected) on_data_changed();
}

void kvn_playlistitem_javascript::draw_settings() {
    struct editor_row {
        const char* label;
        const char* identifier;
        wxString t_playlistitem_javascript_data::*field;
    };
    static constexpr std::array<editor_row, 4> rows = {{
        {"Source - on action", "##JavascriptSource", &t_playlistitem_javascript_data::JavaScriptSource},
        {"Source - during action", "##JavaScriptSourceDuringAction",
         &t_playlistitem_javascript_data::JavaScriptSourceDuringAction},
        {"Source - post action", "##JavaScriptSourcePostaction",
         &t_playlistitem_javascript_data::JavaScriptSourcePostaction},
        {"Source - on go to start", "##JavascriptSourceOnStart",
         &t_playlistitem_javascript_data::JavaScriptSourceOnStart},
    }};
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###75";
        if (ImGui::BeginTabItem(tab.utf8_str())) {
            ImGui::PushItemWidth(2.0f * panel.wide_width());
            for (const editor_row& row : rows) {
                // "##58" is the same for all rows, but ImGui hashes the text before it too, so the
                // rows stay apart as long as their translated labels differ. A closed row is
                // skipped before anything is opened, which keeps TreePop() matched to an open
                // node.
                if (!ImGui::TreeNode((translate(row.label) + "##58").utf8_str())) continue;
                // One byte more than editor_text() can return. The copy below brings no
                // terminator; the zero fill supplies it.
                std::array<char, source_limit + 1> buffer{};
                const std::string text = editor_text(this->*row.field);
                std::memcpy(buffer.data(), text.data(), text.size());
                // Enter stores the text and Ctrl+Enter starts a new line. Until Enter is pressed,
                // neither the fields nor the compiled programs change.
                if (ImGui::InputTextMultiline(row.identifier, buffer.data(), buffer.size(), ImVec2(0.0f, 0.0f),
                                              ImGuiInputTextFlags_EnterReturnsTrue |
                                                  ImGuiInputTextFlags_CtrlEnterForNewLine |
                                                  ImGuiInputTextFlags_AllowTabInput)) {
                    apply_source(row.field, wxString::FromUTF8(buffer.data()));
                }
                ImGui::TreePop();
            }
            ImGui::PopItemWidth();
            ImGui::EndTabItem();
        }
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // The kind keeps no undo states: the panel's commit has nothing to record.
    panel.commit_undo();
}

// ---- file -------------------------------------------------------------------------

void kvn_playlistitem_javascript::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(javascript_element);
    TiXmlElement* out = &element;
    for (const moment which : {on_action, during_action, post_action_moment, on_start}) {
        const wxString text = source(which);
        // The moment is the index into source_attributes, so the order of that array must follow
        // the numbers of the enum. Reordering either one alone would save scripts under the wrong
        // names.
        xml_put_string(out, {source_attributes[which], &text});
    }
    // Comes before the insertion because InsertEndChild() stores a copy.
    save(element);
    parent->InsertEndChild(element);
}

void kvn_playlistitem_javascript::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_javascript", [this](const TiXmlElement& in) {
        read_text(in, source_attributes[on_action], JavaScriptSource);
        read_text(in, source_attributes[during_action], JavaScriptSourceDuringAction);
        read_text(in, source_attributes[post_action_moment], JavaScriptSourcePostaction);
        read_text(in, source_attributes[on_start], JavaScriptSourceOnStart);
    });
    // Setting the fields compiles nothing by itself; until this call the contexts still hold the
    // programs of the former texts.
    compile_all();
}
