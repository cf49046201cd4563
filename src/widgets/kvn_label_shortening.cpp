/*
 * Shortens a label in stages, returning the first form that fits; a path that fits whole keeps its
 * directories.
 */
#include "widgets/kvn_label_shortening.h"

#include <algorithm>

namespace {

constexpr std::int64_t scroll_start_ms = 1000;
constexpr std::int64_t scroll_step_ms = 250;

wxString after_last_separator(const wxString& text) {
    const size_t at = text.find_last_of(wxS("\\/"));
    return at == wxString::npos ? text : text.Mid(at + 1);
}

}  // namespace

wxString shorten_label(const wxString& text, int room, bool scrolling, std::int64_t elapsed_ms) {
    const auto fit = static_cast<std::int64_t>(std::max(room, 0));
    if (static_cast<std::int64_t>(text.length()) <= fit) return text;
    if (scrolling) {
        const auto last_start = static_cast<std::int64_t>(text.length()) - fit;
        // With 10 characters and room for 4, 2000 ms gives start 4 and the end is reached at start
        // 6. Before 1000 ms the clamp holds it at 0.
        const std::int64_t start =
            std::clamp((elapsed_ms - scroll_start_ms) / scroll_step_ms, std::int64_t{0}, last_start);
        return text.Mid(static_cast<size_t>(start), static_cast<size_t>(fit));
    }
    const wxString name = after_last_separator(text);
    if (static_cast<std::int64_t>(name.length()) <= fit) return name;
    // Room 5 turns "recording" into "reco.."; the max keeps room 0 from asking for a negative
    // length.
    return name.Left(static_cast<size_t>(std::max<std::int64_t>(fit - 1, 0))) + wxS("..");
}
