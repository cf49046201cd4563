/*
 * Builds the control-input receivers on demand and carries out what they ask of the rest of the
 * program. Installing only registers make and destroy functions, so a receiver comes into being
 * when its engine slot runs them. Each receiver gets the shared receiver list at its making, and
 * the list reaches this object through the services interface. Requests then go on to the
 * broadcaster, the console or the widgets, while feedback takes the opposite way, from the program
 * into a receiver. Application, frame and canvas are looked up when needed, since each may be
 * absent.
 */
#include "app/composition/kvn_io_composition.h"

#include <chrono>
#include <thread>
#include <utility>

#include <wx/menu.h>

#include "app/kvnApp.h"
#include "app/kvnFrame.h"
#include "app/kvn_built_engine_objects.h"
#include "app/kvn_engine_objects.h"
#include "app/kvn_main_menu.h"
#include "clips/kvn_clip.h"
#include "dialogs/kvn_js_console_service.h"
#include "foundation/report/kvn_report.h"
#include "io/kvn_iobase.h"
#include "io/kvn_iokeyboard.h"
#include "io/kvn_iomidi.h"
#include "io/kvn_iotimer.h"
#include "io/kvn_iotuio.h"
#include "io/kvn_iowii.h"
#include "platform/kvn_hid_wii_kit.h"
#include "preload/kvn_patch.h"

kvn_io_composition::kvn_io_composition(kvn_config& config, kvn_modal_dialogs& dialogs,
                                       const kvn_built_engine_objects& built, kvn_io_script_engine& script_engine,
                                       kvn_js_console_service& console)
    : config_(config), dialogs_(dialogs), built_(built), script_engine_(script_engine), console_(console) {}

// The receivers go first, while the list, the MIDI port and the targets they were built on still
// exist. The slots are cleared because their functions capture this object; without a call of
// install there are none to clear.
kvn_io_composition::~kvn_io_composition() {
    tuio_.reset();
    keyboard_.reset();
    wii_.reset();
    timer_.reset();
    destroy_midi();
    if (objects_) {
        objects_->clear(kvn_engine_object::midi_receiver);
        objects_->clear(kvn_engine_object::timer_receiver);
        objects_->clear(kvn_engine_object::keyboard_receiver);
        objects_->clear(kvn_engine_object::tuio_receiver);
        objects_->clear(kvn_engine_object::wii_receiver);
    }
}

// The kiosk question is stored before the slots are filled, because the keyboard's make function
// reads it when it runs, not now. The functions capture this, so the object must stay at its
// address while the slots hold them.
void kvn_io_composition::install(kvn_engine_objects& objects, std::function<bool()> is_kiosk_mode) {
    objects_ = &objects;
    is_kiosk_mode_ = std::move(is_kiosk_mode);
    objects.install(kvn_engine_object::midi_receiver, {[this] { create_midi(); }, [this] { destroy_midi(); }, {}});
    objects.install(kvn_engine_object::timer_receiver, {[this] { create_timer(); }, [this] { timer_.reset(); }, {}});
    objects.install(kvn_engine_object::keyboard_receiver,
                    {[this] { keyboard_ = std::make_unique<kvn_iokeyboard>(receivers_, is_kiosk_mode_); },
                     [this] { keyboard_.reset(); },
                     {}});
    objects.install(kvn_engine_object::wii_receiver, {[this] { create_wii(); }, [this] { wii_.reset(); }, {}});
    objects.install(kvn_engine_object::tuio_receiver,
                    {[this] { tuio_ = std::make_unique<kvn_iotuio>(receivers_); }, [this] { tuio_.reset(); }, {}});
}

void kvn_io_composition::create_timer() {
    kvn_iotimer::clocks clocks;
    clocks.wall_ms = [] {
        using namespace std::chrono;
        // Milliseconds since the system clock's epoch, so 1.5 seconds after it gives 1500. This
        // clock follows changes of the system time and can jump backwards.
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
    // The menu is asked again at each call, so a change of the check mark counts without making
    // the timer anew.
    clocks.only_warps = [this] { return is_only_warps_checked(); };
    timer_ = std::make_unique<kvn_iotimer>(receivers_, std::move(clocks));
}

// The HID kit is handed over as a factory and the wait as a function, so no kit is made here. The
// wait blocks the thread that calls it.
void kvn_io_composition::create_wii() {
    wii_ = std::make_unique<kvn_iowii>(
        receivers_, [] { return std::make_unique<kvn_hid_wii_kit>(); },
        [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); });
}

// A missing application, frame, menu bar or item counts as unchecked.
bool kvn_io_composition::is_only_warps_checked() const {
    kvnFrame* frame = app_ ? app_->main_frame() : nullptr;
    wxMenuBar* menus = frame ? frame->GetMenuBar() : nullptr;
    wxMenuItem* item = menus ? menus->FindItem(kvn_main_menu::do_only_warps) : nullptr;
    return item && item->IsChecked();
}

void kvn_io_composition::create_midi() {
    // One receiver at a time: the devices and the library belong to it.
    destroy_midi();
    // The canvas is read once, here: a frame made later is not noticed until create_midi runs
    // again. It is attached before the receiver is built on the targets.
    kvnFrame* frame = app_ ? app_->main_frame() : nullptr;
    midi_targets_.attach_canvas(frame ? frame->canvas() : nullptr);
    midi_ = std::make_unique<kvn_iomidi>(receivers_, midi_port_, midi_targets_);
}

// The receiver ends before its targets lose the canvas. A call without a receiver is harmless,
// which create_midi relies on.
void kvn_io_composition::destroy_midi() {
    midi_.reset();
    midi_targets_.attach_canvas(nullptr);
}

// Of the event, only value and mode are passed on, along with the two names.
void kvn_io_composition::distribute_io_event(const std::string& receiver_name, const std::string& key_text,
                                             const kvn_io_event& event) {
    io_broadcast_.send(receiver_name, key_text, event.value, event.mode);
}

void kvn_io_composition::print_to_script_console(const std::string& text) { console_.print_to_js_console(text); }

kvn_widgetregistry* kvn_io_composition::registry() { return built_.widget_registry(); }

kvn_modal_dialogs& kvn_io_composition::dialogs() { return dialogs_; }

std::uint32_t kvn_io_composition::clip_preview_texture(kvn_widget& widget) {
    // A clip without a rendered preview shows none (not the shared black).
    auto* clip = dynamic_cast<kvn_clip*>(&widget);
    return clip && clip->has_preview_texture() ? clip->get_preview_texture() : 0;
}

// Any widget that is not a patch gives 0, meaning no picture. Unlike for clips, no check for a
// rendered preview comes first.
std::uint32_t kvn_io_composition::patch_preview_texture(kvn_widget& widget) {
    auto* patch = dynamic_cast<kvn_patch*>(&widget);
    return patch ? patch->get_patch_preview_texture() : 0;
}

void kvn_io_composition::send_feedback(const std::string& address, float value) {
    // The receiver is looked up by name at each call, so no pointer to it is kept that could go
    // stale.
    if (kvn_iobase* midi = receivers_.find("midi")) midi->send_to_address(address, value);
}
