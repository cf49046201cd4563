// An effect renderer for tests of the effect panels: the effect list the
// test sets, a parameter count per effect and the parameter widgets the
// test puts in by effect and index (the same for every owner). It draws
// nothing: every pass answers not_applied.
#pragma once
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/kvn_effect_renderer.h"
#include "widgets/kvn_widget.h"

namespace kvn_test {

class fake_effect_renderer : public kvn_effect_renderer {
public:
    int renderWithFx(kvn_cached_media* /*media*/, unsigned /*input_texture*/, const wxString& /*name*/,
                     const kvn_wptr<kvn_widget>& /*owner*/, double /*width*/, double /*height*/) override {
        return not_applied;
    }
    bool has_multiple_passes(const wxString& /*name*/) override { return false; }
    int get_parameter_count(const wxString& name) override {
        const auto found = counts.find(name);
        return found != counts.end() ? found->second : 0;
    }
    kvn_wptr<kvn_widget> get_parameter_widgets(const wxString& name, const kvn_wptr<kvn_widget>& /*owner*/,
                                               int index) override {
        ++parameter_requests;
        const auto found = parameters.find({name, index});
        return found != parameters.end() ? kvn_wptr<kvn_widget>(found->second) : kvn_wptr<kvn_widget>();
    }
    kvn_wptr<kvn_widget> get_colour_widget(const wxString&, const kvn_wptr<kvn_widget>&, int) override { return {}; }
    void detach_owner(const kvn_wptr<kvn_widget>& /*owner*/) override {}
    void drop_owner_parameters(const kvn_wptr<kvn_widget>& /*owner*/) override {}
    std::shared_ptr<wxArrayString> get_effect_names() const override { return names; }

    // Replaces the list in place (the combos share it).
    void set_names(std::initializer_list<const char*> list) {
        names->Clear();
        for (const char* name : list) names->Add(name);
    }

    std::shared_ptr<wxArrayString> names = std::make_shared<wxArrayString>();
    std::map<wxString, int> counts;
    // Not owned.
    std::map<std::pair<wxString, int>, kvn_widget*> parameters;
    int parameter_requests = 0;
};

}  // namespace kvn_test
