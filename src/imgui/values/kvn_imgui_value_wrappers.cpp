/*
 * Lets editors that work on one type change variables of another. Each wrapper passes its editor
 * as a lambda to one shared template, which makes the copy, runs the lambda and stores the result
 * only on a reported change.
 */
#include "imgui/values/kvn_imgui_value_wrappers.h"

#include "foundation/text/kvn_c_numeric_scope.h"
#include "imgui/values/kvn_imgui_edit_scalar.h"

namespace {

// Runs edit on a copy of value of type Edited; writes back on change.
template <class Edited, class Variable, class Edit>
bool edit_copy_of(Variable& value, Edit edit) {
    Edited copy = static_cast<Edited>(value);
    const bool changed = edit(&copy);
    // Writing back only on change also spares the variable the conversion: a double of 0.1 keeps
    // its full precision while it is merely shown through a float.
    if (changed) value = static_cast<Variable>(copy);
    return changed;
}

}  // namespace

bool kvn_imgui_drag_int_ref(const char* label, int& value, float speed, int minimum, int maximum, const char* format) {
    return edit_copy_of<int>(value, [&](int* copy) {
        return kvn_imgui_drag_int(label, copy, speed, minimum, maximum, format, ImGuiSliderFlags_None);
    });
}

bool kvn_imgui_slider_double(const char* label, double& value, float minimum, float maximum, const char* format,
                             float power) {
    return edit_copy_of<float>(value, [&](float* copy) {
        return kvn_imgui_slider_float(label, copy, minimum, maximum, format, static_cast<ImGuiSliderFlags>(power));
    });
}

bool kvn_imgui_drag_float_double(const char* label, double& value, float speed, float minimum, float maximum,
                                 const char* format, float power) {
    return edit_copy_of<float>(value, [&](float* copy) {
        return kvn_imgui_drag_float(label, copy, speed, minimum, maximum, format, static_cast<ImGuiSliderFlags>(power));
    });
}

bool kvn_imgui_checkbox(const char* label, unsigned char& value) {
    // A byte of 7 shows as set and stays 7 until the box is clicked, which stores 0.
    return edit_copy_of<bool>(value, [&](bool* copy) { return ImGui::Checkbox(label, copy); });
}

bool kvn_imgui_input_int(const char* label, int& value, int step, int fast_step, int flags) {
    // ImGui's own editor is called directly here, so the numeric scope is opened in the wrapper
    // and lasts until it returns.
    const kvn_c_numeric_scope numbers;
    return edit_copy_of<int>(value, [&](int* copy) { return ImGui::InputInt(label, copy, step, fast_step, flags); });
}
