/*
 * Moves the window settings between the store and the controls of the output windows dialog. run()
 * fills the controls, places and shows the dialog, and only after OK writes its position and the
 * controls back; any other end leaves the store as it was. Loading and storing are split into
 * helpers that follow the dialog's control groups, though not along the same lines on both sides,
 * so a new setting needs a line in one load helper and in one store helper.
 */
#include "dialogs/kvn_windows_settings_command.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogs/kvn_dialogwindows.h"
#include "dialogs/kvn_windows_dialog_services.h"
#include "dialogs/kvn_wxspinctrl.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/config/kvn_settings_paths.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/desktop/kvn_window_geometry.h"

namespace {

namespace s = kvn_settings;

// Selects the section for the dialog's place, once for reading and once for writing; with two
// different names a moved dialog would not reopen at its last place.
constexpr const char* dialog_name = "Windows";
// The layers' scale mode "Aspect" and the layer manager's layer count.
constexpr int aspect_scale_mode = 1;
constexpr int default_layer_count = 8;

// This pair converts between the store's UTF-8 strings and the controls' wxString; the argument
// type picks the direction. FromUTF8() gives an empty string for bytes that are not valid UTF-8.
wxString windows_utf8(const std::string& text) { return wxString::FromUTF8(text); }
std::string windows_utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Built at run time because the separator depends on the platform: a backslash after "Footage" on
// Windows, a slash on Linux and macOS.
std::string default_clip_path() {
    const wxString path = wxString("Footage") + wxFILE_SEP_PATH + "22_WalkingMan_Outline_Loop_.avi";
    return std::string(path.utf8_str());
}

// A stored index outside the radio box's choices selects the first one.
void select_radio(wxRadioBox* box, int index) {
    // The lower bound is tested as well because a stored index may be negative. With three
    // choices, 2 stays 2, while 3 and -1 both become 0. The count is cast to int so that the
    // comparison is a signed one.
    box->SetSelection(index >= 0 && index < int(box->GetCount()) ? index : 0);
}

// The opacity as the slider's whole percent: a stored 0.29 is 28.999...
// times 100, which must still show 29.
int opacity_percent(double value) { return static_cast<int>(std::trunc(value * 100.0 + 1e-9)); }

}  // namespace

int kvn_windows_settings_command::run(wxWindow* parent, const wxRect& main_window) {
    kvn_dialogwindows dialog(parent, wxID_ANY, "Output Windows", wxDefaultPosition, wxDefaultSize, config_, dialogs_,
                             services_);
    // The controls are filled before the modal loop starts, so the user sees the stored state from
    // the beginning, and store_controls() after OK finds a value in each control even where
    // nothing was touched.
    load_controls(dialog, main_window);
    dialog.Move(get_dialog_position(config_, dialog_name));
    const int answer = dialogs_.show_modal_dialog(dialog);
    if (answer == wxID_OK) {
        const std::string section = s::dialog_position_section(dialog_name);
        const wxPoint position = dialog.GetPosition();
        // Written through section and key because the position keys are shared between dialogs and
        // only the section differs.
        config_.set_int(section, s::dialog_posx.key, position.x);
        config_.set_int(section, s::dialog_posy.key, position.y);
        store_controls(dialog);
    }
    return answer;
}

void kvn_windows_settings_command::load_controls(kvn_dialogwindows& dialog, const wxRect& main_window) {
    kvn_dialogwindows::window_ui_controls& ui = dialog.window_ui();
    // Only the chosen radio button is set; wxWidgets clears the others of its group.
    if (config_.get(s::windows_mainv7_rememberorspecify))
        ui.remember->SetValue(true);
    else
        ui.specify->SetValue(true);
    ui.lock->SetValue(config_.get(s::windows_mainv7_lock_window));
    // The fields show the rectangle handed to run(), not a stored one, so the dialog opens with
    // the geometry its caller passed in.
    ui.x->SetValue(main_window.x);
    ui.y->SetValue(main_window.y);
    ui.width->SetValue(main_window.width);
    ui.height->SetValue(main_window.height);
    wxCommandEvent plain;
    // Check boxes and radio buttons send no event when set from code, so the dialog's own handler
    // is called by hand with a blank event. It must come after the choice and the fields above are
    // loaded, or it would work on their old state.
    dialog.update_position_controls(plain);
    load_output_controls(dialog);
    // Called by hand for the same reason, and only once load_output_controls() has set the render
    // size controls.
    dialog.update_rendersize_controls(plain);
    load_misc_controls(dialog);
    load_layer_controls(dialog);
}

