#include "foundation/report/kvn_translation.h"

#include <clocale>
#include <locale>
#include <map>
#include <memory>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

#include "foundation/config/kvn_config.h"

namespace {

const char* const kCatalogDomain = "internat";
const char* const kNoLocaleName = "En_US";

// The UI locale; none before setup_translation and after reset_locale.
std::unique_ptr<wxLocale> ui_locale;

// Translation memory: every text that went through translate, both ways.
// Never emptied during a run.
std::map<wxString, wxString> forward_translations;
std::map<wxString, wxString> backward_translations;

void add_catalog_prefixes() {
    // The toolkit ignores a prefix it already has.
    wxLocale::AddCatalogLookupPathPrefix(".");
    wxLocale::AddCatalogLookupPathPrefix(wxFileName::GetCwd());
}

// Makes the system's language the UI locale and adds the program's catalog;
// true when the catalog was found and loaded for that language.
bool use_system_language() {
    ui_locale = std::make_unique<wxLocale>();
    ui_locale->Init(wxLANGUAGE_DEFAULT, wxLOCALE_LOAD_DEFAULT);
    return ui_locale->AddCatalog(kCatalogDomain, wxLANGUAGE_ENGLISH_US);
}

// Makes plain English the UI locale. The toolkit also tries to switch the
// runtime to an English locale, which many systems do not have installed; the
// program does not need it (English texts are the source texts, numbers stay
// "C"), so that failure is neither reported nor fatal: the runtime keeps "C".
void use_plain_english() {
    ui_locale = std::make_unique<wxLocale>();
    bool runtime_set;
    {
        wxLogNull no_missing_locale_warning;
        runtime_set = ui_locale->Init(wxLANGUAGE_ENGLISH, wxLOCALE_LOAD_DEFAULT);
    }
    if (!runtime_set) std::setlocale(LC_ALL, "C");
}

}  // namespace

void setup_translation(kvn_config& config) {
    reset_locale();
    add_catalog_prefixes();
    const bool catalog_loaded = use_system_language();
    if (config.get_bool("/windows/misc/", "usetranslation", true) && catalog_loaded) {
        std::setlocale(LC_ALL, "");
    } else {
        reset_locale();
        use_plain_english();
    }
    set_c_numeric_locale();
}

void reset_locale() {
    // Deleting the toolkit's locale restores the runtime settings that were in
    // force before it was made.
    ui_locale.reset();
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
}

bool program_catalog_loaded() { return ui_locale && ui_locale->IsLoaded(kCatalogDomain); }

void add_program_catalog(wxLocale& locale) { locale.AddCatalog(kCatalogDomain, wxLANGUAGE_ENGLISH_US); }

void set_c_numeric_locale() { std::setlocale(LC_NUMERIC, "C"); }

wxString get_ui_language_name() {
    if (!ui_locale) return kNoLocaleName;
    return ui_locale->GetCanonicalName();
}

wxString translate(const wxString& text) {
    wxString result = text;
    if (const wxTranslations* translations = wxTranslations::Get()) {
        if (const wxString* found = translations->GetTranslatedString(text)) result = *found;
    }
    forward_translations[text] = result;
    backward_translations[result] = text;
    return result;
}

wxString untranslate(const wxString& text) {
    if (!ui_locale || ui_locale->GetLanguage() == wxLANGUAGE_ENGLISH) return text;
    const auto found = backward_translations.find(text);
    return found == backward_translations.end() ? text : found->second;
}
