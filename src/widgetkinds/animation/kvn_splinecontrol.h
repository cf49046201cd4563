// kvn_splinecontrol: an editable function y = f(x) on the unit square, a row
// of pivots ascending strictly in x and a curve type (Akima, Bezier,
// Catmull, Linear, Flat) with a loop mode (hold, repeat, ping-pong). Owners
// evaluate it every frame; it is stored as a "SplineCurve" element inside
// their own elements, in its undo states and in "*.kvncurve" files.
//
// The curve creates its pivots (registry-owned, not standalone, clamped to
// the unit square, target index 49) and hands them to the registry's queued
// top-layer removal when they go. Bezier and Catmull follow the pivot order
// and spacing, not the pivots' x values.
//
// Notifications to the target: 50 while an ImGui handle moves a pivot, 51
// after a change of the curve, 53 after a curve-type choice, and the pivots'
// other kinds unchanged (47 among them).
//
// Kind number 41. GUI thread only; no lock of its own.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <tinyxml.h>
#include <wx/string.h>

#include "foundation/math/kvn_vec3_curve.h"
#include "widgetkinds/kvn_position_cache.h"
#include "widgetkinds/kvn_zoompanctrl.h"
#include "widgets/kvn_button.h"
#include "widgets/kvn_widget.h"
#include "widgets/pivots/kvn_pivot.h"
#include "widgets/undo/kvn_undoable.h"

class kvn_modal_dialogs;

class kvn_splinecontrol : public kvn_undoable<TiXmlElement>, public virtual kvn_widget {
public:
    static constexpr int kind = 41;
    static constexpr std::int32_t pivot_index = 49;
    static constexpr std::int32_t zoom_index = 52;
    static constexpr float kind_handle_moving = 50.0f;
    static constexpr float kind_changed = 51.0f;
    static constexpr float kind_type_chosen = 53.0f;
    static constexpr float no_position = -33.0f;
    // Each evaluation cache holds at most this many positions.
    static constexpr std::size_t cache_limit = kvn_position_cache<float>::slot_count;
    // A curve file or element brings at most this many pivots.
    static constexpr std::size_t pivot_limit = 1024;

    enum curve_type_number : std::int32_t { akima = 0, bezier = 1, catmull = 2, linear = 3, flat = 4 };
    enum loop_mode_number : std::int32_t { loop_hold = 0, loop_repeat = 1, loop_pingpong = 2 };

    using point = std::pair<double, double>;
    using point_list = std::vector<point>;

    struct reset_state_t {
        point_list points;
        std::uint32_t loop_mode = 0;
        std::uint32_t curve_type = 0;
    };

    // The five points on the diagonal, hold, Catmull.
    kvn_splinecontrol();
    explicit kvn_splinecontrol(const point_list& points);
    ~kvn_splinecontrol() override;
    kvn_splinecontrol(const kvn_splinecontrol&) = delete;
    kvn_splinecontrol& operator=(const kvn_splinecontrol&) = delete;

    static const std::array<const char*, 5>& type_names();

    // ---- the curve ---------------------------------------------------------
    void set_curve(const point_list& points, std::int32_t loop, std::int32_t type);
    void rebuild_curve();
    void reset_curve();
    void set_loop_mode(std::int32_t mode);
    std::int32_t get_loop_mode() const { return loop_mode; }
    void set_curve_type(std::int32_t type);
    std::int32_t get_curve_type() const { return curve_type; }
    void set_position(float value) { position = value; }
    float get_position() const { return position; }
    const reset_state_t& get_reset_state() const { return reset_state; }

    // ---- evaluation ----------------------------------------------------------
    point evaluate(double x);
    float evaluate_y(double x);
    // The mapped position (loop mode) of x inside the pivots' span.
    double wrap_position(double x) const;
    std::size_t cached_positions() const { return value_cache.size() + y_cache.size(); }

    // ---- pivots ----------------------------------------------------------------
    const std::vector<kvn_wptr<kvn_pivot>>& get_pivots() const { return pivots; }
    point_list pivot_points() const;
    // A new registry-owned pivot with this curve as its target.
    virtual kvn_wptr<kvn_pivot> create_pivot();
    void clear_pivots();
    void constrain_pivots();
    void insert_pivot(point at);
    void set_or_insert_pivot(point at);
    void remove_selected_pivots();
    float next_pivot(float x);
    float previous_pivot(float x);
    void match_flat_ends();
    // Moves the selected pivots of this curve to the value given in the
    // owner's units (the y range; the x range with x_axis). Nothing moves
    // with equal range ends or with none of this curve's pivots selected.
    void set_selected_pivot_value(double value, bool x_axis);
    bool has_selected_pivot() const;

    // ---- samples for the ImGui plot ------------------------------------------
    // Samples for a plot window width_px wide (about one every two pixels,
    // in steps of 15; none below 30 pixels).
    std::vector<float> get_points(float width_px);
    static std::int32_t sample_count(float width_px);

    // ---- labels ----------------------------------------------------------------
    void set_x_range(point range);
    void set_y_range(point range);
    point get_x_range() const { return x_range; }
    point get_y_range() const { return y_range; }
    void set_axis_labels(bool time_labels, bool value_labels);
    void update_middle_labels();
    void update_axis_labels();
    static wxString format_axis_value(double value);
    bool labels_are_dirty() const { return labels_dirty; }
    bool middle_labels_shown() const { return show_middle_labels; }
    // Value minimum, middle, maximum, time minimum, middle, maximum.
    const std::array<wxString, 6>& label_texts() const { return labels; }
    wxString x_caption;
    wxString y_caption;

