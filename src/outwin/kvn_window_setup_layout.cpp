/*
 * Turns the wizard's answers into a window set-up document and picks width and height out of a
 * size text. The windows start at x 0, or one monitor width further right when the first monitor
 * is kept for control. laid_out_windows works out the geometry, and kvn_window_setup_from_answers
 * adds the totals, with the render size equal to the resolution.
 */
#include "outwin/kvn_window_setup_layout.h"

#include <wx/regex.h>

#include <climits>
#include <vector>

#include "outwin/kvn_window_setup_xml.h"

namespace {

constexpr int opengl_transfer_mode = 1;

std::vector<kvn_setup_window> laid_out_windows(const kvn_window_setup_answers& a, int offset) {
    std::vector<kvn_setup_window> windows;
    if (a.repeat_content) {
        for (int i = 0; i < a.window_count; ++i) {
            kvn_setup_window window;
            // With an offset of 1920 and three windows 1280 wide, px becomes 1920, 3200 and 4480.
            window.px = offset + i * a.window_width;
            window.sx = a.window_width;
            window.sy = a.window_height;
            window.mode = opengl_transfer_mode;
            windows.push_back(window);
        }
        return windows;
    }
    const int total = a.window_count * a.window_width;
    // Ends with no window before total is used as the divisor below.
    if (total <= 0) return windows;
    kvn_setup_window window;
    window.px = offset;
    window.sx = total;
    window.sy = a.window_height;
    window.mode = opengl_transfer_mode;
    // The offset is taken off again, so the section is relative to the output: offset 1920 and
    // total 3840 give 0/3840 = 0 on the left and 3840/3840 = 1 on the right.
    const float left = static_cast<float>(window.px - offset) / static_cast<float>(total);
    const float right = static_cast<float>(window.px - offset + window.sx) / static_cast<float>(total);
    window.section = {left, 0.0f, right, 1.0f};
    windows.push_back(window);
    return windows;
}

}  // namespace

TiXmlDocument kvn_window_setup_from_answers(const kvn_window_setup_answers& answers) {
    const int offset = answers.use_first_monitor_for_control ? answers.monitor_width : 0;
    kvn_setup_general general;
    general.wincount = answers.window_count;
    general.res_x = answers.repeat_content ? answers.window_width : answers.window_count * answers.window_width;
    general.rendersize_x = general.res_x;
    general.res_y = answers.window_height;
    general.rendersize_y = answers.window_height;
    general.tex_max_x = 1.0f;
    general.tex_max_y = 1.0f;
    TiXmlElement element = kvn_setup_general_element(general);
    for (const kvn_setup_window& window : laid_out_windows(answers, offset)) kvn_add_setup_window(element, window);
    TiXmlDocument document;
    document.InsertEndChild(element);
    return document;
}

bool kvn_read_window_size(const wxString& text, int* width, int* height) {
    // The pattern may match anywhere in the text; in "720p   (1280x720)" the first 720 is passed
    // over because no x follows it.
    const wxRegEx size("([0-9]+)x([0-9]+)", wxRE_EXTENDED);
    if (!size.Matches(text)) return false;
    long w = 0;
    long h = 0;
    // ToLong fails on digits too large for a long; the INT_MAX test catches the rest where long is
    // wider than int.
    if (!size.GetMatch(text, 1).ToLong(&w) || w > INT_MAX) return false;
    *width = static_cast<int>(w);
    if (!size.GetMatch(text, 2).ToLong(&h) || h > INT_MAX) return false;
    *height = static_cast<int>(h);
    return true;
}