void kvn_windows_settings_command::load_output_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::output_controls& c = dialog.output();
    c.open_output->SetValue(config_.get(s::windows_out_showoutwin));
    c.remove_frame->SetValue(config_.get(s::windows_out_removedecoration));
    c.x->SetValue(config_.get(s::windows_out_posx));
    c.y->SetValue(config_.get(s::windows_out_posy));
    c.width->SetValue(config_.get(s::windows_out_sizex));
    c.height->SetValue(config_.get(s::windows_out_sizey));
    c.different_rendersize->SetValue(config_.get(s::windows_out_use_different_rendersize));
    c.amd_fix->SetValue(config_.get(s::windows_out_amd_fullscreen_fix));
    c.render_width->SetValue(config_.get(s::windows_out_rendersizex));
    c.render_height->SetValue(config_.get(s::windows_out_rendersizey));
}

void kvn_windows_settings_command::load_misc_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::misc_controls& m = dialog.misc();
    kvn_dialogwindows::startup_controls& st = dialog.startup();
    const kvn_string_setting& clip = s::windows_misc_defaultclip;
    // The section and key are given separately here so that the fallback can be the path built at
    // run time.
    m.default_clip->SetValue(windows_utf8(config_.get_string(clip.section, clip.key, default_clip_path())));
    st.showfile->SetValue(windows_utf8(config_.get(s::windows_misc_defaultshowfile)));
    m.show_splash->SetValue(config_.get(s::windows_misc_showsplash));
    st.kiosk->SetValue(config_.get(s::windows_misc_kiosk_mode));
    m.ask_alternative_path->SetValue(config_.get(s::media_general_check_and_ask_for_alternative_path));
    m.use_translation->SetValue(config_.get(s::windows_misc_usetranslation));
    m.reverse_mousewheel->SetValue(config_.get(s::windows_misc_reverse_mousewheel));
    m.intro_tutorial->SetValue(config_.get(s::windows_misc_preload_do_intro_tutorial));
    m.convert_separator->SetValue(config_.get(s::windows_misc_osx_linux_convert_dir_separator));
}

