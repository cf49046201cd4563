#include "app/composition/kvn_set_wiring.h"

#include <tinyxml.h>

#include "app/composition/kvn_master_output_wiring.h"
#include "app/composition/kvn_track_wiring.h"
#include "app/kvnApp.h"
#include "editor/kvn_editor.h"
#include "editor/kvn_editor_shell.h"
#include "editor/kvn_editor_tab_content.h"
#include "preload/kvn_set.h"
#include "preload/kvn_set_services.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_parts.h"
#include "widgets/kvn_mapfacet.h"

namespace {

kvn_wptr<kvn_set>& set_wiring_ref() {
    static kvn_wptr<kvn_set> ref;
    return ref;
}

// The Set tab draws the Set window in the place the editor prepared.
class set_wiring_tab_content : public kvn_editor_tab_content {
public:
    void draw_tab(const kvn_rect& /*imgui_rect*/) override {
        if (kvn_set* set = engine_set()) set->draw();
    }
};

set_wiring_tab_content& set_wiring_tab() {
    static set_wiring_tab_content content;
    return content;
}

class set_wiring_services : public kvn_set_services {
public:
    // The shell of the editor whose set this is (null: none).
    void attach(kvn_editor_shell* shell) { shell_ = shell; }

    kvn_trackmanager* track_manager() override { return engine_track_manager(); }
    void set_show_name(const wxString& path) override {
        // A set unpacked out of a show file leaves the show's name alone.
        if (path.Contains("kvn_saved")) return;
        if (shell_) shell_->set_show_name(path);
    }
    void mark_show_modified(bool modified) override {
        if (shell_) shell_->mark_show_modified(!modified);
    }
    // The master output's "RenderOutput" element inside "Render".
    void store_render(TiXmlElement& render) override {
        if (kvn_render* output = engine_master_output()) output->store_xml(&render);
    }
    void load_render(const TiXmlElement& element, std::int32_t engine_time_ms) override {
        if (kvn_render* output = engine_master_output()) output->load_xml(&element, engine_time_ms);
    }
    // No playlist yet.
    void drop_patch_on_playlist_cell(const kvn_wptr<kvn_widget>& /*cell*/, const TiXmlElement& /*patch*/) override {}
    // The key connects to the set's widget (no delta).
    void connect_io_key(const kvn_wptr<kvn_widget>& key, const kvn_wptr<kvn_widget>& set, const wxString& /*address*/,
                        std::int32_t /*delta*/) override {
        if (auto* facet = dynamic_cast<kvn_mapfacet*>(key.target())) facet->connect_widget(set);
    }

private:
    kvn_editor_shell* shell_ = nullptr;
};

set_wiring_services& set_wiring_app_services() {
    static set_wiring_services services;
    return services;
}

}  // namespace

kvn_set* engine_set() { return set_wiring_ref().target(); }

void kvn_make_editor_set(kvn_editor& editor) {
    if (engine_set()) return;
    set_wiring_app_services().attach(&editor.shell());
    set_wiring_ref() = kvn_wptr<kvn_set>(new kvn_set(set_wiring_app_services()));
    editor.set_tab_content(kvn_editor::set, &set_wiring_tab());
    editor.show_parts().install(kvn_show_part::set, engine_set());
}

void kvn_destroy_editor_set(kvn_editor& editor) {
    kvn_set* set = engine_set();
    if (!set) return;
    if (editor.get_tab_content(kvn_editor::set) == &set_wiring_tab()) editor.set_tab_content(kvn_editor::set, nullptr);
    editor.show_parts().remove(kvn_show_part::set, set);
    set_wiring_ref().destroy_target();
    set_wiring_app_services().attach(nullptr);
}
