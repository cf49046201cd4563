// kvn_io_composition: the control-input receivers in the application: the
// receiver list with the program's answers to it, and the MIDI, timer and
// keyboard, TUIO and Wii receivers, each made in its engine slot and taken
// down there (MIDI on the PortMidi devices; the timer on the wall clock and
// the main menu's "Do only warps"; the keyboard silent while kiosk mode is
// on; TUIO fed by the OSC dispatch; the Wii remote over HID).
// Posted events go to the other machines as simulated events while
// /osc/broadcast/ timesync is on (through a sender of its own, which lives
// as long as the receivers that post), the mapping lines' scripts run in
// the program's script engine and the script console's lines go to the
// program's script console. The preview
// pictures of mapped targets are those of preload clips and of a set's
// patches. The receivers' mappings are parts of the show file while an
// editor exists (kvn_io_show_parts). Motorized faders are moved through the
// receiver named "midi": with no such receiver nothing is sent. The
// composition drives the receivers' per-frame pass after the OSC pump and
// the media cache's work.
//
// GUI thread, except distribute_io_event (any thread).
#pragma once
#include <functional>
#include <memory>

#include "app/composition/kvn_app_midi_targets.h"
#include "app/composition/kvn_io_show_parts.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_services.h"
#include "net/osc/kvn_osc_io_broadcast.h"
#include "net/osc/kvn_osc_sender.h"
#include "platform/kvn_portmidi_port.h"
#include "widgets/kvn_feedback_sink.h"

class kvnApp;
class kvn_built_engine_objects;
class kvn_modal_dialogs;
class kvn_config;
class kvn_engine_objects;
class kvn_iokeyboard;
class kvn_iomidi;
class kvn_iotimer;
class kvn_io_script_engine;
class kvn_js_console_service;
class kvn_iotuio;
class kvn_iowii;

class kvn_io_composition : public kvn_io_services, public kvn_feedback_sink {
public:
    // The settings store, the program's modal dialogs, the built engine
    // objects (whose widget registry answers the receivers), the script
    // engine and the script console outlive the object.
    kvn_io_composition(kvn_config& config, kvn_modal_dialogs& dialogs, const kvn_built_engine_objects& built,
                       kvn_io_script_engine& script_engine, kvn_js_console_service& console);
    ~kvn_io_composition() override;
    kvn_io_composition(const kvn_io_composition&) = delete;
    kvn_io_composition& operator=(const kvn_io_composition&) = delete;

    kvn_io_receivers& receivers() { return receivers_; }

    // The application whose main canvas time code moves (null takes it back).
    void attach(kvnApp* app) { app_ = app; }
    // Fills the MIDI, timer, keyboard, TUIO and Wii receivers' engine slots (once per
    // object); is_kiosk_mode answers whether kiosk mode is on and outlives
    // the object.
    void install(kvn_engine_objects& objects, std::function<bool()> is_kiosk_mode);
    void create_midi();
    void destroy_midi();
    // The MIDI receiver, null while there is none.
    kvn_iomidi* midi() const { return midi_.get(); }
    // The timer receiver, null while there is none.
    kvn_iotimer* timer() const { return timer_.get(); }
    // The MIDI devices the receiver opens.
    kvn_midi_port& midi_port() { return midi_port_; }
    // Where the MIDI receiver's time code goes (the playlist attaches here).
    kvn_app_midi_targets& midi_targets() { return midi_targets_; }

    void distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                             const kvn_io_event& event) override;
    void print_to_script_console(const std::string& text) override;
    kvn_io_script_engine& script_engine() override { return script_engine_; }
    kvn_widgetregistry* registry() override;
    kvn_modal_dialogs& dialogs() override;
    std::uint32_t clip_preview_texture(kvn_widget& widget) override;
    std::uint32_t patch_preview_texture(kvn_widget& widget) override;
    void receiver_entered(kvn_iobase& receiver) override { show_parts_.receiver_entered(receiver); }
    void receiver_leaving(kvn_iobase& receiver) override { show_parts_.receiver_leaving(receiver); }

    // The show parts the receivers' mappings fill (the editor's); null: none.
    void attach_show_parts(kvn_show_parts* parts) { show_parts_.attach(parts, receivers_); }

    // Sends value to the motor faders mapped to address (the MIDI receiver's
    // line targeting it); nothing without a MIDI receiver.
    void send_feedback(const std::string& address, float value) override;

private:
    void create_timer();
    void create_wii();
    bool is_only_warps_checked() const;

    kvnApp* app_ = nullptr;
    kvn_engine_objects* objects_ = nullptr;
    kvn_config& config_;
    kvn_modal_dialogs& dialogs_;
    const kvn_built_engine_objects& built_;
    kvn_osc_sender broadcast_sender_{config_};
    kvn_osc_io_broadcast io_broadcast_{broadcast_sender_, config_};
    kvn_io_script_engine& script_engine_;
    kvn_js_console_service& console_;
    // Outlives the list, which tells it of receivers that go.
    kvn_io_show_parts show_parts_;
    kvn_io_receivers receivers_{*this, config_};
    kvn_portmidi_port midi_port_;
    kvn_app_midi_targets midi_targets_;
    std::unique_ptr<kvn_iomidi> midi_;
    std::function<bool()> is_kiosk_mode_;
    std::unique_ptr<kvn_iotimer> timer_;
    std::unique_ptr<kvn_iokeyboard> keyboard_;
    std::unique_ptr<kvn_iotuio> tuio_;
    std::unique_ptr<kvn_iowii> wii_;
};
