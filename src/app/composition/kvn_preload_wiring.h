// The preload bank in the application: the editor makes the one bank as
// the content of its Preload tab (through its shell, from its constructor)
// and destroys it when it goes. The wiring makes the preloads canvas with
// its places (as many as the settings "/windows/misc/preload" cols x rows,
// or one per track and layer in DMX fixture mode) and the bank over it;
// the bank fills the show file's preload part and is the show's bank for
// remote control.
//
// GUI thread only.
#pragma once
#include <memory>

#include "app/composition/kvn_app_preload_services.h"
#include "editor/kvn_editor_tab_content.h"
#include "foundation/refs/kvn_wptr.h"

class kvn_built_engine_objects;
class kvn_clip_services;
class kvn_config;
class kvn_modal_dialogs;
class kvn_editor;
class kvn_keystone_wiring;
class kvn_io_receivers;
class kvn_preloadbank;
class kvn_programmablemap;
class kvn_preloadscanvas;
class kvn_track_services;
class kvn_track_wiring;

class kvn_preload_wiring : private kvn_editor_tab_content {
public:
    // The settings store, the modal dialogs, the three wirings and services
    // and the built engine objects (whose widget registry the bank enters
    // its addresses in) outlive this object.
    // The keystone wiring (when given) answers the mapping elements and
    // asks which of them the preloads name.
    kvn_preload_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                       kvn_track_services& track_services, kvn_clip_services& clip_services,
                       const kvn_built_engine_objects& built, kvn_keystone_wiring* keystone = nullptr);
    ~kvn_preload_wiring() override;
    kvn_preload_wiring(const kvn_preload_wiring&) = delete;
    kvn_preload_wiring& operator=(const kvn_preload_wiring&) = delete;

    // Makes the canvas and the bank, hands the bank to the editor's Preload
    // tab and to the show parts (nothing when it exists).
    void make_editor_bank(kvn_editor& editor);
    // Takes the bank out of the editor and the show parts and destroys it
    // with its places.
    void destroy_editor_bank(kvn_editor& editor);

    // While they exist, else null.
    kvn_preloadbank* bank() const;
    kvn_preloadscanvas* canvas() const;
    // The receivers whose devices the "Trigger" panel shows (the keyboard,
    // MIDI and DMX ones, found by name when the bank is made); attached by
    // the composition before the bank is made. Null: no panel.
    void attach_receivers(kvn_io_receivers* receivers) { receivers_ = receivers; }
    // The "Trigger" panel while the bank exists, else null.
    kvn_programmablemap* trigger_panel() const { return trigger_panel_.get(); }
    // The bank's and the preloads' answers (the playlist attaches its
    // Clip Trigger cells there).
    kvn_app_preload_services& services() { return services_; }

private:
    // The Preload tab: the canvas, the bank's pop-ups, the "Trigger" panel.
    void draw_tab(const kvn_rect& imgui_rect) override;

    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    kvn_app_preload_services services_;
    kvn_keystone_wiring* keystone_;
    kvn_wptr<kvn_preloadscanvas> canvas_;
    kvn_wptr<kvn_preloadbank> bank_;
    kvn_io_receivers* receivers_ = nullptr;
    // Made and destroyed with the bank.
    std::unique_ptr<kvn_programmablemap> trigger_panel_;
};