    // ---- the OpenGL drawing (kvn_splinecontrol_draw.cpp) ----------------------
    // draw_gl with editing and no passive curves.
    void draw() override;
    // One frame in the widget tree: the scrub area, the box outline, the
    // passive curves (vertex lists laid out as gl_vertices, drawn grey) and
    // the curve (yellow inside the pivots' span, white outside), and while
    // editing the pivot handles, the position line and the label strips.
    void draw_gl(bool editing, const std::vector<std::vector<float>>& passive_curves);
    void rebuild_gl_vertices();
    // Moves set the position from the scrub area, a release clears the pivot
    // selection, a right press places the popup mouse position.
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    const std::vector<float>& get_gl_vertices() const { return gl_vertices; }
    void show_zoom_control(bool on) { zoom_control_shown = on; }
    // Made at first use (it needs the main frame): zoom 0.8 in both axes.
    kvn_zoompanctrl& get_zoom_control();

    // ---- widget operations ---------------------------------------------------
    int get_type_id() const override { return kind; }
    void receive_notification(const t_widget_notification& notification) override;
    void notify_target(float notification_kind);
    void store_xml(TiXmlNode* parent) override;
    void load_xml(const TiXmlElement* node, std::int32_t load_mode) override;
    void undo() override { kvn_undoable::undo(); }
    void redo() override { kvn_undoable::redo(); }

    // ---- undo states -----------------------------------------------------------
    TiXmlElement get_undo_state() override;
    void set_undo_state(TiXmlElement state) override;
    std::size_t undo_state_count() const { return undo_history.size(); }
    std::int32_t undo_state_position() const { return undo_position; }

    // ---- curve files -----------------------------------------------------------
    // Asks for a file name (and, for an existing file, whether to replace
    // it) and writes the curve atomically; failures are reported. True when
    // a file was written.
    bool export_curve(kvn_modal_dialogs& dialogs);
    bool export_curve_to(const wxString& path);
    // Asks for a curve file and loads it; an unreadable file or a wrong
    // root is reported and changes nothing. True when a curve was loaded.
    bool import_curve(kvn_modal_dialogs& dialogs);
    bool import_curve_from(const wxString& path);

    // ---- the ImGui editor (kvn_splinecontrol_imgui.cpp) ----------------------------
    // One frame of the editor inside the current ImGui window. A size
    // component <= 0 takes the available region. Without editing no labels,
    // handles or position line are drawn and the mouse leaves the position.
    void draw_imgui(const wxString& id_prefix, std::pair<float, float> size, bool editing,
                    const std::vector<std::vector<float>>& passive_curves, bool* position_changed);
    void draw_curve_popup();
    void draw_set_value_menu();
    // The popup's selectable entries and submenus, in order, with the id
    // number after "##" and whether each is enabled now.
    struct popup_entry {
        int id;
        const char* text;
        bool enabled;
    };
    std::vector<popup_entry> curve_popup_entries() const;
    // What choosing a popup entry does (a curve type for 2023 is chosen_type).
    void run_popup_entry(int id, int chosen_type = 0);
    kvn_splinecontrol::point get_popup_mouse_position() const { return popup_mouse_position; }
    void set_popup_mouse_position(point at) { popup_mouse_position = at; }

    // The process-wide request to open the curve popup at the next ImGui
    // drawing (a right click on a pivot handle).
    static bool popup_request;

protected:
    // Records an undo state when an undo history is installed (owners made
    // outside the main program's history record none).
    void record_state(kvn_undo_mode mode);
    void reset_zoom_control();
    void apply_rebuild_rules();
    // The label strips and texts left of and below the curve area (pixel
    // margins b and c of a widget drawn screen_w x screen_h pixels).
    void draw_label_strips(double b, double c, double screen_w, double screen_h);
    void draw_value_labels(double c, double screen_h, float font_size);
    void draw_time_labels(double b, double screen_w, float font_size);
    void empty_caches();
    void mark_dirty();
    // Reads the pivots of a "SplineCurve" element into a new list; throws
    // on a failing pivot (the new pivots are then removed again).
    std::vector<kvn_wptr<kvn_pivot>> read_pivots(const TiXmlElement& curve, std::int32_t load_mode);
    void load_curve_element(const TiXmlElement& node, const TiXmlElement& curve, std::int32_t load_mode);
    bool has_pivot_selected(const kvn_wptr<kvn_pivot>& pivot) const;
    void refresh_table();
    float evaluate_table(double m);
    // The y at x from the table and its ends (some pivots).
    float evaluate_uncached(double x);

    std::vector<float> samples;
    bool zoom_control_shown = false;
    std::unique_ptr<kvn_zoompanctrl> zoom_control;
    kvn_button scrub_area;
    std::int32_t loop_mode = 0;
    std::int32_t curve_type = catmull;
    bool vertices_dirty = true;
    bool samples_dirty = true;
    bool table_dirty = true;
    std::vector<kvn_wptr<kvn_pivot>> pivots;
    std::vector<float> gl_vertices;
    kvn_position_cache<point> value_cache;
    kvn_position_cache<float> y_cache;
    std::unique_ptr<vec3_curve> table;
    // The ends of the span as the table was built: first x, first y, last
    // x, last y.
    std::array<float, 4> table_ends{};
    reset_state_t reset_state;
    float position = no_position;
    point x_range{0.0, 1.0};
    point y_range{0.0, 1.0};
    double middle_y_value = 0.0;
    double middle_x_value = 0.0;
    bool show_middle_labels = false;
    bool labels_dirty = true;
    bool show_time_labels = false;
    bool show_value_labels = false;
    std::array<wxString, 6> labels;
    point popup_mouse_position{0.0, 0.0};
};
