// kvn_io_composition: the control-input receivers in the application: the
// receiver list with the program's answers to it, and the MIDI receiver,
// made in its engine slot (on the PortMidi devices) and taken down there.
// Posted events go to the other machines as simulated events while
// /osc/broadcast/ timesync is on (through a sender of its own, which lives
// as long as the receivers that post), the program has no script engine (a
// null one) and the script console's lines go to the log. The
// composition drives the receivers' per-frame pass after the OSC pump and
// the media cache's work.
//
// GUI thread, except distribute_io_event (any thread).
#pragma once
#include <memory>

#include "app/composition/kvn_app_midi_targets.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "io/kvn_null_io_script_engine.h"
#include "net/kvn_osc_io_broadcast.h"
#include "net/kvn_osc_sender.h"
#include "platform/kvn_portmidi_port.h"

class kvnApp;
class kvn_engine_objects;
class kvn_iomidi;

class kvn_io_composition : public kvn_io_services {
public:
    kvn_io_composition() = default;
    ~kvn_io_composition() override;
    kvn_io_composition(const kvn_io_composition&) = delete;
    kvn_io_composition& operator=(const kvn_io_composition&) = delete;

    kvn_io_receivers& receivers() { return receivers_; }

    // The application whose main canvas time code moves (null takes it back).
    void attach(kvnApp* app) { app_ = app; }
    // Fills the MIDI receiver's engine slot (once per object).
    void install(kvn_engine_objects& objects);
    void create_midi();
    void destroy_midi();
    // The MIDI receiver, null while there is none.
    kvn_iomidi* midi() const { return midi_.get(); }

    void distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                             const kvn_io_event& event) override;
    void print_to_script_console(const std::string& text) override;
    kvn_io_script_engine& script_engine() override { return script_engine_; }

private:
    kvnApp* app_ = nullptr;
    kvn_engine_objects* objects_ = nullptr;
    kvn_osc_sender broadcast_sender_;
    kvn_osc_io_broadcast io_broadcast_{broadcast_sender_};
    kvn_null_io_script_engine script_engine_;
    kvn_io_receivers receivers_{*this};
    kvn_portmidi_port midi_port_;
    kvn_app_midi_targets midi_targets_;
    std::unique_ptr<kvn_iomidi> midi_;
};
