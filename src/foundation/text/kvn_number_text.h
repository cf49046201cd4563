// Number texts of the program's files, independent of the runtime locale:
// doubles with six significant digits in the shortest general form (as
// printf "%g" in the "C" locale gives), integers as "%d", and readers that
// accept what scanf "%d" / "%lf" and atoi accept.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kvn_number_text {

std::string format_int(long long value);
std::string format_double(double value);  // "%g": 0.35, 600, 1e+06, 1.23457e+06

// Leading white space and a sign are accepted, the first non-digit ends the
// number; empty when the text does not begin with a number. Values beyond
// the int range saturate.
std::optional<int> scan_int(const char* text);
std::optional<double> scan_double(const char* text);

// atoi: like scan_int, but 0 when there is no number.
int to_int(std::string_view text);

bool is_valid_utf8(std::string_view text);

// A fixed number as settings fields keep it: an optional sign, then decimal
// digits and nothing else. A lone sign and the empty text count as well;
// white space does not.
bool is_signed_digits(std::string_view text);

}  // namespace kvn_number_text
