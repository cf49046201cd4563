// Drawing of kvn_slider_ext: the caption, the slider and the number field
// side by side; and the ImGui float slider with its "Reset Value" menu.
#include <imgui.h>

#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/gl/kvn_gl_depth_offset_scope.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_matrix_scope.h"
#include "foundation/gl/kvn_gl_scissor_scope.h"
#include "foundation/gl/kvn_gl_state.h"
#include "foundation/report/kvn_translation.h"
#include "foundation/text/kvn_gltext_renderer.h"
#include "foundation/text/kvn_text_alignment.h"
#include "foundation/text/kvn_ui_font.h"
#include "imgui/items/kvn_imgui_fitted_caption.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"
#include "widgetkinds/sliders/kvn_slider_ext.h"
#include "widgets/kvn_label_text_renderer.h"

namespace {

constexpr kvn_color slider_ext_grey{0.45f, 0.45f, 0.45f, 1.0f};
constexpr kvn_color slider_ext_caption_white{1.0f, 1.0f, 1.0f, 1.0f};
// Below this height (times the DPI scale) the caption uses the small font.
constexpr float slider_ext_small_caption_px = 17.0f;
constexpr int slider_ext_reset_item = 553;

}  // namespace

void kvn_slider_ext::draw() {
    // The modelview matrix has to be the current one before the scope is made, because it is the
    // one the shifts below change.
    matrix_mode_modelview();
    const gl_matrix_scope matrix;
    set_color(slider_ext_grey);
    caption_rect.draw_filled();
    kvn_widget::draw();
    const gl_depth_offset_scope above(gl_depth_offset_scope::layer_step);
    draw_caption();
    // The shifts add up: in a row 20 wide the slider starts at 7.5 and the number field at 7.5 +
    // 7.5 = 15.
    translate_matrix(caption_rect.width(), 0.0f, 0.0f);
    // draw_caption has set white, so the grey is chosen again before the slider's box.
    set_color(slider_ext_grey);
    kvn_slider::draw();
    translate_matrix(bbox.width(), 0.0f, 0.0f);
    set_color(slider_ext_grey);
    spin.draw();
}

void kvn_slider_ext::draw_caption() {
    const gl_scissor_scope saved = save_scissor_state();
    apply_scissor_clipped();
    set_color(slider_ext_caption_white);
    // The limit grows with the DPI scale: at a scale of 2 a caption less than 34 pixels high gets
    // the small font.
    const float size = screen_rect.height() < slider_ext_small_caption_px * get_dpi_scale() ? ui_font_size_small()
                                                                                            : ui_font_size_normal();
    label_text_renderer().gltext_draw_cached(caption, static_cast<int>(size), screen_rect, kvn_text_alignment::left);
}

bool kvn_slider_ext::draw_imgui() { return draw_imgui(get_name()); }

bool kvn_slider_ext::draw_imgui(const wxString& label) {
    // Taken before the slider is submitted, since every ImGui item moves the cursor on; the wire
    // handle below is placed from this corner.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    float v = get_scaled_value();
    const auto [minimum, maximum] = get_range();
    // ImGui does not display what follows "##" but counts it in the item's ID, so sliders with
    // equal captions stay apart as long as their labels differ.
    const wxString shown = caption + wxS("##") + label;
    // A caption too long for the room beside the slider is shortened, with
    // the whole of it as its tooltip.
    const kvn_imgui_fitted_caption fitted{std::string(shown.mb_str(*wxConvCurrent))};
    // ImGui edits the copy in v; the widget itself changes only through set_scaled_value below.
    bool changed = kvn_imgui_slider_float(fitted.item_label(), &v, static_cast<float>(minimum),
                                          static_cast<float>(maximum), "%.4f", 0);
    if (changed) set_scaled_value(v, true);
    // With a null ID the popup belongs to the last submitted item, so no other item may come
    // between the slider and this call. EndPopup is due only when it returns true.
    if (ImGui::BeginPopupContextItem(nullptr, ImGuiPopupFlags_MouseButtonRight)) {
        const wxString item = translate(wxS("Reset Value")) + wxString::Format(wxS("##%d"), slider_ext_reset_item);
        if (ImGui::MenuItem(item.utf8_str())) {
            reset_value();
            changed = true;
        }
        ImGui::EndPopup();
    }
    show_status_text();
    if (reset_on_imgui_double_click()) changed = true;
    draw_wire_handle(corner.x + 4.0f, corner.y + 4.0f);
    fitted.draw_after_item();
    return changed;
}
