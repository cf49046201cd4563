// The 3D element's part of the keystone editor's create area: the monitor a
// new 3D element is set up for and the model it loads.
#include <imgui.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_layout_units.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_monitor_info.h"
#include "foundation/report/kvn_translation.h"
#include "keystone/kvn_keystone2element_3D.h"

namespace {

// Splits the current path so that the dialog opens in its folder with its file name filled in. The
// choice goes only into the settings; no element is touched here.
void element3d_choose_model(kvn_modal_dialogs& dialogs, const wxString& current) {
    const wxFileName file(current);
    kvn_file_dialog_request request;
    request.message = translate("SVG or OBJ File");
    request.default_dir = file.GetPath();
    request.default_file = file.GetFullName();
    request.wildcard = translate("SVG and OBJ files (*.svg;*.obj)|*.svg;*.obj");
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    request.window_name = "filedlg";
    const kvn_file_dialog_answer answer = dialogs.show_file_dialog(get_main_frame(), request);
    // Cancelling keeps the stored model.
    if (!answer.confirmed) return;
    kvn_config_ref config;
    config->set_string(kvn_settings::keystone_widget3d_obj_default.section,
                       kvn_settings::keystone_widget3d_obj_default.key, answer.path.utf8_string());
}

}  // namespace

// Builds one text per monitor, in monitor order, so that a position in the result is also the
// monitor index. An empty monitor list gives an empty result, without the simulation entry.
std::vector<wxString> kvn_keystone2element_3D::build_monitor_list(const std::vector<kvn_monitor_info>& monitors,
                                                                  std::pair<int, int> render_size) {
    std::vector<wxString> texts;
    for (std::size_t number = 0; number < monitors.size(); ++number) {
        const wxRect& geometry = monitors[number].geometry;
        int width = geometry.width;
        int height = geometry.height;
        wxString name(monitors[number].device_name);
        // Entry 0 stands for the simulation: it shows the render size and a fixed text in place of
        // the device name, but keeps the monitor's position. A render size of 1920 by 1080 at
        // origin 0, 0 gives "1: 1920x1080 at 0x0 Simulate with render size".
        if (number == 0) {
            name = translate("Simulate with render size");
            width = render_size.first;
            height = render_size.second;
        }
        // The shown number counts from 1, the stored index from 0. The number also keeps the texts
        // distinct, which matters because ImGui derives a row's identity from its label.
        texts.push_back(wxString::Format("%u: %dx%d at %dx%d ", static_cast<unsigned>(number + 1), width, height,
                                         geometry.x, geometry.y) +
                        name);
    }
    return texts;
}

void kvn_keystone2element_3D::draw_output_select_panel(const std::vector<kvn_monitor_info>& monitors,
                                                       std::pair<int, int> render_size, kvn_modal_dialogs* dialogs) {
    const float scale = get_dpi_scale();
    // Read from the settings on the first draw only and then shared by all 3D elements. A later
    // change made to the setting elsewhere is not picked up here.
    static int monitor_index = [] {
        kvn_config_ref config;
        return config->get(kvn_settings::keystone_widget3d_monitordefault);
    }();

    ImGui::PushItemWidth(scale * 150.0f);
    ImGui::TextUnformatted(translate("Select output").utf8_string().c_str());
    const std::vector<wxString> texts = build_monitor_list(monitors, render_size);
    // The stored index may not fit the present monitors: index 3 with two monitors shows an empty
    // choice and stays stored. The sign is tested first because a negative value would turn into a
    // huge unsigned one.
    const bool listed = monitor_index >= 0 && static_cast<std::size_t>(monitor_index) < texts.size();
    const std::string shown = listed ? texts[static_cast<std::size_t>(monitor_index)].utf8_string() : std::string();
    if (ImGui::BeginCombo("##calibration_monitor", shown.c_str())) {
        for (std::size_t index = 0; index < texts.size(); ++index) {
            if (ImGui::Selectable(texts[index].utf8_string().c_str(), static_cast<int>(index) == monitor_index)) {
                monitor_index = static_cast<int>(index);
                kvn_config_ref config;
                config->set_int(kvn_settings::keystone_widget3d_monitordefault.section,
                                kvn_settings::keystone_widget3d_monitordefault.key, monitor_index);
            }
        }
        // ImGui wants EndCombo only when BeginCombo answered true, hence its place inside the
        // branch.
        ImGui::EndCombo();
    }
    ImGui::PopItemWidth();

    ImGui::PushItemWidth(scale * 120.0f);
    ImGui::TextUnformatted(translate("Select 3D Object").utf8_string().c_str());
    const wxString path = default_model_path();
    // Edits of the field are not stored: the button chooses the model.
    std::array<char, 2048> buffer{};
    const std::string text = path.utf8_string();
    // copy writes no terminator. The zeroed buffer and the spared last byte provide it, so at most
    // 2047 bytes are shown; the dialog still gets the full path.
    text.copy(buffer.data(), buffer.size() - 1);
    ImGui::InputText("##abc", buffer.data(), buffer.size());
    ImGui::SameLine();
    // The button is drawn even without dialogs, but a click then does nothing.
    if (ImGui::Button("...") && dialogs) element3d_choose_model(*dialogs, path);
    ImGui::PopItemWidth();
}
