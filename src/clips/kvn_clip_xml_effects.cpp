// The "fxbatch" item of the "Clip" element: one "fx" per entry of the
// effect chain, named after its effect, holding the clip's parameter values
// of that effect as the effect library writes them.
//
// Reading asks the effect library for each named effect; while
// "/stability/" "check_suggest_replacement_effect" is on (read once per
// process), an effect it cannot provide may be replaced by the operator's
// choice ("FX004: Shader replacement: "), with rendering held meanwhile;
// with message boxes switched off the question is not asked.
#include <tinyxml.h>

#include <memory>
#include <stdexcept>

#include "clips/kvn_clip.h"
#include "clips/kvn_clip_services.h"
#include "clips/kvn_effect_library.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/desktop/kvn_render_blocking.h"
#include "foundation/report/kvn_report.h"
#include "foundation/xml/kvn_xml_text_values.h"

namespace {

bool clip_checks_effect_replacement(kvn_config& config) {
    static const bool on = config.get_bool("/stability/", "check_suggest_replacement_effect", true);
    return on;
}

// The question comes in the middle of a load: with message boxes switched
// off nobody answers it, and the answer is no.
bool clip_may_ask_for_replacement(kvn_config& config) {
    return config.get(kvn_settings::stability_open_error_message_boxes);
}

// The name itself, or the operator's replacement for an effect the library
// cannot provide.
wxString clip_available_effect_name(kvn_config& config, kvn_effect_library& library, const wxString& name) {
    if (!clip_checks_effect_replacement(config) || library.ensure_effect(name) || !clip_may_ask_for_replacement(config))
        return name;
    wxString replacement = name;
    bool chosen = false;
    {
        const render_block_scope held;
        chosen = library.ask_replacement(replacement);
    }
    if (!chosen) return name;
    KVN_INFO("FX004: Shader replacement: " + name + " replaced with " + replacement);
    return replacement;
}

}  // namespace

void kvn_clip::store_fxbatch_xml(TiXmlElement* element) {
    if (!element) throw std::invalid_argument("kvn_clip::store_fxbatch_xml: no element");
    auto batch = std::make_unique<TiXmlElement>("fxbatch");
    kvn_effect_library& library = services.effect_library();
    for (const wxString& name : effect_names) {
        auto fx = std::make_unique<TiXmlElement>("fx");
        TiXmlElement* stored = fx.get();
        xml_put_string(stored, {"name", &name});
        library.store_parameters_xml(name, self(), *fx);
        batch->LinkEndChild(fx.release());
    }
    element->LinkEndChild(batch.release());
}

void kvn_clip::load_fxbatch_xml(const TiXmlElement* element, std::int32_t load_mode) {
    if (!element) throw std::invalid_argument("kvn_clip::load_fxbatch_xml: no element");
    if (const TiXmlElement* batch = element->FirstChildElement("fxbatch")) {
        effect_names.clear();
        kvn_effect_library& library = services.effect_library();
        for (const TiXmlElement* fx = batch->FirstChildElement("fx"); fx; fx = fx->NextSiblingElement("fx")) {
            wxString stored;
            auto* readable = const_cast<TiXmlElement*>(fx);  // the reader only reads
            xml_get_string(readable, {"name", &stored});
            // An entry without a name is an empty slot.
            const wxString name =
                stored.empty() ? no_effect_name()
                               : clip_available_effect_name(services.config(), services.effect_library(), stored);
            effect_names.push_back(name);
            int position = 0;
            for (const TiXmlElement* parameter = fx->FirstChildElement(); parameter;
                 parameter = parameter->NextSiblingElement(), ++position) {
                library.load_parameters_xml(name, position, self(), *parameter, load_mode);
            }
        }
        // The chain always has its first entry (an empty batch: no effect).
        if (effect_names.empty()) effect_names.push_back(no_effect_name());
    }
    sync_effect_combos();
}
