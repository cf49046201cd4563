// kvn_programmablemap: the "Trigger" panel (the IO programming map). A tab
// for each of the keyboard, the MIDI and the DMX receiver shows the
// device's picture with its keys as controls: clicking or moving one
// simulates the key, a key lights when its events arrive, shows whether it
// is mapped (and the preview of a mapped preload or patch), takes widgets
// dropped on it as new mapping lines and, dragged onto the status field,
// removes its lines. On the DMX tab "ReSync" posts every mapped channel's
// last value again, so that the widgets take up the console's state.
//
// Widget kind 18; its name is "Drag-Drop IO Programming Map". The pages are
// made once, with the panel: a changed "io_map" setting or skin takes effect
// when the panel is made again.
//
// GUI thread only, inside the ImGui frame.
#pragma once
#include <imgui.h>

#include <memory>
#include <vector>

#include <wx/string.h>

#include "editor/iomap/kvn_mappage.h"
#include "imgui/docking/t_kvn_imgui_sizer_member_base.h"
#include "widgets/kvn_widget.h"

class kvn_config;
class kvn_iobase;

class kvn_programmablemap : public kvn_widget, public t_kvn_imgui_sizer_member_base {
public:
    static constexpr int kind = 18;
    // The ReSync button's target index (the page choice has 0).
    static constexpr std::int32_t resync_index = 1;
    static constexpr ImGuiWindowFlags window_flags = 24;

    // Any receiver may be null (its tab is then empty); they outlive the
    // panel.
    kvn_programmablemap(kvn_config& config, kvn_iobase* keyboard, kvn_iobase* midi, kvn_iobase* dmx);
    ~kvn_programmablemap() override;

    int get_type_id() const override { return kind; }
    // The panel's window with its tabs.
    void draw_imgui_panel();
    void draw() override {}
    // The ReSync button's notification (kind 1, index 1).
    void receive_notification(const t_widget_notification& notification) override;
    // The receiver of the chosen tab posts its mapped keys' last events
    // again.
    void resync();

    const std::vector<std::unique_ptr<kvn_mappage>>& pages() const { return pages_; }
    const std::vector<wxString>& page_names() const { return page_names_; }
    std::size_t selection() const { return selection_; }
    // Opens the page's tab at the next drawing (an index past the pages
    // is ignored).
    void select_page(std::size_t index);
    // True when the page's tab shows the ReSync button (receivers with key
    // ranges: DMX).
    static bool shows_resync(const kvn_mappage& page);

private:
    void draw_page(kvn_mappage& page);
    void draw_facet(kvn_io_map_facet& facet, ImVec2 origin, ImVec2 size);
    void draw_facet_control(kvn_io_map_facet& facet, const std::string& label, ImVec2 size);

    std::vector<std::unique_ptr<kvn_mappage>> pages_;
    std::vector<wxString> page_names_;
    std::size_t selection_ = 0;
    bool select_pending_ = false;
};
