// kvn_panel: the program's rectangular OpenGL panel, base of the file
// browser and embedded in the editor, the master output widget and clips.
//
// It carries a vertical scrollbar along the inside of its right edge (shown
// only while the panel is more than 100 pixels high) whose value it turns
// into a scroll position (0 at the top, 1 at the bottom; scroll_to moves
// there in 100 ms of engine time), and a resizer handle at its lower right
// corner with which the user enlarges the panel to the right and downwards:
// never below the size the owner last set (set_x2, set_y2, set_bbox) and
// never beyond max_rect (its x2 is the largest right edge, its y1 the
// lowest lower edge). Each lock keeps one edge where it is; with both the
// handle is not drawn. Every notification the panel gets is passed on to
// its target as (target index, 0, 0, kind).
//
// Kind number 24. Needs a widget registry (the resizer refers to the panel)
// and a registered main frame (the resizer's DPI scale); drawing a
// scrollbar longer than 150 pixels needs the skin atlas. GUI thread only.
#pragma once
#include "foundation/math/kvn_color.h"
#include "foundation/math/kvn_rect.h"
#include "widgetkinds/kvn_scrollbar.h"
#include "widgets/kvn_widget.h"
#include "widgets/pivots/kvn_panelresizerpivot.h"

class kvn_panel : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::panel;
    // The resizer's target index.
    static constexpr std::int32_t resizer_index = 0;
    // Screen height in pixels up to which no scrollbar is drawn.
    static constexpr float scrollbar_min_height_px = 100.0f;
    static constexpr double scroll_duration_ms = 100.0;
    static constexpr kvn_color default_panel_colour{0.25f, 0.25f, 0.25f, 1.0f};

    // Throws "No strong pointer yet" without a widget registry.
    kvn_panel();
    ~kvn_panel() override = default;

    int get_type_id() const override { return kind; }
    // The owner's sizes: each also becomes the minimum of the resizer and
    // moves the resizer to the lower edge.
    void set_x2(float x) override;
    void set_y2(float y) override;
    kvn_rect& set_bbox(const kvn_rect& r) override;
    // The box, the scrollbar and the resizer.
    void draw() override;
    // A drag of the resizer (index 0, kind -1) resizes within the limits;
    // every notification then goes on to the target.
    void receive_notification(const t_widget_notification& n) override;

    // 0 at the top, 1 at the bottom.
    float get_scroll_position() const;
    // Scrolls smoothly to p (clamped to 0..1) within 100 ms of engine time.
    // A NaN leaves the scroll position alone.
    void scroll_to(float p);
    // The width is the one the owner set.
    bool is_initial_width() const;
    // Back to the owner's width.
    void restore_initial_width();
    // Keeps x1 and y2 and takes the size of max_rect; returns the height.
    float apply_max_size();

    kvn_scrollbar& get_scrollbar() { return scrollbar; }
    kvn_panelresizerpivot& get_resizer() { return resizer; }
    const kvn_rect& get_initial_rect() const { return initial_rect; }

    // Owners set these directly.
    bool show_scrollbar = true;
    bool lock_width = false;
    bool lock_height = false;
    kvn_rect max_rect{-1000.0f, -1000.0f, 1000.0f, 1000.0f};
    // Offered to derived panels; the panel itself draws nothing with it.
    kvn_color panel_colour = default_panel_colour;

protected:
    kvn_scrollbar scrollbar;
    kvn_panelresizerpivot resizer;
    kvn_rect initial_rect;

private:
    void follow_resizer();
    void draw_scrollbar();
    void draw_resizer();
    void place_resizer_at_lower_edge() { resizer.set_y(bbox.y1); }
};