// Fills more than the layer group: the track group, the dome switch and some of the miscellaneous
// controls are loaded here too. Look here as well as in load_misc_controls() when tracing a
// control of dialog.misc().
void kvn_windows_settings_command::load_layer_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::layer_controls& l = dialog.layers();
    kvn_dialogwindows::track_controls& t = dialog.tracks();
    kvn_dialogwindows::misc_controls& m = dialog.misc();
    l.clip_changes->SetValue(config_.get(s::windows_misc_clip_affect_preload));
    l.layer_moves->SetValue(config_.get(s::windows_misc_layer_affect_preload));
    l.excluding_opacity->SetValue(config_.get(s::windows_misc_layer_affect_preload_no_opacity));
    t.crossfade->SetValue(config_.get(s::windows_misc_crossfadeonstart));
    const kvn_int_setting& scale = s::windows_misc_scalemode;
    // The fallback is handed in at the call, here mode 1; select_radio() then guards against an
    // index that the box does not have.
    select_radio(l.scale_mode, config_.get_int(scale.section, scale.key, aspect_scale_mode));
    select_radio(l.repeat_mode, config_.get(s::windows_misc_repeatmode));
    const std::vector<std::string> modes = services_.layer_mode_names();
    const kvn_string_setting& blit = s::windows_misc_layer_blitmode;
    // The first mode name is the fallback. The test for an empty list is needed because front() on
    // an empty vector is undefined.
    const wxString stored =
        windows_utf8(config_.get_string(blit.section, blit.key, modes.empty() ? std::string() : modes.front()));
    // Cleared first, so a stored name that matches no choice leaves the box without a selection
    // instead of on an unrelated mode. The search ignores case and stops at the first match: with
    // the choices "One" and "Two", a stored "TWO" selects index 1.
    l.blit_mode->SetSelection(wxNOT_FOUND);
    for (unsigned i = 0; i < l.blit_mode->GetCount(); ++i) {
        if (l.blit_mode->GetString(i).CmpNoCase(stored) == 0) {
            l.blit_mode->SetSelection(int(i));
            break;
        }
    }
    m.latitude->SetValue(windows_utf8(config_.get(s::windows_misc_latitude)));
    m.longitude->SetValue(windows_utf8(config_.get(s::windows_misc_longitude)));
    m.trigger_delay->SetValue(config_.get(s::windows_misc_suntimes_trigger_offset));
    m.daily_time->SetValue(windows_utf8(config_.get(s::windows_misc_timer_daily_triggertime)));
    l.positions->SetValue(windows_utf8(config_.get(s::windows_misc_layer_default_layerpos)));
    m.tiny_cursor->SetValue(config_.get(s::windows_out_hideorusetinyoutwincursor));
    l.fadein->SetValue(config_.get(s::windows_misc_layer_default_fadein));
    // The slider holds whole percents, so finer stored values lose their rest: 0.295 becomes 29.5
    // and shows as 29.
    l.opacity->SetValue(opacity_percent(config_.get(s::windows_misc_layer_default_fadein_value)));
    t.patch_fadein->SetValue(config_.get(s::windows_misc_track_default_fadein));
    t.track_count->SetValue(config_.get(s::windows_misc_track_count));
    t.layer_count->SetValue(config_.get(s::windows_misc_layer_count));
    const kvn_int_setting& visible = s::windows_misc_layer_visible_count;
    // Falls back to 8 visible layers, independently of the layer count loaded just above.
    t.visible_layers->SetValue(config_.get_int(visible.section, visible.key, default_layer_count));
    dialog.dome().activate->SetValue(config_.get(s::windows_domeprojection_open_on_start));
}

// Called by run() after OK only. It writes from the controls without comparing them with the
// stored values, so settings the user did not touch are written again too.
void kvn_windows_settings_command::store_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::window_ui_controls& ui = dialog.window_ui();
    config_.set(s::windows_mainv7_rememberorspecify, ui.remember->GetValue());
    config_.set(s::windows_mainv7_lock_window, ui.lock->GetValue());
    // The four fields are handed over as one rectangle whichever of the two radio buttons is
    // chosen.
    store_main_window_geometry(
        config_, wxRect(ui.x->GetValue(), ui.y->GetValue(), ui.width->GetValue(), ui.height->GetValue()), false);
    store_output_controls(dialog);
    store_startup_and_misc_controls(dialog);
    store_layer_and_track_controls(dialog);
}

// The counterpart of load_output_controls(), setting for setting. The render size is written even
// when the separate render size is switched off, so the numbers are still there when it is
// switched on again.
void kvn_windows_settings_command::store_output_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::output_controls& c = dialog.output();
    config_.set(s::windows_out_showoutwin, c.open_output->GetValue());
    config_.set(s::windows_out_removedecoration, c.remove_frame->GetValue());
    config_.set(s::windows_out_posx, c.x->GetValue());
    config_.set(s::windows_out_posy, c.y->GetValue());
    config_.set(s::windows_out_sizex, c.width->GetValue());
    config_.set(s::windows_out_sizey, c.height->GetValue());
    config_.set(s::windows_out_use_different_rendersize, c.different_rendersize->GetValue());
    config_.set(s::windows_out_amd_fullscreen_fix, c.amd_fix->GetValue());
    config_.set(s::windows_out_rendersizex, c.render_width->GetValue());
    config_.set(s::windows_out_rendersizey, c.render_height->GetValue());
}

