#include "foundation/report/kvn_user_locale.h"

#include <wx/log.h>

#include "foundation/report/kvn_translation.h"

kvn_user_locale::kvn_user_locale() {
    // Many systems lack the runtime locale of the user's language; the
    // toolkit would warn about it, which is no news to the user.
    wxLogNull no_missing_locale_warning;
    const bool translated = program_catalog_loaded();
    locale_.Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    if (translated) add_program_catalog(locale_);
}
