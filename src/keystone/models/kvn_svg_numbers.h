// kvn_svg_numbers: a scanner over the number lists of SVG attributes (path
// data, points, transforms, view boxes). Numbers follow the SVG grammar:
// "1.5.5" is 1.5 and .5, "1-2" is 1 and -2, exponents are allowed; blanks
// and commas separate. Numbers that are not finite are refused.
#pragma once
#include <cstddef>
#include <string_view>

class kvn_svg_numbers {
public:
    explicit kvn_svg_numbers(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }
    // The character at the scan position, '\0' at the end.
    char peek() const { return at_end() ? '\0' : text_[pos_]; }
    void skip_separators();
    // Takes c when it is next (after separators); false otherwise.
    bool take(char c);
    // The run of letters at the scan position.
    std::string_view word();
    // The next number after separators; false, with the position kept, when
    // none follows.
    bool number(float& value);
    // An arc flag: a lone '0' or '1' (which may touch what follows).
    bool flag(bool& value);

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};
