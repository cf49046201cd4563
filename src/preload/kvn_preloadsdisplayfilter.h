// kvn_preloadsdisplayfilter: one display filter of a Preload tab. It tests
// one property of a place (media kind, length, media width or height, use by
// a Clip Trigger cell of the playlist's active grid, or its tags against
// regular expressions) and includes or excludes the places that satisfy it.
// The stored condition ("Less than") inverts every criterion, and "Exclude"
// inverts the answer again. A criterion outside 0..5 tests as Type.
//
// Tag patterns are compiled once per change of the tag text or of the
// criterion; a pattern that does not compile matches nothing (logged once).
// A tag text longer than the editor's buffer is cut to 2047 bytes at a
// character boundary (logged once).
//
// GUI thread only.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class TiXmlElement;
class wxRegEx;
class kvn_preloadsdisplayfilter_list;
class kvn_preloadspacebase;

class kvn_preloadsdisplayfilter {
public:
    // Criteria (filter_by).
    static constexpr int by_type = 0;
    static constexpr int by_length = 1;
    static constexpr int by_width = 2;
    static constexpr int by_height = 3;
    static constexpr int by_in_playlist = 4;
    static constexpr int by_tag = 5;
    // Conditions (val_if_cond) and modes (filter_mode).
    static constexpr int less_than = 0;
    static constexpr int more_than = 1;
    static constexpr int include = 0;
    static constexpr int exclude = 1;
    // The most bytes of UTF-8 a tag text keeps (the editor's buffer less
    // its terminating zero).
    static constexpr std::size_t tag_text_limit = 2047;
    // The Length editor's upper bound: 24 hours.
    static constexpr int length_limit_ms = 86400000;

    explicit kvn_preloadsdisplayfilter(kvn_preloadsdisplayfilter_list& owner);
    ~kvn_preloadsdisplayfilter();
    kvn_preloadsdisplayfilter(const kvn_preloadsdisplayfilter&) = delete;
    kvn_preloadsdisplayfilter& operator=(const kvn_preloadsdisplayfilter&) = delete;

    bool is_active() const { return active; }
    void set_active(bool on) { active = on; }
    int get_var_length() const { return var_length; }
    void set_var_length(int ms) { var_length = ms; }
    int get_var_width() const { return var_width; }
    void set_var_width(int pixels) { var_width = pixels; }
    int get_var_height() const { return var_height; }
    void set_var_height(int pixels) { var_height = pixels; }
    int get_val_type() const { return val_type; }
    void set_val_type(int kind) { val_type = kind; }
    int get_val_if_cond() const { return val_if_cond; }
    void set_val_if_cond(int condition) { val_if_cond = condition; }
    int get_filter_mode() const { return filter_mode; }
    void set_filter_mode(int mode) { filter_mode = mode; }
    int get_filter_by() const { return filter_by; }
    // Stores the criterion and binds it.
    void set_filter_by(int criterion);
    const wxString& get_tag_text() const { return tag_text; }
    // Stores the text (cut to tag_text_limit bytes) and compiles it.
    void set_tag_text(const wxString& text);
    // The compiled patterns in order; an empty reference stands for a
    // pattern that did not compile.
    const std::vector<std::shared_ptr<wxRegEx>>& get_tag_patterns() const { return tag_patterns; }

    // Whether the place is shown by this filter. An empty reference throws
    // std::runtime_error "Null pointer".
    bool matches(const kvn_wptr<kvn_preloadspacebase>& place) const;
    // The raw test of the bound criterion, before condition and mode.
    bool test(const kvn_preloadspacebase& place) const;

    // Appends one "filter" element with the nine attributes to parent.
    void store_xml(TiXmlElement& parent) const;
    // Reads what the element holds (missing attributes keep their values),
    // then binds the criterion.
    void load_xml(const TiXmlElement& element);

    // Binds the test and the value editor by filter_by, then compiles the
    // tag patterns.
    void bind_criterion();
    void compile_tag_patterns();

    // The filter's row in the panel; true when something changed.
    bool draw_row(int index);

    // The class-wide labels, present while a filter lives (UTF-8,
    // translated when built).
    static const std::vector<std::string>& mode_labels();
    static const std::vector<std::string>& criterion_labels();
    static const std::vector<std::string>& condition_labels();
    // The media kind names of the Type combo, index = kind number.
    static const std::vector<std::string>& media_kind_labels();
    // The text cut to at most limit bytes of UTF-8 at a character boundary.
    static std::string cut_utf8(const std::string& text, std::size_t limit);

private:
    kvn_preloadsdisplayfilter_list& owner;
    bool active = true;
    int var_length = 0;
    int var_width = 0;
    int var_height = 0;
    int val_type = 0;
    int val_if_cond = more_than;
    int filter_mode = include;
    int filter_by = by_length;
    wxString tag_text;
    std::vector<std::shared_ptr<wxRegEx>> tag_patterns;
    // The criterion bound (filter_by brought into 0..5).
    int bound = by_length;

    bool tag_test(const kvn_preloadspacebase& place) const;
    bool draw_condition_editor(const std::string& id, float width);
    bool draw_value_editor(const std::string& id, float width);
    bool draw_type_editor(float width);
    bool draw_length_editor(const std::string& id, float width);
    bool draw_size_editor(const std::string& id, float width, int& value, const char* prefix, const char* format);
    bool draw_tag_editor(float width);
    void assign_tag_text(const std::string& utf8);
};
