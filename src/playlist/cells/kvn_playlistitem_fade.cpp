/*
 * Fades the opacity of the layers held by the running trigger cells in this cell's own column, and
 * can remove those layers afterwards. action starts one value fade per layer and, with
 * ClearAfterFade set, leaves a timed condition with the layer's clip; that condition calls back
 * into receive_notification, which does the removal. The start time noted by action also feeds the
 * remaining time and the progress bar. Stored settings may lie outside the usable range: playing
 * goes through used_target_value and used_target_time, while label, editor and file show the
 * fields as they are.
 */
#include "playlist/cells/kvn_playlistitem_fade.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <tinyxml.h>
#include <wx/intl.h>

#include "clips/kvn_clip.h"
#include "clips/layers/kvn_layer.h"
#include "foundation/config/kvn_config.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_text_lines.h"
#include "imgui/values/kvn_imgui_value_wrappers.h"
#include "playlist/cells/kvn_playlistitem_common_tabs.h"
#include "playlist/cells/kvn_playlistitem_panel.h"
#include "playlist/cells/kvn_selected_cells_edit.h"
#include "playlist/grid/kvn_playlistcontainer.h"
#include "playlist/kvn_playlist.h"
#include "playlist/kvn_playlist_services.h"
#include "playlist/trigger/kvn_playlistitem_trigger.h"
#include "widgets/kvn_fade_kind.h"
#include "widgets/kvn_value_fade.h"
#include "widgets/undo/undo_group_scope.h"

namespace {
constexpr const char* fade_element = "PlaylistItemFade";

// "%d" of a whole number, as the cell's label and conditions show it.
wxString fade_decimal(std::int64_t value) { return wxString::Format("%lld", static_cast<long long>(value)); }
}  // namespace

kvn_playlistitem_fade::kvn_playlistitem_fade(kvn_playlistcontainer& grid, std::uint64_t position)
    : kvn_playlistitem(grid, position) {
    Type = type_code;
    apply_kind_color();
    // self() is passed to the undo store, so a cell without a strong count yet stores no initial
    // state here.
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::initial_state);
}

// ---- playing ----------------------------------------------------------------

kvn_playlistitem_fade::layer_set kvn_playlistitem_fade::collect_target_layers() {
    layer_set layers;
    // The column is taken from the current position on each call, so a cell that has been moved
    // acts on its new column.
    const auto column = static_cast<std::int32_t>(kvn_position_column(get_position()));
    for (const kvn_wptr<kvn_playlistitem>& cell : grid().get_running_items(column)) {
        auto* trigger = dynamic_cast<kvn_playlistitem_trigger*>(cell.target());
        // This skips running cells of other kinds as well as references whose target is gone,
        // since dynamic_cast of a null pointer gives null.
        if (!trigger) continue;
        kvn_wptr<kvn_layer> layer = trigger->get_layer();
        if (layer) layers.insert(std::move(layer));
    }
    return layers;
}

void kvn_playlistitem_fade::action() {
    // The clock is read once, so all layers share the same start and the same clearing time.
    const std::int64_t now = grid().playlist().services().engine_time_ms();
    // The start is noted even if no layer is found, so the progress display runs in that case too.
    start_time_ms = now;
    for (const kvn_wptr<kvn_layer>& layer : collect_target_layers()) {
        fade_layer(*layer, now);
        if (ClearAfterFade) arm_clear(*layer, now);
    }
}

void kvn_playlistitem_fade::fade_layer(kvn_layer& layer, std::int64_t now) {
    const double target = used_target_value();
    // The fade starts from the layer's present opacity, so a layer already at 0.4 goes on from
    // there without a jump.
    layer.Opacity.get_value_fade().start(static_cast<double>(now), layer.get_opacity(), target,
                                         static_cast<double>(used_target_time()), target,
                                         kvn_fade_kind::linear_to_rate);
}

void kvn_playlistitem_fade::arm_clear(kvn_layer& layer, std::int64_t now) {
    // A layer without a clip is faded all the same; it has nothing to call
    // the cell back with.
    const kvn_wptr<kvn_clip> clip = layer.get_clip();
    if (!clip) return;
    // With a start at 120000 and a time of 2500 the condition reads "millis > 122500".
    // notify_clear comes back as the notification's id, by which receive_notification knows it.
    clip->parse_condition("millis > " + fade_decimal(now + used_target_time()), self(), notify_clear, true);
}

