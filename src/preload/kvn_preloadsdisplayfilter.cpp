// One display filter: its test, its XML, its tag patterns and its row.
#include "preload/kvn_preloadsdisplayfilter.h"

#include <imgui.h>
#include <tinyxml.h>

#include <algorithm>
#include <stdexcept>

#include <wx/log.h>
#include <wx/regex.h>
#include <wx/tokenzr.h>

#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_icon_glyphs.h"
#include "foundation/xml/kvn_xml_values.h"
#include "imgui/items/kvn_imgui_utf8_buffer.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "imgui/values/kvn_imgui_time_fields.h"
#include "preload/kvn_preloadclip.h"
#include "preload/kvn_preloadsdisplayfilter_list.h"
#include "preload/kvn_preloadspacebase.h"

namespace {

// The class-wide labels and the count of live filters.
struct filter_labels {
    // Counts the filters alive. The first one fills the label lists and the last one empties them,
    // so the lists hold text only while a filter exists.
    int live = 0;
    std::vector<std::string> modes;
    std::vector<std::string> criteria;
    std::vector<std::string> conditions;
};
filter_labels& filter_label_lists() {
    static filter_labels labels;
    return labels;
}

std::string filter_text(const char* text) { return translate(text).utf8_string(); }

// Writes the three-byte form of UTF-8, which fits code points from U+0800 to U+FFFF only. U+F067
// gives EF, 81, A7: the top four bits, the middle six and the low six.
std::string filter_glyph(char32_t glyph) {
    std::string text;
    text += static_cast<char>(0xE0 | ((glyph >> 12) & 0x0F));
    text += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (glyph & 0x3F));
    return text;
}

// A combo over labels on value; true when the user chose another item.
bool filter_combo(const char* label, int& value, const std::vector<std::string>& items) {
    // A value outside the list, which a loaded file may bring, shows an empty preview and stays
    // unchanged until the user picks an item.
    const bool inside = value >= 0 && value < static_cast<int>(items.size());
    const char* shown = inside ? items[static_cast<std::size_t>(value)].c_str() : "";
    bool changed = false;
    if (ImGui::BeginCombo(label, shown)) {
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            // Picking the item that is already chosen does not count as a change.
            if (ImGui::Selectable(items[static_cast<std::size_t>(i)].c_str(), i == value) && i != value) {
                value = i;
                changed = true;
            }
        }
        ImGui::EndCombo();
    }
    return changed;
}

}  // namespace

kvn_preloadsdisplayfilter::kvn_preloadsdisplayfilter(kvn_preloadsdisplayfilter_list& owner_list) : owner(owner_list) {
    filter_labels& labels = filter_label_lists();
    // The labels are translated when the count rises from zero, so they are fetched anew once all
    // filters have gone and another is made.
    if (labels.live++ == 0) {
        labels.modes = {filter_text("Include"), filter_text("Exclude")};
        // The combos store an item's position, and store_xml writes that number. Reordering a list
        // would change the meaning of filters already saved.
        labels.criteria = {filter_text("Type"),   filter_text("Length"),      filter_text("Width"),
                           filter_text("Height"), filter_text("In playlist"), filter_text("Tag")};
        labels.conditions = {filter_text("Less than"), filter_text("More than")};
    }
    bind_criterion();
}

kvn_preloadsdisplayfilter::~kvn_preloadsdisplayfilter() {
    filter_labels& labels = filter_label_lists();
    if (--labels.live == 0) {
        labels.modes.clear();
        labels.criteria.clear();
        labels.conditions.clear();
    }
}

const std::vector<std::string>& kvn_preloadsdisplayfilter::mode_labels() { return filter_label_lists().modes; }
const std::vector<std::string>& kvn_preloadsdisplayfilter::criterion_labels() { return filter_label_lists().criteria; }
const std::vector<std::string>& kvn_preloadsdisplayfilter::condition_labels() {
    return filter_label_lists().conditions;
}

