/*
 * Writes the value of each parameter widget into the map under a key that counts from 1.
 */
#include "clips/kvn_effect_renderer.h"

#include "widgets/kvn_widget.h"

void kvn_effect_renderer::collect_parameter_values(const wxString& prefix, std::map<std::string, float>& values,
                                                   const wxString& name, const kvn_wptr<kvn_widget>& owner) {
    for (int index = 0;; ++index) {
        const kvn_wptr<kvn_widget> parameter = get_parameter_widgets(name, owner, index);
        // The first empty answer is the loop's only end, so indices must run without gaps.
        if (!parameter) return;
        values[prefix.utf8_string() + "/param/" + std::to_string(index + 1)] = parameter->get_value();
    }
}