void kvn_playlistitem_fade::receive_notification(const t_widget_notification& notification) {
    if (static_cast<std::int32_t>(notification.id) != notify_clear) return;
    kvn_playlist_services& services = grid().playlist().services();
    // The layers are collected afresh, so this removes what the column's running triggers hold at
    // the time of the callback, not a list kept from action.
    for (const kvn_wptr<kvn_layer>& layer : collect_target_layers()) services.remove_layer(layer);
}

std::int32_t kvn_playlistitem_fade::get_remaining_ms() {
    // Before the first start the whole time counts as remaining. Afterwards the result is not held
    // at zero: a time of 2000 with 2500 elapsed gives -500.
    if (start_time_ms <= 0) return FadeTargetTime;
    return static_cast<std::int32_t>(static_cast<double>(FadeTargetTime) - get_elapsed_ms());
}

double kvn_playlistitem_fade::progress_fraction() {
    if (start_time_ms <= 0) return 0.0;
    const double elapsed = get_elapsed_ms();
    if (elapsed <= 0.0) return 0.0;
    // A fade of no time is over as soon as any time has passed.
    const std::int32_t time = used_target_time();
    // This also keeps the division below from dividing by zero.
    if (time == 0) return 1.0;
    // The fraction is not capped: 3000 ms into a fade of 2000 ms gives 1.5. A caller that needs at
    // most 1 must limit it, as draw_progress does for its bar.
    return static_cast<float>(elapsed / static_cast<double>(time));
}

void kvn_playlistitem_fade::draw_progress(double& progress) {
    const double fraction = progress_fraction();
    // progress keeps the caller's value when there is nothing to show.
    if (fraction <= 0.0) return;
    progress = fraction;
    const auto& rect = get_cell_rect();
    // Only the bar is capped at the cell's right edge; progress above receives the full fraction.
    // For a cell from x 10 to 110, a fraction of 0.5 ends the bar at 60.
    const float right = rect[0] + (rect[2] - rect[0]) * static_cast<float>(std::min(1.0, fraction));
    // The bar fills the lowest fifth of the cell: between y 100 and 150 it starts at 140.
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(rect[0], rect[3] - (rect[3] - rect[1]) * 0.2f),
                                              ImVec2(right, rect[3]), IM_COL32(255, 255, 0, 255));
}

double kvn_playlistitem_fade::used_target_value() const {
    // NaN has to be caught first, because its comparisons are all false and clamp would hand it
    // back unchanged.
    if (std::isnan(FadeTargetValue)) return 0.0;
    return std::clamp(FadeTargetValue, 0.0, 1.0);
}

// A negative time plays as zero; the stored field is left alone.
std::int32_t kvn_playlistitem_fade::used_target_time() const { return std::max<std::int32_t>(0, FadeTargetTime); }

// ---- texts and colour ---------------------------------------------------------

void kvn_playlistitem_fade::push_undo_state() {
    if (strong_count() > 0) store_state(self(), kvn_undo_mode::record);
}

wxString kvn_playlistitem_fade::get_description() {
    return wxGetTranslation("This Item will fade an already Running Clip");
}

wxString kvn_playlistitem_fade::get_title() { return wxGetTranslation("Fade"); }

wxString kvn_playlistitem_fade::get_detail_text() { return " | " + fade_decimal(FadeTargetTime); }

void kvn_playlistitem_fade::apply_kind_color() {
    read_kind_color(fade_element, kvn_playlistitem_color_text(39, 174, 96).utf8_str());
}

// A text of the cell's own replaces title and time together.
void kvn_playlistitem_fade::update_label() { set_text(CellText.empty() ? get_title() + get_detail_text() : CellText); }

// ---- settings panel -------------------------------------------------------------

template <class T>
void kvn_playlistitem_fade::apply_to_selection(T t_playlistitem_fade_data::*field, const T& value) {
    // The cast selects the part of the cell that the member pointer refers to, so one helper
    // serves each fade field.
    apply_to_selected_cells(grid(), static_cast<t_playlistitem_fade_data&>(*this), field, value);
}

// The template's body is in this source file, so other sources can link only against the types
// instantiated here. A fade field of a new type needs its own line.
template void kvn_playlistitem_fade::apply_to_selection(std::int32_t t_playlistitem_fade_data::*, const std::int32_t&);
template void kvn_playlistitem_fade::apply_to_selection(double t_playlistitem_fade_data::*, const double&);
template void kvn_playlistitem_fade::apply_to_selection(bool t_playlistitem_fade_data::*, const bool&);

