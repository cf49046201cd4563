// kvn_effect_library: what stored clips ask of the effect manager about the
// effects of their chains: whether an effect named in a file can be
// provided, a replacement for one that cannot, and the owner's parameter
// values of an effect as child elements of the effect's element. Clips
// reach it through their services (kvn_clip_services::effect_library);
// where no effect manager implements it, the defaults below answer: every
// effect can be provided, no replacement is chosen, no parameters are
// written or read.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class kvn_widget;

class kvn_effect_library {
public:
    virtual ~kvn_effect_library() = default;

    // True when the effect is loaded or can be loaded; otherwise the
    // library reports "FX002: Shader does not exist" or "FX003: Shader
    // cannot be loaded" itself and answers false.
    virtual bool ensure_effect(const wxString& name);
    // Asks the operator for a replacement of a missing effect; true when one
    // was chosen (name then holds it). Asked in the middle of a load: with
    // message boxes switched off the answer is no.
    virtual bool ask_replacement(wxString& name);
    // Appends the owner's parameter values of the effect as children of fx.
    virtual void store_parameters_xml(const wxString& name, const kvn_wptr<kvn_widget>& owner, TiXmlElement& fx);
    // Reads one parameter value back: the child at position of the effect's
    // element.
    virtual void load_parameters_xml(const wxString& name, int position, const kvn_wptr<kvn_widget>& owner,
                                     const TiXmlElement& parameter, std::int32_t load_mode);
};
