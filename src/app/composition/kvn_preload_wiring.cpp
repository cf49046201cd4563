/*
 * Makes the preload canvas and bank as a pair, draws them in the editor's Preload tab and takes
 * them down again. The services member ties them together: both are constructed with it, and
 * attach then tells it the editor, the canvas and the bank. Receivers have to be attached before
 * the bank is made, or there is no trigger panel. Teardown first withdraws what the editor refers
 * to, then destroys the bank ahead of the canvas.
 */
#include "app/composition/kvn_preload_wiring.h"

#include "app/composition/kvn_keystone_wiring.h"
#include "editor/iomap/kvn_programmablemap.h"
#include "editor/kvn_editor.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "io/kvn_io_receivers.h"
#include "preload/kvn_preloadbank.h"
#include "preload/kvn_preloadscanvas.h"
#include "showfile/kvn_show_parts.h"

kvn_preload_wiring::kvn_preload_wiring(kvn_config& config, kvn_modal_dialogs& dialogs, kvn_track_wiring& tracks,
                                       kvn_track_services& track_services, kvn_clip_services& clip_services,
                                       const kvn_built_engine_objects& built, kvn_keystone_wiring* keystone)
    : config_(config),
      dialogs_(dialogs),
      services_(config, tracks, track_services, clip_services, built, keystone),
      keystone_(keystone) {
    // The keystone wiring is handed the address of a member, so the destructor has to take it
    // back; the keystone wiring must therefore still exist at that time.
    if (keystone_) keystone_->attach_preloads(&services_);
}

kvn_preload_wiring::~kvn_preload_wiring() {
    trigger_panel_.reset();
    if (keystone_) keystone_->attach_preloads(nullptr);
}

kvn_preloadbank* kvn_preload_wiring::bank() const { return bank_.target(); }

kvn_preloadscanvas* kvn_preload_wiring::canvas() const { return canvas_.target(); }

void kvn_preload_wiring::draw_tab(const kvn_rect& imgui_rect) {
    // The places' window first, the bank's modal pop-ups over it: a window
    // that appears after a modal in the modal's first frame stops ImGui (a
    // show load that opens "Loading Preload Media" shows the places anew).
    if (kvn_preloadscanvas* made = canvas()) made->draw_panel(imgui_rect);
    if (kvn_preloadbank* made = bank()) made->draw_panel();
    if (trigger_panel_) {
        // A floating window over the tab's lower right quarter at first.
        ImGui::SetNextWindowPos(
            ImVec2(imgui_rect.x1 + imgui_rect.width() / 2.0f, imgui_rect.y1 + imgui_rect.height() / 2.0f),
            ImGuiCond_FirstUseEver);
        // FirstUseEver lets a place and size the user chose win over these. For a tab at (0, 100)
        // of 800 x 600, the first position is (400, 400) and the first size 400 x 300.
        ImGui::SetNextWindowSize(ImVec2(imgui_rect.width() / 2.0f, imgui_rect.height() / 2.0f), ImGuiCond_FirstUseEver);
        trigger_panel_->draw_imgui_panel();
    }
}

void kvn_preload_wiring::make_editor_bank(kvn_editor& editor) {
    if (bank()) return;
    canvas_ = kvn_wptr<kvn_preloadscanvas>(new kvn_preloadscanvas(services_.config(), services_, services_));
    bank_ = kvn_wptr<kvn_preloadbank>(new kvn_preloadbank(config_, services_, dialogs_));
    // Both objects got the services before these knew either of them. This closes the circle ahead
    // of rebuild_places.
    services_.attach(&editor, canvas(), bank());
    // One place for each grid cell: 8 columns and 4 rows give 32.
    const std::int32_t count =
        config_.get(kvn_settings::windows_misc_preload_cols) * config_.get(kvn_settings::windows_misc_preload_rows);
    bank()->rebuild_places(count);
    editor.set_tab_content(kvn_editor::preload, this);
    editor.show_parts().install(kvn_show_part::preload_bank, bank());
    // The devices are looked up once, here; receivers attached later do not reach a panel that is
    // already made.
    if (receivers_)
        trigger_panel_ = std::make_unique<kvn_programmablemap>(config_, receivers_->find("keyboard"),
                                                               receivers_->find("midi"), receivers_->find("dmx"));
}

void kvn_preload_wiring::destroy_editor_bank(kvn_editor& editor) {
    kvn_preloadbank* made = bank();
    if (!made) return;
    trigger_panel_.reset();
    // Content that someone else has since put in the tab is left alone.
    if (editor.get_tab_content(kvn_editor::preload) == this) editor.set_tab_content(kvn_editor::preload, nullptr);
    // The show parts are given the bank's pointer to remove, so this comes before the bank is
    // destroyed.
    editor.show_parts().remove(kvn_show_part::preload_bank, made);
    bank_.destroy_target();
    if (kvn_preloadscanvas* places = canvas()) places->destroy_places();
    canvas_.destroy_target();
    // Cleared last, so the services keep their editor during the teardown and hold no pointer to
    // the destroyed pair afterwards.
    services_.attach(nullptr, nullptr, nullptr);
}
