// kvn_keystone2: the keystone mapping editor. Of it, so far, what the
// output windows and the window set-up call: the rebuild of its output
// proxy elements (one monitor proxy per monitor, one output-window proxy
// per output window). The editor installs the rebuild when it exists;
// until then a rebuild does nothing.
//
// GUI thread only.
#pragma once
#include <functional>

class kvn_keystone2 {
public:
    // Brings the output proxy elements in line with the system's monitors
    // and the list of output windows.
    static void rebuild_output_proxies();

    // Replaces the rebuild; an empty function restores the default.
    using output_proxy_rebuild = std::function<void()>;
    static void set_output_proxy_rebuild(output_proxy_rebuild rebuild);
};
