/*
 * With these default answers a loaded effect chain keeps its names as stored, since ensure_effect
 * accepts each one and no replacement is asked for.
 */
#include "clips/kvn_effect_library.h"

bool kvn_effect_library::ensure_effect(const wxString& /*name*/) { return true; }

bool kvn_effect_library::ask_replacement(wxString& /*name*/) { return false; }

// Adds nothing, so the stored fx element carries just its name.
void kvn_effect_library::store_parameters_xml(const wxString& /*name*/, const kvn_wptr<kvn_widget>& /*owner*/,
                                              TiXmlElement& /*fx*/) {}

void kvn_effect_library::load_parameters_xml(const wxString& /*name*/, int /*position*/,
                                             const kvn_wptr<kvn_widget>& /*owner*/, const TiXmlElement& /*parameter*/,
                                             std::int32_t /*load_mode*/) {}
