// Number texts in the "C" locale on the calling thread, whatever locale the
// process runs in: while a kvn_c_numeric_scope lives, printf and scanf
// families (and everything built on them, such as ImGui's number formatting
// and parsing) write and read "0.5", never "0,5". Scopes nest; each puts
// back the thread's previous locale when it ends.
//
// Threads: any; the scope changes only the calling thread's locale.
#pragma once
#include <locale.h>

// The process's one "C" locale object (made on first use, never freed).
locale_t kvn_c_locale();

class kvn_c_numeric_scope {
public:
    kvn_c_numeric_scope() : previous_(uselocale(kvn_c_locale())) {}
    ~kvn_c_numeric_scope() { uselocale(previous_); }
    kvn_c_numeric_scope(const kvn_c_numeric_scope&) = delete;
    kvn_c_numeric_scope& operator=(const kvn_c_numeric_scope&) = delete;

private:
    locale_t previous_;
};
