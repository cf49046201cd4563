// Announces each start-up step before it runs. The program's announcer
// shows a modal "Init protocol" box with the step's name (works before the
// event loop runs) when /stability/ show_message_during_startup is set,
// and nothing otherwise; tests put a recording one in its place.
//
// GUI thread only.
#pragma once
#include <wx/string.h>

class kvn_config;

class kvn_startup_announcer {
public:
    virtual ~kvn_startup_announcer() = default;
    virtual void announce(const wxString& step) = 0;
};

class kvn_message_box_announcer : public kvn_startup_announcer {
public:
    // Reads the setting of config once.
    explicit kvn_message_box_announcer(kvn_config& config);
    void announce(const wxString& step) override;

private:
    bool show_;
};
