#include "clips/kvn_effect_library.h"

namespace {

kvn_effect_library*& installed_effect_library() {
    static kvn_effect_library* library = nullptr;
    return library;
}

}  // namespace

bool kvn_effect_library::ensure_effect(const wxString& /*name*/) { return true; }

bool kvn_effect_library::ask_replacement(wxString& /*name*/) { return false; }

void kvn_effect_library::store_parameters_xml(const wxString& /*name*/, const kvn_wptr<kvn_widget>& /*owner*/,
                                              TiXmlElement& /*fx*/) {}

void kvn_effect_library::load_parameters_xml(const wxString& /*name*/, int /*position*/,
                                             const kvn_wptr<kvn_widget>& /*owner*/, const TiXmlElement& /*parameter*/,
                                             std::int32_t /*load_mode*/) {}

void set_effect_library(kvn_effect_library* library) { installed_effect_library() = library; }

kvn_effect_library& get_effect_library() {
    static kvn_effect_library defaults;
    kvn_effect_library* library = installed_effect_library();
    return library ? *library : defaults;
}