// The position in this list is the value compared with a place's media kind in test, so the order
// has to match those kinds. The names are shown untranslated.
const std::vector<std::string>& kvn_preloadsdisplayfilter::media_kind_labels() {
    static const std::vector<std::string> names = {"picseries",   "cacheable", "pic",         "swf",
                                                   "livecapture", "ffmpeg",    "textmedia",   "richtextmedia",
                                                   "hap_media",   "pdf",       "dummy_media", "mediatype_unknown"};
    return names;
}

void kvn_preloadsdisplayfilter::set_filter_by(int criterion) {
    filter_by = criterion;
    bind_criterion();
}

// Testing and editing go by bound, which falls back to the type criterion when filter_by is out of
// range. filter_by itself keeps the odd value, and store_xml writes it back unchanged.
void kvn_preloadsdisplayfilter::bind_criterion() {
    bound = filter_by >= by_type && filter_by <= by_tag ? filter_by : by_type;
    compile_tag_patterns();
}

// The limit counts bytes, not characters. For the bytes 61 C3 A9 and a limit of 2, the byte at
// position 2 is a continuation byte, so the cut steps back to 1 and only the first letter is kept.
std::string kvn_preloadsdisplayfilter::cut_utf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    // Steps back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

void kvn_preloadsdisplayfilter::set_tag_text(const wxString& text) {
    assign_tag_text(text.utf8_string());
    compile_tag_patterns();
}

// Leaves the patterns as they were; whoever calls this must compile them afterwards, or the filter
// goes on testing the old text.
void kvn_preloadsdisplayfilter::assign_tag_text(const std::string& utf8) {
    if (utf8.size() > tag_text_limit)
        log_info_once("Preload filter tag text longer than 2047 bytes cut to fit the tag field");
    // The cut must fall between characters, because FromUTF8 returns an empty string for malformed
    // input and the whole tag text would be lost.
    tag_text = wxString::FromUTF8(cut_utf8(utf8, tag_text_limit));
}

void kvn_preloadsdisplayfilter::compile_tag_patterns() {
    tag_patterns.clear();
    // Each comma separates, even inside an expression: "a{1,2}" becomes the two patterns "a{1" and
    // "2}". Blanks around a comma stay part of the pattern, and "a,,b" gives three tokens, the
    // middle one empty.
    wxStringTokenizer tokens(tag_text, ",", wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens()) {
        const wxString pattern = tokens.GetNextToken();
        auto expression = std::make_shared<wxRegEx>();
        bool compiled = false;
        {
            // The toolkit would report the failure itself; it is logged once
            // below instead.
            wxLogNull quiet;
            compiled = expression->Compile(pattern);
        }
        if (!compiled) {
            log_info_once("Preload filter tag pattern does not compile and matches nothing: " + pattern.utf8_string());
            // A failed pattern keeps its slot as a null pointer, which tag_test skips, so the
            // other patterns still work.
            expression.reset();
        }
        tag_patterns.push_back(std::move(expression));
    }
}

bool kvn_preloadsdisplayfilter::matches(const kvn_wptr<kvn_preloadspacebase>& place) const {
    // An inactive filter lets all places through, before the reference is even checked.
    if (!active) return true;
    if (!place) throw std::runtime_error("Null pointer");
    // test answers "more than" strictly, and the two settings then each flip the answer. With a
    // width limit of 1920 and "less than", a place 1920 wide fails 1920 > 1920, is flipped to true
    // and passes; in exclude mode it is flipped again and is left out. A value equal to the limit
    // thus counts as "less than".
    bool result = test(*place);
    if (val_if_cond == less_than) result = !result;
    if (filter_mode == exclude) result = !result;
    return result;
}

