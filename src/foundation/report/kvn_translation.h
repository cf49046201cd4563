// kvn_translation: the language of the user interface and the runtime's
// locale settings.
//
// setup_translation picks the UI language once at start-up: the system's
// language with the program's message catalog "internat" when that catalog
// exists for it and /windows/misc/ usetranslation is on, plain English
// otherwise. Whatever the choice, the runtime formats and parses numbers in
// the "C" locale afterwards ("." as decimal separator), which the
// configuration store and every number written to a file rely on.
//
// translate remembers each text it is given, so that untranslate can turn a
// translated text back into its English source: files keep the English texts
// while the user sees translated ones.
//
// Threads: GUI thread only; nothing here is locked.
#pragma once
#include <wx/string.h>

class wxLocale;

class kvn_config;

// Chooses the UI language and installs the catalog; called once at start-up,
// after the program's folder has become the working directory (catalogs are
// searched below "." and below that folder). The store holds usetranslation.
void setup_translation(kvn_config& config);

// Drops the UI locale and puts the runtime back to the neutral "C" locale,
// with the classic locale as the standard library's global locale.
void reset_locale();

// True while the UI locale has the program's catalog loaded (not in plain
// English).
bool program_catalog_loaded();

// Adds the program's catalog to a locale made after start-up (kvn_user_locale).
void add_program_catalog(wxLocale& locale);

// Puts the runtime's numeric category (LC_NUMERIC) back to "C".
void set_c_numeric_locale();

// The UI locale's canonical name ("de_DE"), or "En_US" without a UI locale.
wxString get_ui_language_name();

// The text in the UI language (the text itself when no catalog has it).
wxString translate(const wxString& text);

// The English source of a text that went through translate; any other text,
// and every text while the UI is in plain English, comes back unchanged.
wxString untranslate(const wxString& text);
