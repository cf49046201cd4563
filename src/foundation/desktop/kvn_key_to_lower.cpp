/*
 * Shifts capital letter codes by 32 in place, so 65 becomes 97.
 */
#include "foundation/desktop/kvn_key_to_lower.h"

#include <wx/event.h>

void kvn_key_to_lower(wxKeyEvent& event) {
    if (event.m_keyCode >= 'A' && event.m_keyCode <= 'Z') event.m_keyCode += 'a' - 'A';
}
