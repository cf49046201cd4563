// The keystone file of the editor, its element factory and its animation
// controller.
#include <memory>
#include <vector>

#include "dialogs/kvn_dialogdmxgrabber.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/editor/kvn_keystone2_services.h"
#include "keystone/elements/kvn_keystone2element_registry.h"
#include "keystone/elements/kvn_keystone2pivot.h"
#include "keystone/elements/kvn_keystone_element_factory.h"
#include "keystone/grabbers/kvn_keystone2grabber_dmx.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_file_host.h"
#include "keystone/kvn_keystone_file.h"
#include "widgetkinds/animation/kvn_animationcontroller.h"
#include "widgets/pivots/kvn_selectablepivot.h"

// Builds the factory on first use and returns the same one afterwards. The two kinds registered
// here need the editor's dialogs, which the creators reach through a captured bare this pointer,
// so the factory must not create elements once the editor is gone.
kvn_keystone_element_factory& kvn_keystone2::element_factory() {
    if (!factory_) {
        factory_ = std::make_shared<kvn_keystone_element_factory>(registry, *this);
        // "Define Fixture" of the DMX grabbers opens the DMX grabber dialog
        // over the main frame.
        factory_->register_kind(
            kvn_keystone2grabber_dmx::xml_name,
            [this](kvn_keystone2element_registry& elements, kvn_keystone_editor_link& link) -> kvn_keystone2element& {
                auto& grabber = elements.create<kvn_keystone2grabber_dmx>(link);
                grabber.set_fixture_editor([this](kvn_dmx_fixture& fixture, std::int32_t& start_channel) {
                    // The dialog edits a copy of the channel, written back only when edit_fixture
                    // returns true, so a false result leaves start_channel as it was.
                    int start = start_channel;
                    if (!kvn_dialogdmxgrabber::edit_fixture(services_.config(), services_.dialogs(), get_main_frame(),
                                                            fixture, start))
                        return false;
                    start_channel = start;
                    return true;
                });
                return grabber;
            });
        // The 3D element's model asks for its file, and its projector reports,
        // through the editor's dialogs.
        factory_->register_kind(
            kvn_keystone2element_3D::xml_name,
            [this](kvn_keystone2element_registry& elements, kvn_keystone_editor_link& link) -> kvn_keystone2element& {
                return elements.create<kvn_keystone2element_3D>(link, &services_.dialogs());
            });
    }
    return *factory_;
}

// Going through element_factory() ensures the special kinds are registered before the first
// element is created by name.
kvn_wptr<kvn_keystone2element> kvn_keystone2::create_element_by_xml_name(const std::string& name) {
    return element_factory().create(name);
}

kvn_keystone_file& kvn_keystone2::keystone_file() {
    if (!file_) {
        // The host must exist first, because the file is built on a reference to it. Both are made
        // once and kept as members.
        file_host_ = std::make_shared<kvn_keystone2_file_host>(*this);
        file_ = std::make_shared<kvn_keystone_file>(*file_host_);
        // Hands over a setup that set_window_setup stored before the file existed.
        file_->set_window_setup(window_setup_);
    }
    return *file_;
}

kvn_animationcontroller& kvn_keystone2::animation_controller() {
    if (!animation_) {
        animation_ = std::make_shared<kvn_animationcontroller>(&services().dialogs());
        // The controller's "Set Selection" takes the selected keystone pivots.
        animation_->set_selection_source([] {
            // The list is gathered afresh at each call. Weak pointers whose pivot is gone are
            // skipped, and the rest go out as raw pointers, valid only while those pivots live.
            std::vector<kvn_animateablebase*> selected;
            for (const kvn_wptr<kvn_keystone2pivot>& pivot :
                 kvn_selectablepivot<kvn_keystone2pivot>::get_all_selected())
                if (kvn_keystone2pivot* target = pivot.target()) selected.push_back(target);
            return selected;
        });
    }
    return *animation_;
}

void kvn_keystone2::set_window_setup(kvn_keystone_window_setup_link* setup) {
    // Kept even when no file exists yet; keystone_file() passes it on when it creates the file.
    window_setup_ = setup;
    if (file_) file_->set_window_setup(setup);
}

bool kvn_keystone2::write_file(const wxString& path) {
    kvn_keystone_file& file = keystone_file();
    // The editor holds these two options, and they are copied at every write, so a change made
    // since the last save takes effect. Calling file.write_file directly would bypass this.
    file.save_output_layout = save_output_layout;
    file.save_monitor_positions = save_monitor_positions;
    return file.write_file(path);
}

bool kvn_keystone2::read_file(const wxString& path) { return keystone_file().read_file(path); }

bool kvn_keystone2::check_file(const wxFileName& file) { return keystone_file().check_file(file.GetFullPath()); }

// Goes through write_file rather than the keystone file itself, so the save options are copied
// here too.
bool kvn_keystone2::save_file(wxFileName file) { return write_file(file.GetFullPath()); }

bool kvn_keystone2::load_file(wxFileName file) { return read_file(file.GetFullPath()); }
