// kvn_preload_multi_edit_group: the preloads of the selected places other
// than the open one. When the open place closes, every control whose value
// was set meanwhile is set to the same value under each member's place
// number: "/kvn/preload/<n>/<path>" becomes "/kvn/preload/<m>/<path>".
//
// Held by the preloads canvas. GUI thread only.
#pragma once
#include <string>
#include <vector>

#include <wx/string.h>

#include "foundation/refs/kvn_wptr.h"

class kvn_preloadspacebase;
class kvn_widgetregistry;

class kvn_preload_multi_edit_group {
public:
    // The address with its place number replaced by place_index + 1; empty
    // when the address is no preload address.
    static wxString rewrite_address(const wxString& address, int place_index);

    // Empties the group, then takes the places (in order) other than open,
    // marking each; places that no longer exist are skipped.
    void rebuild(const std::vector<kvn_wptr<kvn_preloadspacebase>>& selected,
                 const kvn_wptr<kvn_preloadspacebase>& open);
    void clear();
    // Copies the value of the widget at each address to the same control of
    // every member. Addresses that resolve to nothing and members that no
    // longer exist are skipped.
    void apply(const std::vector<std::string>& addresses, kvn_widgetregistry& registry);

    bool is_valid() const { return valid; }
    const std::vector<kvn_wptr<kvn_preloadspacebase>>& members() const { return places; }

private:
    std::vector<kvn_wptr<kvn_preloadspacebase>> places;
    bool valid = false;
};
