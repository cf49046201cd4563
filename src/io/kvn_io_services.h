// kvn_io_services: what the receivers need of the program above them: the
// hand-over of every posted event to the other machines, the script console
// the IO map's script handlers write to, and the script engine. The
// composition implements it and hands it to the receiver list.
#pragma once
#include <string>

#include "widgets/kvn_io_event.h"

class kvn_io_script_engine;

class kvn_io_services {
public:
    virtual ~kvn_io_services() = default;

    // An event posted to the receiver named receiver_name, with its key pair
    // as the receiver shows it. Called from the thread that posted it,
    // outside the receiver's locks.
    virtual void distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                                     const kvn_io_event& event) = 0;
    // Appends text to the script console. GUI thread.
    virtual void print_to_script_console(const std::string& text) = 0;
    // GUI thread.
    virtual kvn_io_script_engine& script_engine() = 0;
};
