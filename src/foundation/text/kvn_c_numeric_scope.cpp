/*
 * Creates the "C" locale object on first use and returns the same handle afterwards.
 */
#include "foundation/text/kvn_c_numeric_scope.h"

locale_t kvn_c_locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
