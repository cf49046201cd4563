/*
 * Reading by number, listing and searching all go through shown_text, so they agree on what an
 * entry shows.
 */
#include "startup/kvn_name_list.h"

#include "foundation/report/kvn_translation.h"

wxString kvn_name_list::operator[](int number) const {
    // With three entries, -1 and 3 both show entry 0; the list must therefore not be empty.
    return shown_text(has_entry(number) ? static_cast<std::size_t>(number) : 0);
}

wxArrayString kvn_name_list::all() const {
    wxArrayString out;
    out.reserve(english_.size());
    for (std::size_t i = 0; i < english_.size(); ++i) out.push_back(shown_text(i));
    return out;
}

std::optional<int> kvn_name_list::index_of(const wxString& text) const {
    // The first match wins: two entries with the same text both give the lower index.
    for (std::size_t i = 0; i < english_.size(); ++i)
        if (shown_text(i) == text) return static_cast<int>(i);
    return std::nullopt;
}

wxString kvn_name_list::shown_text(std::size_t index) const {
    const wxString text = wxString::FromAscii(english_[index]);
    return how_ == shown::translated ? translate(text) : text;
}
