/*
 * Writes up to six significant digits: 1234567 gives "1.23457e+06".
 */
#include "widgetkinds/sliders/kvn_format_number_g.h"

#include "foundation/text/kvn_c_numeric_scope.h"

wxString format_number_g(double x) {
    const kvn_c_numeric_scope c_numbers;
    return wxString::Format("%g", x);
}