bool kvn_preloadsdisplayfilter::test(const kvn_preloadspacebase& place) const {
    switch (bound) {
        case by_length: return place.get_length() > static_cast<float>(var_length);
        case by_width: return place.get_media_size().first > static_cast<float>(var_width);
        case by_height: return place.get_media_size().second > static_cast<float>(var_height);
        // The playlist numbers preloads from one, the place from zero.
        case by_in_playlist: return owner.is_in_playlist(place.get_index() + 1);
        case by_tag: return tag_test(place);
        default: return place.get_media_kind() == val_type;
    }
}

// One matching pattern is enough, and it may match anywhere in the tags unless it is anchored.
// Without a usable pattern the answer is false.
bool kvn_preloadsdisplayfilter::tag_test(const kvn_preloadspacebase& place) const {
    const wxString& tags = place.get_preload().get_tags();
    for (const std::shared_ptr<wxRegEx>& pattern : tag_patterns)
        if (pattern && pattern->Matches(tags)) return true;
    return false;
}

void kvn_preloadsdisplayfilter::store_xml(TiXmlElement& parent) const {
    auto element = std::make_unique<TiXmlElement>("filter");
    TiXmlElement* written = element.get();
    const bool on = active;
    // Each call passes the element on to the one around it, so the innermost, var_length, is
    // written first.
    xml_put_int(
        xml_put_int(xml_put_int(xml_put_int(xml_put_int(xml_put_int(xml_put_int(written, {"var_length", &var_length}),
                                                                    {"var_width", &var_width}),
                                                        {"var_height", &var_height}),
                                            {"val_type", &val_type}),
                                {"val_if_cond", &val_if_cond}),
                    {"filter_by", &filter_by}),
        {"filter_mode", &filter_mode});
    xml_put_bool(written, {"active", &on});
    written->SetAttribute("tag_text", tag_text.utf8_string().c_str());
    parent.LinkEndChild(element.release());
}

void kvn_preloadsdisplayfilter::load_xml(const TiXmlElement& element) {
    // The readers take a writable element and only read it.
    TiXmlElement* readable = const_cast<TiXmlElement*>(&element);
    xml_get_int(
        xml_get_int(xml_get_int(xml_get_int(xml_get_int(xml_get_int(xml_get_int(readable, {"var_length", &var_length}),
                                                                    {"var_width", &var_width}),
                                                        {"var_height", &var_height}),
                                            {"val_type", &val_type}),
                                {"val_if_cond", &val_if_cond}),
                    {"filter_by", &filter_by}),
        {"filter_mode", &filter_mode});
    int on = active ? 1 : 0;
    xml_get_int(readable, {"active", &on});
    // Only the value 1 switches the filter on; any other number read here switches it off.
    active = on == 1;
    // Without the attribute the present tag text is kept.
    if (const char* text = element.Attribute("tag_text")) assign_tag_text(text);
    // Comes last, since it derives bound from the loaded criterion and compiles the loaded tag
    // text.
    bind_criterion();
}

// ---- the row ----------------------------------------------------------------

