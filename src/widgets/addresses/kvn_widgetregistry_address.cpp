// Resolution of remote-control addresses: the fixed addresses of the show
// objects, the fixture translation, the hand-over to the resolver of the
// keyword and, for everything else, the exact-address table.
#include <cstddef>
#include <cstdint>

#include <wx/tokenzr.h>

#include "control/kvn_address_translation.h"
#include "control/kvn_parse_address_index.h"
#include "foundation/config/kvn_config.h"
#include "widgets/addresses/kvn_address_subresolver.h"
#include "widgets/addresses/kvn_address_translation_source.h"
#include "widgets/addresses/kvn_addresscontext.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"
#include "widgets/kvn_widget.h"

void kvn_widgetregistry::enter_show_object(const wxString& address, const kvn_wptr<kvn_widget>& object) {
    show_objects_[address] = object;
}

kvn_wptr<kvn_widget> kvn_widgetregistry::show_object(const wxString& address) const {
    const auto found = show_objects_.find(address);
    return found == show_objects_.end() ? kvn_wptr<kvn_widget>() : found->second;
}

void kvn_widgetregistry::enter_address_resolver(const wxString& keyword,
                                                const kvn_wptr<kvn_address_subresolver>& resolver,
                                                kvn_address_keyword_rules rules) {
    // The key is lower-cased while the entry keeps the spelling as given, so "Track" and "track"
    // share one entry and the later call wins; the kept spelling serves the exact comparisons.
    address_keywords_[keyword.Lower()] = address_keyword{keyword, resolver, rules};
}

kvn_wptr<kvn_address_subresolver> kvn_widgetregistry::address_resolver(const wxString& keyword) const {
    const auto found = address_keywords_.find(keyword.Lower());
    // The spelling must match even when the entry's any_case is set: with "track" entered, "Track"
    // gives an empty reference here although keyword_entry accepts it.
    if (found == address_keywords_.end() || found->second.keyword != keyword) return {};
    return found->second.resolver;
}

const kvn_widgetregistry::address_keyword* kvn_widgetregistry::keyword_entry(const wxString& keyword) const {
    const auto found = address_keywords_.find(keyword.Lower());
    if (found == address_keywords_.end()) return nullptr;
    if (!found->second.rules.any_case && found->second.keyword != keyword) return nullptr;
    // Points into the map node, so it stays valid while other keywords are entered; entering the
    // same keyword again changes what it points to.
    return &found->second;
}

wxString kvn_widgetregistry::translate_address(const wxString& address) const {
    return translate_active_address(kvn_app_context::current().config(), address,
                                    [this] { return translation_source_->active_fixture_number(); });
}

kvn_wptr<kvn_widget> kvn_widgetregistry::resolve_address(const wxString& address) {
    // Looked up before the translation, so a fixed address is never rewritten. An entry whose
    // object is empty ends the search here too.
    if (const auto fixed = show_objects_.find(address); fixed != show_objects_.end()) return fixed->second;
    if (address == "/kvn/javascript") return kvn_addresscontext_ref()->get_javascript_widget();

    const wxString translated = translate_address(address);
    wxStringTokenizer tokens(translated, "/", wxTOKEN_STRTOK);
    // CountTokens counts what is still unread, so it must run before the first GetNextToken to
    // give the total: 3 for "/kvn/track/3", as the leading slash yields no empty token.
    const std::size_t token_count = tokens.CountTokens();
    if (token_count < 2 || !is_address_keyword(tokens.GetNextToken(), "kvn")) return {};

    const address_keyword* entry = keyword_entry(tokens.GetNextToken());
    // Also reached when a case-sensitive keyword is spelled differently; the table gets the whole
    // translated text, not the tokens.
    if (!entry) return find_by_address(translated);
    if (!entry->rules.numbered) {
        if (!entry->resolver) return {};
        // The resolver continues after the keyword, yet token_count still includes "kvn" and the
        // keyword.
        return entry->resolver->resolve_address(tokens, token_count);
    }
    // The index is zero-based: "/kvn/<keyword>/3" asks for part 2. Without a number the token is
    // empty text, and tokens after the number are ignored.
    const std::int32_t index = parse_address_index(tokens.GetNextToken());
    if (index < 0 || !entry->resolver) return {};
    return entry->resolver->get_numbered_part(index);
}
