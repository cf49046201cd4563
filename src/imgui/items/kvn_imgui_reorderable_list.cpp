/*
 * Draws a string array as rows that can be clicked or dragged to a new place, with a gap that
 * opens where the dragged row would land. Each call builds one reorder_pass, which draws every row
 * and its gap in order and writes clicks, drags and drops straight into the caller's indices and
 * array. The row size, indices and gap heights live with the caller because each frame continues
 * from the values the last one left. A reported change with a source index is a drop; a click
 * leaves the source at kvn_imgui_list_none.
 */
#include "imgui/items/kvn_imgui_reorderable_list.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

constexpr const char* reorder_payload_type = "DynamicListPayload";
constexpr int reorder_gap_step = 5;
// U+F07D of the icon font, as UTF-8.
constexpr const char* reorder_handle_glyph = "\xEF\x81\xBD";
constexpr ImU32 reorder_overlay_colour = IM_COL32(255, 255, 255, 40);

bool reorder_dragging() {
    // ImGui returns null here while nothing is being dragged.
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    return payload && payload->IsDataType(reorder_payload_type);
}

// The row index a payload carries; false unless it is one 4-byte index
// below count.
bool reorder_payload_index(const ImGuiPayload& payload, int count, int& index) {
    if (payload.DataSize != static_cast<int>(sizeof(std::int32_t)) || !payload.Data) return false;
    std::int32_t value = 0;
    std::memcpy(&value, payload.Data, sizeof value);
    if (value < 0 || value >= count) return false;
    index = value;
    return true;
}

// The target is the index the item has afterwards: in A B C D, moving 0 to 2 gives B C A D, and
// moving 3 to 1 gives A D B C. The copy is needed because RemoveAt destroys the element.
void reorder_move(wxArrayString& items, int from, int to) {
    if (from == to) return;
    const wxString moved = items[static_cast<std::size_t>(from)];
    items.RemoveAt(static_cast<std::size_t>(from));
    items.Insert(moved, static_cast<std::size_t>(to));
}

// Moves by at most 5 a call and lands exactly on the target: 0 towards 23 goes 5, 10, 15, 20, 23.
int reorder_step_towards(int value, int target) {
    return value + std::clamp(target - value, -reorder_gap_step, reorder_gap_step);
}

// Lives for one call of the list. The row count and the dragging state are read once at the start
// and hold for the whole pass; a move keeps the count, so the index check stays valid after a
// drop.
class reorder_pass {
public:
    reorder_pass(wxArrayString& items, ImVec2& row_size, int& current, int& source, int options)
        : items_(items),
          row_size_(row_size),
          current_(current),
          source_(source),
          options_(options),
          count_(static_cast<int>(items.size())),
          dragging_(reorder_dragging()) {}

