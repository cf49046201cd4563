/*
 * Joins a text button's look with a choice's on/off value. A mouse event passes through both
 * parents in turn, the first time with the target emptied, while an ImGui click toggles the value
 * directly.
 */
#include "widgetkinds/buttons/kvn_toggleabletextbutton.h"

#include <imgui.h>

#include "foundation/gl/kvn_gl_state.h"
#include "imgui/items/kvn_imgui_id_scope.h"

namespace {

const ImVec4 toggled_on_button_color{0.3f, 0.0f, 0.0f, 1.0f};

// Empties a widget's target for its life and puts it back at its end.
class target_set_aside {
public:
    // The copy in kept_ is made before the target is emptied through the reference, so the
    // destructor can put it back even when the handling throws.
    explicit target_set_aside(kvn_wptr<kvn_widget>& target) : target_(target), kept_(target) { target_ = {}; }
    ~target_set_aside() { target_ = kept_; }
    target_set_aside(const target_set_aside&) = delete;
    target_set_aside& operator=(const target_set_aside&) = delete;

private:
    kvn_wptr<kvn_widget>& target_;
    kvn_wptr<kvn_widget> kept_;
};

}  // namespace

kvn_toggleabletextbutton::kvn_toggleabletextbutton(const kvn_skin_element& element) : kvn_choice(element) {}

void kvn_toggleabletextbutton::handle_mouseevent(const t_widget_mouse_event& event) {
    {
        // The inner block ends this object's life before the text button's handling, which needs
        // the target in place again.
        const target_set_aside quiet(target);
        kvn_choice::handle_mouseevent(event);
    }
    kvn_textbutton::handle_mouseevent(event);
}

void kvn_toggleabletextbutton::draw() {
    if (is_on()) {
        kvn_color color = get_current_color();
        color.g = 0.0f;
        color.b = 0.0f;
        set_color(color);
    }
    kvn_textbutton::draw();
}

bool kvn_toggleabletextbutton::draw_imgui(const wxString& label, std::pair<double, double> size) {
    const kvn_imgui_id_scope widget_scope(id);
    // Remembered because toggle_value() below changes is_on() between push and pop; asking again
    // there would leave ImGui's colour stack unbalanced.
    const bool coloured = is_on();
    if (coloured) {
        for (const ImGuiCol part : {ImGuiCol_Button, ImGuiCol_ButtonHovered, ImGuiCol_ButtonActive}) {
            ImGui::PushStyleColor(part, toggled_on_button_color);
        }
    }
    const bool clicked = kvn_textbutton::draw_imgui(label, size);
    if (clicked) toggle_value();
    // Three, one for each button part pushed above.
    if (coloured) ImGui::PopStyleColor(3);
    return clicked;
}
