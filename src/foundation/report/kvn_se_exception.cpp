/*
 * Supplies the fixed text; the fault's code is not part of it.
 */
#include "foundation/report/kvn_se_exception.h"

const char* SE_Exception::what() const noexcept { return "Unknown exception"; }
