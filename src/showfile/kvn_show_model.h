// kvn_show_model: what a show load prepares in the running show once the
// show file proved sound, in this order, before the parts load: the errors
// logged so far are forgotten (only the load's own count as its issues),
// the set is emptied, the running show's layers leave their tracks and its
// Live Editor clips go, then the master output rebuilds its composition
// program before its next composition. The composition implements it; the
// editor hands it to kvn_show_archive::load.
//
// GUI thread only.
#pragma once

class kvn_show_model {
public:
    virtual ~kvn_show_model() = default;

    virtual void clear_last_error_text() = 0;
    virtual void clear_set() = 0;
    virtual void clear_tracks_and_live_clips() = 0;
    virtual void flag_composition_shader() = 0;
};