bool kvn_preloadsdisplayfilter::draw_row(int index) {
    const std::string id = std::to_string(index);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float frame = ImGui::GetFrameHeight();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0.25f, 0.25f, 0.25f, filter_mode == exclude ? 0.5f : 1.0f));
    // The row is a child window named by its index, which lets each row reuse fixed labels such as
    // "##Filter mode" without their IDs clashing.
    ImGui::BeginChild(id.c_str(), ImVec2(0.0f, 2.0f * style.ItemSpacing.y + frame), false);
    bool changed = false;
    ImGui::BeginDisabled(!active);
    // The editors share what is left after 50 pixels in fifths; the lower bound keeps the width
    // positive in a very narrow panel.
    const float width = std::max((ImGui::GetContentRegionAvail().x - 50.0f) / 5.0f, 1.0f);
    ImGui::SetCursorPos(ImVec2(style.ItemSpacing.x, style.ItemSpacing.y));
    ImGui::PushItemWidth(width);
    changed |= filter_combo("##Filter mode", filter_mode, mode_labels());
    ImGui::SameLine();
    if (filter_combo("##Filter by", filter_by, criterion_labels())) {
        // Rebinding at once lets the value editor drawn below belong to the new criterion in this
        // same frame.
        bind_criterion();
        changed = true;
    }
    ImGui::SameLine();
    changed |= draw_value_editor(id, width);
    ImGui::PopItemWidth();
    // The disabled part ends before the checkbox and the cross, so an inactive filter can still be
    // switched on again or removed.
    ImGui::EndDisabled();
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Places the two controls at the right edge: with an edge at 600, a frame height of 20 and a
    // spacing of 8, the checkbox starts at 552. The maximum stops it from going left of the line's
    // start.
    ImGui::SameLine(std::max(right - 2.0f * frame - style.ItemSpacing.x, ImGui::GetCursorPosX()));
    changed |= ImGui::Checkbox("##active_this_filter", &active);
    ImGui::SameLine();
    if (ImGui::Button(filter_glyph(kvn_icon_glyph::cross).c_str(), ImVec2(frame, frame))) {
        // Only notes the index. The filter is still drawing itself, and removing it here would
        // destroy it in the middle of its own method.
        owner.set_pending_removal(index);
        changed = true;
    }
    ImGui::EndChild();
    ImGui::PopStyleColor();
    return changed;
}

// Chooses by bound, the same value that test uses, so the field shown is the one being tested. The
// playlist criterion has no value to edit.
bool kvn_preloadsdisplayfilter::draw_value_editor(const std::string& id, float width) {
    switch (bound) {
        case by_length: return draw_length_editor(id, width);
        case by_width: return draw_size_editor(id, width, var_width, "##w", "w:%d");
        case by_height: return draw_size_editor(id, width, var_height, "##h", "h:%d");
        case by_in_playlist: return false;
        case by_tag: return draw_tag_editor(width);
        default: return draw_type_editor(width);
    }
}

bool kvn_preloadsdisplayfilter::draw_condition_editor(const std::string& /*id*/, float width) {
    ImGui::SetNextItemWidth(width);
    return filter_combo("##filter condition", val_if_cond, condition_labels());
}

bool kvn_preloadsdisplayfilter::draw_type_editor(float width) {
    ImGui::SetNextItemWidth(width);
    return filter_combo(filter_text("Type").c_str(), val_type, media_kind_labels());
}

bool kvn_preloadsdisplayfilter::draw_length_editor(const std::string& id, float width) {
    bool changed = draw_condition_editor(id, width);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(width);
    // The |= evaluates the call even when the condition has already changed; a short-circuiting ||
    // would leave the field undrawn for that frame.
    changed |= kvn_imgui_time_input_ms(("ms##length" + id).c_str(), &var_length, length_limit_ms, 0.0f);
    return changed;
}

bool kvn_preloadsdisplayfilter::draw_size_editor(const std::string& id, float width, int& value, const char* prefix,
                                                 const char* format) {
    bool changed = draw_condition_editor(id, width);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(width * 0.5f);
    kvn_imgui_drag_int((prefix + id).c_str(), &value, 10.0f, 1, 0, format, 0);
    // The number follows the drag as it moves, but a change is reported only once the edit ends,
    // so the caller is not told of each step in between.
    changed |= ImGui::IsItemDeactivatedAfterEdit();
    return changed;
}

bool kvn_preloadsdisplayfilter::draw_tag_editor(float width) {
    // Refilled from the stored text on each frame; ImGui keeps its own copy while the field is
    // being edited.
    kvn_imgui_text_buffer buffer{};
    to_utf8_buffer(buffer, tag_text);
    ImGui::SetNextItemWidth(width);
    if (!ImGui::InputText("##tags", buffer.data(), buffer.size())) return false;
    assign_tag_text(buffer.data());
    // Runs on each edit, so a half-typed expression such as "(" may fail to compile and match
    // nothing until it is completed.
    compile_tag_patterns();
    return true;
}