void kvn_windows_settings_command::store_startup_and_misc_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::misc_controls& m = dialog.misc();
    kvn_dialogwindows::startup_controls& st = dialog.startup();
    config_.set(s::windows_misc_defaultclip, windows_utf8(m.default_clip->GetValue()));
    config_.set(s::windows_misc_defaultshowfile, windows_utf8(st.showfile->GetValue()));
    config_.set(s::windows_misc_showsplash, m.show_splash->GetValue());
    config_.set(s::windows_misc_kiosk_mode, st.kiosk->GetValue());
    // A track control stored with this group, although load_layer_controls() is the one that loads
    // it.
    config_.set(s::windows_misc_crossfadeonstart, dialog.tracks().crossfade->GetValue());
    config_.set(s::media_general_check_and_ask_for_alternative_path, m.ask_alternative_path->GetValue());
    config_.set(s::windows_misc_usetranslation, m.use_translation->GetValue());
    config_.set(s::windows_misc_reverse_mousewheel, m.reverse_mousewheel->GetValue());
    config_.set(s::windows_misc_preload_do_intro_tutorial, m.intro_tutorial->GetValue());
    config_.set(s::windows_misc_osx_linux_convert_dir_separator, m.convert_separator->GetValue());
}

void kvn_windows_settings_command::store_layer_and_track_controls(kvn_dialogwindows& dialog) {
    kvn_dialogwindows::layer_controls& l = dialog.layers();
    kvn_dialogwindows::track_controls& t = dialog.tracks();
    kvn_dialogwindows::misc_controls& m = dialog.misc();
    config_.set(s::windows_misc_clip_affect_preload, l.clip_changes->GetValue());
    config_.set(s::windows_misc_layer_affect_preload, l.layer_moves->GetValue());
    config_.set(s::windows_misc_layer_affect_preload_no_opacity, l.excluding_opacity->GetValue());
    // select_radio() left both boxes on a valid choice, so a stored index outside the range is
    // replaced here after OK, by 0 unless the user picked another.
    config_.set(s::windows_misc_scalemode, l.scale_mode->GetSelection());
    config_.set(s::windows_misc_repeatmode, l.repeat_mode->GetSelection());
    const int blit = l.blit_mode->GetSelection();
    // Without a selection an empty name is stored. The test must come before GetString():
    // wxNOT_FOUND is -1, which would turn into a huge index as unsigned.
    config_.set(s::windows_misc_layer_blitmode,
                blit == wxNOT_FOUND ? std::string() : windows_utf8(l.blit_mode->GetString(unsigned(blit))));
    config_.set(s::windows_misc_layer_default_layerpos, windows_utf8(l.positions->GetValue()));
    config_.set(s::windows_misc_latitude, windows_utf8(m.latitude->GetValue()));
    config_.set(s::windows_misc_longitude, windows_utf8(m.longitude->GetValue()));
    config_.set(s::windows_misc_suntimes_trigger_offset, m.trigger_delay->GetValue());
    config_.set(s::windows_misc_timer_daily_triggertime, windows_utf8(m.daily_time->GetValue()));
    config_.set(s::windows_out_hideorusetinyoutwincursor, m.tiny_cursor->GetValue());
    config_.set(s::windows_misc_layer_default_fadein, l.fadein->GetValue());
    // Turns the percent back into a fraction: 29 is stored as about 0.29. Such a product can lie
    // slightly under the exact value, and the small margin in opacity_percent() makes it load as
    // 29 again. A stored 0.295 that showed as 29 becomes about 0.29 after OK.
    config_.set(s::windows_misc_layer_default_fadein_value, l.opacity->GetValue() * 0.01);
    config_.set(s::windows_misc_track_default_fadein, t.patch_fadein->GetValue());
    config_.set(s::windows_misc_track_count, t.track_count->GetValue());
    config_.set(s::windows_misc_layer_count, t.layer_count->GetValue());
    config_.set(s::windows_misc_layer_visible_count, t.visible_layers->GetValue());
    config_.set(s::windows_domeprojection_open_on_start, dialog.dome().activate->GetValue());
}
