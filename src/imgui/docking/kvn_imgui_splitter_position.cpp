// The stored offsets of divided child panes: "/dividers/" + id, key "delta".
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings_paths.h"
#include "imgui/docking/kvn_imgui_divider_state.h"
#include "imgui/docking/kvn_imgui_splitter.h"

// The id selects the section, so two states with the same id share one stored offset. The setting
// is a double and is narrowed to float here.
void kvn_imgui_splitter::load_position(kvn_config& config, kvn_imgui_divider_state& state) {
    state.offset =
        static_cast<float>(config.get_double(kvn_settings::divider_section(state.id.utf8_string()),
                                             kvn_settings::divider_delta.key, kvn_settings::divider_delta.fallback));
}

// Writes the committed offset only; a running drag counts once it has been added to it.
void kvn_imgui_splitter::store_position(kvn_config& config, const kvn_imgui_divider_state& state) {
    config.set_double(kvn_settings::divider_section(state.id.utf8_string()), kvn_settings::divider_delta.key,
                      state.offset);
}
