/*
 * Assembles the title from UTF-8 constants.
 */
#include "app/kvn_app_title.h"

wxString kvn_app_title(const wxString& show_name) {
    return wxString::FromUTF8(kvn_product_word.data(), kvn_product_word.size()) + " " +
           wxString::FromUTF8(kvn_version.data(), kvn_version.size()) + " - 64 Bit" + " " + show_name;
}

wxString kvn_app_title_marked(const wxString& show_name, bool saved) {
    // For a show named Demo the title ends in "Demo*" while changes are unsaved.
    return kvn_app_title(show_name) + (saved ? " " : "*");
}
