// kvn_io_composition: the control-input receivers in the application: the
// receiver list with the program's answers to it. Posted events are not
// forwarded to other machines yet, the program has no script engine (a
// null one) and the script console's lines go to the log. The composition
// drives the receivers' per-frame pass after the OSC pump and the media
// cache's work.
//
// GUI thread, except distribute_io_event (any thread).
#pragma once
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_null_io_script_engine.h"

class kvn_io_composition : public kvn_io_services {
public:
    kvn_io_composition() = default;
    kvn_io_composition(const kvn_io_composition&) = delete;
    kvn_io_composition& operator=(const kvn_io_composition&) = delete;

    kvn_io_receivers& receivers() { return receivers_; }

    void distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                             const kvn_io_event& event) override;
    void print_to_script_console(const std::string& text) override;
    kvn_io_script_engine& script_engine() override { return script_engine_; }

private:
    kvn_null_io_script_engine script_engine_;
    kvn_io_receivers receivers_{*this};
};
