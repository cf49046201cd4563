// kvn_layermanager: the number of layer slots per track, and the widget
// behind the Layers panel (widget kind 6), which shows the layers of the
// active track. Values and IO events select layers on the active track (on
// every track in fixture mode); the preview buttons, one per slot, move,
// select and delete layers when released over each other or the status
// field; dropping it onto a patch or the set asks the set for a snapshot.
//
// The composition makes one after the track manager, whose active track it
// shows, and keeps it until the main canvas shuts down. GUI thread only.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "clips/addresses/kvn_address_layermanager.h"
#include "foundation/refs/kvn_wptr.h"
#include "imgui/docking/kvn_imgui_divider_state.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"

class kvn_config;
class kvn_layerpreviewbutton;
class kvn_track_services;
class kvn_trackmanager;

class kvn_layermanager : public virtual kvn_widget,
                         public kvn_address_layermanager,
                         public t_kvn_imgui_sizer_member_base {
public:
    static constexpr int kind = 6;

    // The services and the track manager must outlive the manager.
    kvn_layermanager(kvn_track_services& services, kvn_trackmanager& tracks);
    ~kvn_layermanager() override;
    kvn_layermanager(const kvn_layermanager&) = delete;
    kvn_layermanager& operator=(const kvn_layermanager&) = delete;

    int get_type_id() const override { return kind; }
    static int default_layer_count() { return 8; }

    // The layer slots of every track: /windows/misc/ layer_count (default
    // 8, a negative value counts as 0), capped so that four varying floats
    // per layer fit GL_MAX_VARYING_FLOATS and one texture unit per layer
    // fits GL_MAX_TEXTURE_IMAGE_UNITS (logged as P002; a limit the driver
    // does not report, 0, caps nothing), asked through the GL dispatch
    // table. Read from the store at the first call, with the GL context
    // current, and kept for the run; the track that makes its slots and the
    // layer manager read it.
    static int layer_count(kvn_config& config);
    // The count read; default_layer_count() while none was read.
    static int layer_count();
    // Tests: forgets the count read.
    static void forget_layer_count();

    float get_value() const override;
    void setValue(float value) override;
    // The raw value, truncated, is a 0-based slot index.
    void set_value_from(const kvn_io_event& event) override;
    // Acts on the active track (throws "Null pointer" without one): a number
    // x > 0 selects a layer (below 1 by fraction of the layer count, from 1
    // on by 1-based number; 0 or less does nothing); "clear" removes its
    // layers; "select" with "layer<m>" selects layer m. Letter case is
    // ignored; anything else goes to the widget base.
    bool osc_message(const kvn_osc_received_message& message, const std::string& id) override;
    // The active track's selected layer index (-33 for none), "layer" with
    // that index, the layer count, "layer1,layer2,...," and an array of one
    // boolean per slot: a layer there with its Chain toggle on. Throws
    // without an active track.
    void osc_append_reply(kvn_osc_reply& reply) override;
    bool drop_files(const std::set<wxString>& names) override;
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    bool accept_drop(const kvn_wptr<kvn_widget>& widget, std::int32_t index);
    void receive_notification(const t_widget_notification& notification) override;

    const std::vector<kvn_wptr<kvn_layerpreviewbutton>>& get_preview_buttons() const { return preview_buttons; }
    // Dragged onto another widget (the set, a patch): accept_drop.
    bool dropped_on(const kvn_wptr<kvn_widget>& target, std::uint32_t value) override;

    // ---- the Layers panel (kvn_layermanager_panel.cpp) ---------------------------
    // The panel's window (grey background) with draw_panel.
    void draw() override;
    // The active track's selected layer in a view to drag and scale, its
    // controls, the footer, and the list of every slot. Without an active
    // track the empty form: no view, an empty list, a disabled footer.
    void draw_panel();
    // Every slot, highest on top: a click selects, a drag moves the layer,
    // a right click offers "Delete layer", a free row takes a dropped clip.
    void draw_layer_list();
    // One row of the list; the label is the slot's number. True when the
    // row's chain toggle changed.
    bool draw_layer_row(const wxString& label, float width);
    // The footer: info_text and the selected layer's delete button (a
    // disabled one without); true when the delete button was clicked.
    bool draw_info_text();
    // "Track 2 : Layer 4 : intro" for the selected layer (the media's name
    // only when its clip has media); empty without a selected layer.
    wxString info_text() const;

    // kvn_address_layermanager
    std::int32_t get_layers_per_track() const override { return layer_count(); }
    const kvn_address_trackmanager& get_address_tracks() const override;

private:
    kvn_track_services& services;
    kvn_trackmanager& tracks;
    std::vector<kvn_wptr<kvn_layerpreviewbutton>> preview_buttons;

    // ---- the Layers panel's state (kept for the run) ----------------------------
    // A clip (or its fade-in) dropped onto the free slot.
    void take_dropped_clip(int slot);
    kvn_imgui_divider_state content_divider;
    int list_target = -33;
    int list_source = -33;
    ImVec2 list_row_size{0.0f, 0.0f};
    std::vector<int> list_gaps;
    wxArrayString list_labels;
    // The list shows its bottom end (slot 0) until the pointer first enters it.
    bool list_scroll_request = true;
};
