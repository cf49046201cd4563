// kvn_user_locale: the user's own language and regional settings in force
// for as long as the object lives.
//
// The program runs with numbers in the "C" locale (kvn_translation). A
// dialog that shows the user's values in the user's own way makes one of
// these for the time it is open; when it goes, the locale that was in force
// before (the program's, with "C" numbers) is back. The program's texts stay
// in the UI language meanwhile. A language the system
// cannot switch to is no fault worth a message: the runtime then keeps what
// it had.
//
// Threads: GUI thread only, and scoped to one handler (never kept).
#pragma once
#include <wx/intl.h>

class kvn_user_locale {
public:
    kvn_user_locale();
    kvn_user_locale(const kvn_user_locale&) = delete;
    kvn_user_locale& operator=(const kvn_user_locale&) = delete;

private:
    // The toolkit's locale object restores the previous locale, the runtime's
    // and the toolkit's own, when it is destroyed.
    wxLocale locale_;
};
