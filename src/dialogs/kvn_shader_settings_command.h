// kvn_shader_settings_command: the main frame's "Shader - Management,
// Download" around kvn_dialog_shaders2 (reading sources below the maker's
// repository). After OK it stores the dialog's sources and its selected
// source and has the effect system scan its folder again; any other end
// stores nothing (renamed and downloaded packs stay as they are).
//
// GUI thread only.
#pragma once

class kvn_config;
class kvn_effect_files;
class kvn_modal_dialogs;
class wxWindow;

class kvn_shader_settings_command {
public:
    kvn_shader_settings_command(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_effect_files& effects)
        : config_(config), dialogs_(dialogs), effects_(effects) {}

    // Runs the command with parent as the dialog's parent; the code the
    // dialog ended with.
    int run(wxWindow* parent);

private:
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_effect_files& effects_;
};
