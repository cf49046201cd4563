// kvn_preloadspacebase: one numbered place of the preload bank (widget kind
// 45). It owns its preload clip for its whole life and a button, the face of
// a place without media. It is closed normally and open while its preload is
// edited; while open it records every widget whose value is set, and on
// closing hands the preload addresses among them to the multi-edit group,
// which copies those values to the other selected preloads.
//
// The place is made and destroyed by the preloads canvas. GUI thread only.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "widgets/kvn_preloadbutton.h"
#include "widgets/kvn_widget.h"

class kvn_eventlistener_preload;
class kvn_preloadclip;
class kvn_preload_multi_edit_group;
class kvn_preloadscanvas;
class kvn_preloadtab;

class kvn_preloadspacebase : public kvn_widget {
public:
    static constexpr int kind = 45;
    // Notification target indexes: the button and the preload open the
    // place, the preload's place button ("Close Preview") closes it.
    static constexpr int index_button = 0;
    static constexpr int index_preload = 1;
    static constexpr int index_close = 2;

    // Takes the preload (not null); the group outlives the place.
    kvn_preloadspacebase(std::unique_ptr<kvn_preloadclip> preload, kvn_preload_multi_edit_group& group);
    ~kvn_preloadspacebase() override;

    int get_type_id() const override { return kind; }
    void receive_notification(const t_widget_notification& notification) override;

    virtual bool is_open() const { return open_flag; }
    virtual void set_multi_edit_mark(bool mark) { multi_edit_mark = mark; }
    bool has_multi_edit_mark() const { return multi_edit_mark; }

    void open();
    // Hands the changes made while open to the multi-edit group, then
    // closes the preload.
    void close();

    kvn_preloadclip& get_preload() const { return *preload; }
    kvn_preloadbutton& get_button() { return button; }
    // The preload's place index (from 0).
    int get_index() const;
    bool has_media() const;
    // The display name (title, else media name); a single blank without.
    wxString get_name_text() const;
    // The clip's length in milliseconds.
    float get_length() const;
    // The length in frames as hours:minutes:seconds:frame; a single blank
    // without media or without a frame duration.
    wxString get_length_text() const;
    // The media's width and height; both 0 without media.
    std::pair<float, float> get_media_size() const;
    // The media's kind number; kvn_media_kind::not_a_media without media.
    int get_media_kind() const;
    // The name of a media kind for the list view (empty for none).
    static wxString media_kind_name(int kind);
    // "1280x720", or a blank without a size.
    wxString get_size_text() const;
    void set_preview_layer(bool on);

    // ---- drawing (in the Preload panel, kvn_preloadspacebase_draw.cpp) ------
    // The place as a square icon of edge size; true when clicked.
    bool draw_icon(float size, kvn_preloadscanvas& canvas, kvn_preloadtab& tab);
    // The place as a row of the list table; true when clicked.
    bool draw_list_row(kvn_preloadscanvas& canvas, kvn_preloadtab& tab);
    // The items of the place's context menu.
    // The Copy/Move/Swap pop-up while another preload was dropped here.
    void draw_drop_choice(kvn_preloadscanvas& canvas);
    void context_menu(kvn_preloadscanvas& canvas, kvn_preloadtab& tab, bool opening);
    // The menu's Copy, Copy Partial, Paste and Paste Partial.
    void clipboard_menu_items(kvn_preloadscanvas& canvas);
    // Band bookkeeping for the band rectangle (x1, y1, x2, y2).
    void band_test(kvn_preloadscanvas& canvas, const float (&band)[4]);
    // The selection state to draw: the band's prediction while under the
    // band, else the selection after a pending toggle is applied.
    bool resolve_selected(kvn_preloadscanvas& canvas);
    // The addresses recorded since the place opened (for the multi-edit
    // group); empty while closed.
    std::vector<std::string> recorded_addresses() const;

private:
    kvn_preloadbutton button;
    std::unique_ptr<kvn_preloadclip> preload;
    kvn_preload_multi_edit_group& multi_edit;
    bool open_flag = false;
    bool multi_edit_mark = false;
    std::shared_ptr<kvn_eventlistener_preload> listener;
    bool band_prediction = false;
    bool in_band = false;
    bool toggle_pending = false;

    // A drag that starts here carries this place alone.
    void select_on_drag(kvn_preloadscanvas& canvas);
    // Closes the current place and opens this one.
    void open_from_click(kvn_preloadscanvas& canvas);
    void draw_drag_source();
    void draw_missing_media(float size);
};
