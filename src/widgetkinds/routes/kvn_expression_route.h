// kvn_expression_route: the program's route between two widgets. Once per
// frame, from its source's update, it reads the source's value (0..1),
// passes it through its formula ("Expression" mode) or its drawn curve
// ("Curve" mode), clamps the result to 0..1 and sets it as the target's
// value, unless it is frozen. Its "Wire" window (drawn as a top-layer
// widget while either end shows its wire on the live editor's tab) edits
// the formula, switches the mode, resets, freezes and deletes the route.
//
// The "Route" element holds "Function" (the formula with its comment),
// "from_id" and "to_id" (each end's address, or its identifier as six
// digits), "Mode" ("Curve", only in Curve mode) and the curve's
// "SplineCurve". A "Function" that does not compile while a file is read is
// logged ("IO047") and the route keeps its formula text but sets nothing
// until a formula compiles.
//
// Threads: GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "widgetkinds/animation/kvn_splinecontrol.h"
#include "widgetkinds/routes/kvn_route_formula.h"
#include "widgets/addresses/kvn_route.h"
#include "widgets/kvn_button.h"

struct ImVec2;

class kvn_expression_route : public kvn_route, public kvn_button {
public:
    enum class route_mode { expression = 0, curve = 1 };
    static constexpr const char* default_formula = "1.0 * x";

    // services may be null (tests): receiver readers give 0, wires never
    // show and favourites are not kept.
    kvn_expression_route(kvn_route_services* services, const kvn_wptr<kvn_widget>& source,
                         const kvn_wptr<kvn_widget>& target);
    kvn_expression_route(kvn_route_services* services, const kvn_wptr<kvn_widget>& source, std::int32_t target_id,
                         std::int32_t target_load_mode);
    ~kvn_expression_route() override;

    // The mode labels, translated, in the selector's order.
    static const std::array<wxString, 2>& mode_labels();

    // ---- kvn_route
    int get_type_id() const override { return kvn_route::route_kind; }
    void evaluate() override;
    void set_expression(const wxString& text) override;
    void load_curve(const TiXmlElement& route_element, std::int32_t load_mode) override;
    void store_xml(TiXmlNode* parent) override;
    kvn_wptr<kvn_widget> get_route_source() const override { return source_; }
    // Before the route has run, a route made from a stored identifier
    // answers the widget the registry records for it now (or none).
    kvn_wptr<kvn_widget> get_route_target() const override;
    void draw() override;

    // What the formula field does with a typed text: it becomes the edit
    // text and is tried; when it compiles it is the formula, recognised and
    // written in canonical form.
    void edit(const wxString& text);
    // A template or favourite chosen in the pop-up: tried, and when it
    // compiles made the formula, recognised and written in canonical form.
    void choose(const wxString& text);
    // Compiles a candidate formula: on success it becomes the formula;
    // otherwise the last good one is compiled again. Sets expression_valid.
    void try_expression(const wxString& text);
    // Reads the linear form of the formula into base and range and writes
    // the formula in its canonical form.
    void recognise_template();
    void rebuild_expression(int form);
    // Reads the linear form of the formula into base and range and the
    // recognised flag, leaving the text as it is; the form found, if any.
    std::optional<int> read_template();

    // ---- the editor (kvn_expression_route_editor.cpp)
    void draw_wire_window(bool* open);
    void draw_expression_editor(float frame_padding, float item_width);
    void draw_wire(bool window_visible, const ImVec2& source_centre, const ImVec2& target_centre) const;
    // The reset button: in Expression mode the edit text goes back to the
    // formula, or, when it is the formula, to the default one; in Curve mode
    // the curve becomes the diagonal.
    void reset();
    // The delete button: out of both ends' lists and queued for deletion.
    void remove() { detach(); }
    void add_favourite(const std::vector<std::string>& list);
    void remove_favourite(std::size_t index);

    // ---- state
    const wxString& get_expression() const { return expression_; }
    const wxString& get_edit_text() const { return edit_text_; }
    bool is_expression_valid() const { return expression_valid_; }
    double get_base() const { return base_; }
    double get_range() const { return range_; }
    void set_base_range(double base, double range) {
        base_ = base;
        range_ = range;
    }
    bool is_template_recognised() const { return template_recognised_; }
    const std::vector<wxString>& get_templates() const { return templates_; }
    route_mode get_mode() const { return mode_; }
    void set_mode(route_mode mode) { mode_ = mode; }
    bool is_frozen() const { return frozen_ != 0; }
    void set_frozen(bool frozen) { frozen_ = frozen ? 1 : 0; }
    double get_delta() const { return delta_; }
    double get_x() const { return x_; }
    kvn_splinecontrol& curve() { return curve_; }
    std::vector<std::string>& favourites() { return favourites_; }

private:
    void init();
    // Compiles text; false with the parser's message in error.
    bool compile(const wxString& text, std::string& error);
    bool resolve_target();
    // The result for the current x; false when the formula fails.
    bool compute(double& result);

    kvn_route_services* services_;
    kvn_wptr<kvn_widget> source_;
    kvn_wptr<kvn_widget> target_;
    std::int32_t target_id_ = 0;
    std::int32_t target_load_mode_ = 0;
    bool target_by_id_ = false;

    wxString expression_;
    wxString edit_text_;
    bool expression_valid_ = true;
    double x_ = 0.0;
    double millis_ = 0.0;
    double delta_ = 0.0;
    double previous_x_ = 0.0;
    double base_ = 0.0;
    double range_ = 0.0;
    route_mode mode_ = route_mode::expression;
    kvn_splinecontrol curve_;
    bool template_recognised_ = false;
    std::vector<wxString> templates_;
    unsigned char frozen_ = 0;
    std::unique_ptr<kvn_route_formula> formula_;
    // The favourites as the pop-up last read them.
    std::vector<std::string> favourites_;
};