    // The drop target on the last item: the row under the pointer while
    // dragging; on delivery the array is reordered.
    void accept_drop(int row) {
        if (!ImGui::BeginDragDropTarget()) return;
        // AcceptBeforeDelivery yields the payload while the pointer still hovers, so the current
        // row follows the drag; IsDelivery then marks the release.
        const ImGuiDragDropFlags flags =
            ImGuiDragDropFlags_AcceptBeforeDelivery | ImGuiDragDropFlags_AcceptNoDrawDefaultRect;
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(reorder_payload_type, flags)) {
            int from = 0;
            if (reorder_payload_index(*payload, count_, from)) {
                current_ = row;
                if (payload->IsDelivery()) {
                    reorder_move(items_, from, row);
                    source_ = from;
                    changed = true;
                }
            }
        }
        ImGui::EndDragDropTarget();
    }

    // The animated drop slot of a row (drawn only while open).
    void draw_gap(int row, int height, float width) {
        if (height <= 0) return;
        ImGui::InvisibleButton("##dummy", ImVec2(std::max(width, 1.0f), static_cast<float>(height)));
        // The gap stands for its row, so the pointer resting on the opened gap keeps it open.
        accept_drop(row);
    }

    // The row's source button over rect, its drag source, click and drop.
    void draw_source(int row, ImVec2 min, ImVec2 size) {
        ImGui::SetCursorScreenPos(min);
        const std::string id = "##SourceAt" + std::to_string(row);
        const bool pressed = ImGui::InvisibleButton(id.c_str(), ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)));
        // A release that ends a drag is not taken as a click.
        if (pressed && !dragging_) {
            current_ = row;
            source_ = kvn_imgui_list_none;
            changed = true;
        }
        if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_None)) {
            // A fixed 4-byte type, matching the size that reorder_payload_index demands. ImGui
            // copies the payload, so a local variable will do.
            const std::int32_t index = row;
            ImGui::SetDragDropPayload(reorder_payload_type, &index, sizeof index);
            // The pass read its dragging state before this, so the row is hidden or tinted from
            // the next frame on.
            source_ = row;
            ImGui::TextUnformatted(items_[static_cast<std::size_t>(row)].utf8_str().data());
            ImGui::EndDragDropSource();
        }
        accept_drop(row);
    }

    void draw_row(int row, const std::function<bool(const wxString&)>& content, float width) {
        ImGui::PushID(row);
        const bool is_source = dragging_ && row == source_;
        const bool hidden = is_source && (options_ & kvn_imgui_list_keep_dragged) == 0;
        if (hidden) {
            // The dragged row stays alive as a thin source button.
            draw_source(row, ImGui::GetCursorScreenPos(), ImVec2(width, 1.0f));
            ImGui::PopID();
            return;
        }
        ImGui::BeginGroup();
        if (content && content(items_[static_cast<std::size_t>(row)])) changed = true;
        if ((options_ & kvn_imgui_list_handles) != 0 && !is_source) {
            ImGui::SameLine();
            ImGui::TextUnformatted(reorder_handle_glyph);
        }
        ImGui::EndGroup();
        // The last item is now the whole group, content and handle together. Its rectangle must be
        // read before draw_source adds another item.
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 size = ImGui::GetItemRectSize();
        // The spacing is included so that row count times height gives the list's height, and a
        // gap is as tall as the row it makes room for.
        row_size_ = ImVec2(size.x, size.y + ImGui::GetStyle().ItemSpacing.y);
        if (is_source)
            ImGui::GetWindowDrawList()->AddRectFilled(min, ImVec2(min.x + size.x, min.y + size.y),
                                                      reorder_overlay_colour);
        draw_source(row, min, size);
        ImGui::PopID();
    }

    bool dragging() const { return dragging_; }
    bool changed = false;

private:
    wxArrayString& items_;
    ImVec2& row_size_;
    int& current_;
    int& source_;
    int options_;
    int count_;
    bool dragging_;
};

}  // namespace

t_kvn_imgui_list_result kvn_imgui_reorderable_list(wxArrayString& items, std::function<bool(const wxString&)> row,
                                                   ImVec2& row_size, int& current_index, int& source_index,
                                                   std::vector<int>& gap_heights, int options) {
    t_kvn_imgui_list_result result;
    result.gap_step = reorder_gap_step;
    const int count = static_cast<int>(items.size());
    // Existing rows keep their running animation; added rows start closed.
    gap_heights.resize(static_cast<std::size_t>(count), 0);
    reorder_pass pass(items, row_size, current_index, source_index, options);
    // Outside a drag both indices are cleared at the start, so a click or drop shows in them only
    // until the next call.
    if (!pass.dragging()) {
        current_index = kvn_imgui_list_none;
        source_index = kvn_imgui_list_none;
    }
    if (count == 0) return result;

    if ((options & kvn_imgui_list_bottom_align) != 0) {
        const float total = static_cast<float>(count) * row_size.y;
        const float room = ImGui::GetContentRegionAvail().y;
        // Three rows of 20 in a room of 100 start 40 lower.
        if (total < room) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + room - total);
    }
    const float width = row_size.x > 0.0f ? row_size.x : ImGui::GetContentRegionAvail().x;
    // The gaps follow the state the frame starts with; a drop in this frame
    // closes them from the next.
    const int source = source_index;
    const int current = current_index;
    for (int i = 0; i < count; ++i) {
        const bool open = pass.dragging() && source >= 0 && i == current && i != source;
        int& gap = gap_heights[static_cast<std::size_t>(i)];
        gap = reorder_step_towards(gap, open ? static_cast<int>(row_size.y) : 0);
        // The gap lies on the side where the item will land: dragging row 1 over row 3 opens it
        // below row 3, over row 0 above row 0. This matches the result of reorder_move.
        const bool gap_below = source >= 0 && i > source;
        // All gaps share the label "##dummy", so the row index has to tell them apart.
        ImGui::PushID(i);
        if (!gap_below) pass.draw_gap(i, gap, width);
        ImGui::PopID();
        pass.draw_row(i, row, width);
        ImGui::PushID(i);
        if (gap_below) pass.draw_gap(i, gap, width);
        ImGui::PopID();
    }
    result.changed = pass.changed;
    return result;
}
