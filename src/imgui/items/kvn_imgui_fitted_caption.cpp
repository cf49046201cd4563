#include "imgui/items/kvn_imgui_fitted_caption.h"

#include <imgui.h>

#include <algorithm>

namespace {

constexpr const char* fitted_caption_ellipsis = "...";
// The share of a row that a caption too long for it keeps beside its item.
constexpr float fitted_caption_share = 0.4f;

// Whether byte i of UTF-8 text starts a character.
bool fitted_caption_starts_character(const std::string& text, std::size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}  // namespace

kvn_imgui_fitted_caption::kvn_imgui_fitted_caption(const std::string& label) : item_label_(label) {
    const std::size_t hidden = label.find("##");
    caption_ = label.substr(0, hidden);
    if (caption_.empty()) return;
    const float inner = ImGui::GetStyle().ItemInnerSpacing.x;
    const float avail = ImGui::GetContentRegionAvail().x;
    const float item = ImGui::CalcItemWidth();
    const float whole = ImGui::CalcTextSize(caption_.c_str()).x;
    if (item + inner + whole <= avail) return;
    // The item gives up width until the caption has its share of the row.
    const float caption_room = std::min(whole, avail * fitted_caption_share);
    const float narrowed = std::max(1.0f, std::min(item, avail - inner - caption_room));
    ImGui::SetNextItemWidth(narrowed);
    const float room = avail - narrowed - inner;
    if (whole <= room) return;
    shortened_ = true;
    // The caption hidden, the rest of the label kept: the item stays apart
    // from its neighbours (its identity differs from the unshortened one).
    item_label_ = "##" + label;
    shown_ = fit_text(caption_, room);
}

std::string kvn_imgui_fitted_caption::fit_text(const std::string& text, float room) {
    if (ImGui::CalcTextSize(text.c_str()).x <= room) return text;
    const float ellipsis = ImGui::CalcTextSize(fitted_caption_ellipsis).x;
    if (ellipsis > room) return {};
    std::size_t length = 0;
    for (std::size_t end = 1; end <= text.size(); ++end) {
        if (!fitted_caption_starts_character(text, end)) continue;
        if (ImGui::CalcTextSize(text.c_str(), text.c_str() + end).x + ellipsis > room) break;
        length = end;
    }
    return text.substr(0, length) + fitted_caption_ellipsis;
}

void kvn_imgui_fitted_caption::draw_fitted_text(const std::string& text) {
    const std::string shown = fit_text(text, ImGui::GetContentRegionAvail().x);
    ImGui::TextUnformatted(shown.c_str());
    if (shown != text && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

void kvn_imgui_fitted_caption::draw_after_item() const {
    if (!shortened_ || shown_.empty()) return;
    ImGui::SameLine(0.0f, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::TextUnformatted(shown_.c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", caption_.c_str());
}
