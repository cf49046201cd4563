#include "widgetkinds/sliders/kvn_parse_number_list.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <wx/tokenzr.h>

namespace {

// One readable item: count candidates, each drawn from low..high.
struct kvn_number_pool_item {
    std::uint64_t count = 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
};

// The toolkit's tokenizer in its default mode: an empty piece before or
// between separators counts, separators at the very end do not.
std::vector<wxString> number_pool_pieces(const wxString& text, const char* separator) {
    wxStringTokenizer tokens(text, separator);
    std::vector<wxString> pieces;
    while (tokens.HasMoreTokens()) pieces.push_back(tokens.GetNextToken());
    return pieces;
}

// Optional white space, an optional sign and decimal digits, nothing
// behind them, within the signed 32-bit range.
std::optional<std::int32_t> number_pool_read(const wxString& piece) {
    long value = 0;
    if (!piece.ToLong(&value, 10)) return std::nullopt;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// "count x range" or "range"; a range is "n" or "low-high". Empty when the
// item does not read or gives no candidate.
std::optional<kvn_number_pool_item> number_pool_item(const wxString& item) {
    const std::vector<wxString> parts = number_pool_pieces(item, "x");
    if (parts.empty() || parts.size() > 2) return std::nullopt;
    std::int32_t count = 1;
    wxString range_text = item;
    if (parts.size() == 2) {
        const std::optional<std::int32_t> read_count = number_pool_read(parts[0]);
        if (!read_count) return std::nullopt;
        count = *read_count;
        range_text = parts[1];
    }
    const std::vector<wxString> ends = number_pool_pieces(range_text, "-");
    if (ends.empty() || ends.size() > 2) return std::nullopt;
    const std::optional<std::int32_t> low = number_pool_read(ends.front());
    const std::optional<std::int32_t> high = number_pool_read(ends.back());
    if (!low || !high || count <= 0) return std::nullopt;
    kvn_number_pool_item result{static_cast<std::uint64_t>(count), *low, *high};
    if (result.low > result.high) std::swap(result.low, result.high);
    return result;
}

}  // namespace

int parse_number_list(const wxString& text, std::mt19937& random) {
    // Weighted choice in one pass: after each item, the item kept so far
    // was chosen with the chance (its count) / (candidates so far), so at
    // the end every candidate has the chance 1 / (all candidates).
    std::uint64_t total = 0;
    std::optional<kvn_number_pool_item> chosen;
    wxStringTokenizer items(text, ",");
    while (items.HasMoreTokens()) {
        const std::optional<kvn_number_pool_item> item = number_pool_item(items.GetNextToken());
        if (!item) continue;
        if (__builtin_add_overflow(total, item->count, &total))
            throw std::length_error("parse_number_list: more candidates than can be counted");
        if (std::uniform_int_distribution<std::uint64_t>(0, total - 1)(random) < item->count) chosen = item;
    }
    if (!chosen) return 0;
    return std::uniform_int_distribution<std::int32_t>(chosen->low, chosen->high)(random);
}

int parse_number_list(const wxString& text) {
    std::random_device source;
    std::mt19937 random(source());
    return parse_number_list(text, random);
}
