// kvn_imgui_fitted_caption: the caption of an item that ImGui draws right of
// the item (a slider's "Opacity##7") kept inside the window. When the
// caption fits in the room the row leaves right of the item's width, the
// item draws it as usual. Otherwise the item is narrowed until the caption
// has its share of the row (the next item's width is set) and, when the
// caption still does not fit, the item gets only its identity and the
// caption is drawn after it shortened to what fits, ending in "...", with
// the whole caption as the tooltip of the shortened text.
//
// GUI thread only, inside an ImGui frame and window.
#pragma once
#include <string>

class kvn_imgui_fitted_caption {
public:
    // label: ImGui's label, the caption before the first "##". Measures
    // against the current item width and the room left in the row; make it
    // right before the item, whose width it may set.
    explicit kvn_imgui_fitted_caption(const std::string& label);

    // The label to draw the item with.
    const char* item_label() const { return item_label_.c_str(); }
    // After the item and everything that asks about the item as the last
    // one: the shortened caption on the same row, when the caption did not
    // fit; nothing otherwise.
    void draw_after_item() const;

    bool shortened() const { return shortened_; }
    // text as it fits in room pixels in the current font: whole when it
    // fits, else cut at a character and ending in "..."; empty when not even
    // "..." fits.
    static std::string fit_text(const std::string& text, float room);
    // Text on one line, shortened to the room left in the row, with the
    // whole text as the tooltip of a shortened one.
    static void draw_fitted_text(const std::string& text);
    const std::string& shown_caption() const { return shown_; }

private:
    std::string item_label_;
    std::string caption_;
    std::string shown_;
    bool shortened_ = false;
};
