// The keystone file of the editor, its element factory and its animation
// controller.
#include <memory>
#include <vector>

#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_file_host.h"
#include "keystone/kvn_keystone2_services.h"
#include "keystone/kvn_keystone2pivot.h"
#include "keystone/kvn_keystone_element_factory.h"
#include "keystone/kvn_keystone_file.h"
#include "widgetkinds/kvn_animationcontroller.h"
#include "widgets/kvn_selectablepivot.h"

kvn_keystone_element_factory& kvn_keystone2::element_factory() {
    if (!factory_) factory_ = std::make_shared<kvn_keystone_element_factory>(registry, *this);
    return *factory_;
}

kvn_wptr<kvn_keystone2element> kvn_keystone2::create_element_by_xml_name(const std::string& name) {
    return element_factory().create(name);
}

kvn_keystone_file& kvn_keystone2::keystone_file() {
    if (!file_) {
        file_host_ = std::make_shared<kvn_keystone2_file_host>(*this);
        file_ = std::make_shared<kvn_keystone_file>(*file_host_);
        file_->set_window_setup(window_setup_);
    }
    return *file_;
}

kvn_animationcontroller& kvn_keystone2::animation_controller() {
    if (!animation_) {
        animation_ = std::make_shared<kvn_animationcontroller>(&services().dialogs());
        // The controller's "Set Selection" takes the selected keystone pivots.
        animation_->set_selection_source([] {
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
    window_setup_ = setup;
    if (file_) file_->set_window_setup(setup);
}

bool kvn_keystone2::write_file(const wxString& path) {
    kvn_keystone_file& file = keystone_file();
    file.save_output_layout = save_output_layout;
    file.save_monitor_positions = save_monitor_positions;
    return file.write_file(path);
}

bool kvn_keystone2::read_file(const wxString& path) { return keystone_file().read_file(path); }

bool kvn_keystone2::check_file(const wxFileName& file) { return keystone_file().check_file(file.GetFullPath()); }

bool kvn_keystone2::save_file(wxFileName file) { return write_file(file.GetFullPath()); }

bool kvn_keystone2::load_file(wxFileName file) { return read_file(file.GetFullPath()); }