void kvn_playlistitem_fade::draw_fade_tab(const kvn_playlistitem_panel& panel) {
    const wxString tab = wxString::FromUTF8("\xef\x82\xad ") + get_title() + "###62";
    // A tab that is not open returns before any push, since EndTabItem and PopItemWidth may only
    // follow their successful counterparts.
    if (!ImGui::BeginTabItem(tab.utf8_str())) return;
    ImGui::PushItemWidth(panel.narrow_width());
    ImGui::TextUnformatted(wxGetTranslation("In").utf8_str());
    ImGui::SameLine();
    // The widgets work on local copies; the fields change only through apply_to_selection, which
    // brings the selected cells along.
    int time = FadeTargetTime;
    // The configured maximum bounds the drag field only; loading does not apply it.
    const int longest = grid().playlist().config().get_int("/windows/misc/playlistgrid", "max_fade_time", 100000);
    if (kvn_imgui_drag_int_ref((wxGetTranslation("ms") + "##72").utf8_str(), time, 250.0f, 0, longest, "%d")) {
        apply_to_selection(&t_playlistitem_fade_data::FadeTargetTime, static_cast<std::int32_t>(time));
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(wxGetTranslation("fade to").utf8_str());
    ImGui::SameLine();
    double value = FadeTargetValue;
    if (kvn_imgui_slider_double("##xx", value, 0.0f, 1.0f, "%.3f", 1.0f)) {
        apply_to_selection(&t_playlistitem_fade_data::FadeTargetValue, value);
    }
    ImGui::SameLine();
    // The checkbox wrapper edits an unsigned char, so the flag is converted on the way in and out.
    unsigned char clear = ClearAfterFade ? 1 : 0;
    if (kvn_imgui_checkbox((wxGetTranslation("Clear") + "##91").utf8_str(), clear)) {
        apply_to_selection(&t_playlistitem_fade_data::ClearAfterFade, clear != 0);
    }
    ImGui::SameLine();
    kvn_imgui_help_marker(wxGetTranslation("Clear running clip after fade").utf8_str());
    ImGui::PopItemWidth();
    ImGui::EndTabItem();
}

void kvn_playlistitem_fade::draw_settings() {
    kvn_playlistitem_panel panel(grid());
    if (ImGui::BeginTabBar("playlist_item_tab_bar")) {
        draw_fade_tab(panel);
        draw_playlistitem_common_tabs(*this);
        ImGui::EndTabBar();
    }
    // The state is recorded after the widgets have run, so it contains the edits made in this
    // frame.
    if (panel.commit_undo()) {
        undo_group_scope group(0);
        push_undo_state();
    }
}

// ---- file and undo ----------------------------------------------------------------

void kvn_playlistitem_fade::store_xml(TiXmlNode* parent) {
    if (!parent) return;
    TiXmlElement element(fade_element);
    TiXmlElement* out = &element;
    // The writers take pointers to int, double and bool, hence the locals. The raw fields are
    // saved, not the limited values used for playing.
    const int time = FadeTargetTime;
    const double value = FadeTargetValue;
    const bool clear = ClearAfterFade;
    xml_put_int(out, {"FadeTargetTime", &time});
    xml_put_double(out, {"FadeTargetValue", &value});
    xml_put_bool(out, {"ClearAfterFade", &clear});
    save(element);
    // TinyXML stores a copy, so attributes added to the local element after this would be lost.
    parent->InsertEndChild(element);
}

void kvn_playlistitem_fade::load_xml(const TiXmlElement* element, std::int32_t /*load_mode*/) {
    load_reported(element, "kvn_playlistitem_fade", [this](const TiXmlElement& in) {
        // A missing or unreadable value keeps the field.
        int time = 0;
        if (in.QueryIntAttribute("FadeTargetTime", &time) == TIXML_SUCCESS) FadeTargetTime = time;
        double value = 0.0;
        if (in.QueryDoubleAttribute("FadeTargetValue", &value) == TIXML_SUCCESS) FadeTargetValue = value;
        int clear = 0;
        // Only 1 switches clearing on; another whole number switches it off, and text that is no
        // number keeps the flag.
        if (in.QueryIntAttribute("ClearAfterFade", &clear) == TIXML_SUCCESS) ClearAfterFade = clear == 1;
    });
}

void kvn_playlistitem_fade::set_undo_state(t_playlistitem_fade_undoable_state state) {
    set_common_state(state.common);
    // The data part is assigned as a whole, so a field added to t_playlistitem_fade_data is
    // restored without a change here.
    static_cast<t_playlistitem_fade_data&>(*this) = state.data;
    grid().select_item(kvn_wptr<kvn_playlistitem>(this));
}
