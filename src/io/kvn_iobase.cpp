/*
 * Takes events in from any thread and applies them on the GUI thread, one per key pair and frame.
 * post_event fills the queues and process_events empties them under the same lock, then runs the
 * scripts' frame handlers after releasing it. Beside the queues stands the key table, with the
 * lines, last value and facets of each key pair. It has no lock of its own, so it belongs to the
 * GUI thread.
 */
#include "io/kvn_iobase.h"

#include <wx/log.h>

#include <utility>

#include "foundation/report/kvn_report.h"
#include "foundation/system/kvn_shell_state.h"
#include "io/kvn_io_receivers.h"
#include "io/kvn_io_script_engine.h"
#include "io/kvn_io_services.h"
#include "widgets/kvn_app_context.h"
#include "widgets/pivots/kvn_mapfacet.h"

// The base class is built before the members, so its arguments use the parameters and not config_
// or name_. For "dmx" they give "settings_dmxmappings" and "*.dmxmappings".
kvn_iobase::kvn_iobase(kvn_io_receivers& receivers, const std::string& name, std::int32_t source)
    : kvn_filesaveable(receivers.config(), receivers.services().dialogs(),
                       wxString::FromUTF8("settings_" + name + "mappings"),
                       wxString::FromUTF8("*." + name + "mappings"), _("Select a Filename")),
      config_(receivers.config()),
      receivers_(receivers),
      name_(name),
      section_name_(name + "mappings"),
      source_(source) {
    // The lines are loaded before the receiver enters the list, so it is entered with its key
    // table filled.
    load_mapping_lines();
    receivers_.add(*this);
    maxqueue_ = static_cast<std::size_t>(receivers_.maxqueue());
}

kvn_iobase::~kvn_iobase() {
    // Facets of the programming map may outlive the receiver.
    for (auto& [keyA, row] : keys_)
        for (auto& [keyB, key] : row)
            for (kvn_mapfacet* facet : key.facets) facet->receiver_gone();
    // clear_mapping_lines still reaches the script engine through receivers_, so the list and its
    // services must outlive every receiver.
    receivers_.remove(*this);
    clear_mapping_lines();
}

// ---- events ----------------------------------------------------------------

void kvn_iobase::post_event(std::int32_t keyA, std::int32_t keyB, kvn_io_event event, bool forward) {
    {
        std::lock_guard lock(queue_lock_);
        // A device that floods posts to one key pair again and again: its
        // queue is kept at hand (map nodes never move).
        if (!last_queue_ || last_queue_keys_ != key_pair{keyA, keyB}) {
            // The kept pointer stays valid because no queue is ever erased from the map, even when
            // it runs empty.
            last_queue_ = &queues_[keyA][keyB];
            last_queue_keys_ = {keyA, keyB};
        }
        std::deque<kvn_io_event>& queue = *last_queue_;
        const std::size_t waiting = queue.size();
        if (waiting > 0) {
            report_flooding(waiting);
            // The oldest event is at the back. With a bound of 10 and 10 waiting, one is dropped
            // and the new one makes it 10 again.
            if (waiting >= maxqueue_) queue.pop_back();
        }
        queue.push_front(event);
    }
    // This call's hold on the queue lock has ended here, so a slow send does not by itself keep
    // other posting threads waiting. An event is forwarded even if its post pushed an older one
    // out.
    if (forward) receivers_.services().distribute_io_event(name_, keys_to_text(keyA, keyB), event);
}

// Queue lock held. A device can post thousands of events a second: a line
// for each would flood the log and stall the thread that writes it.
void kvn_iobase::report_flooding(std::size_t waiting) {
    const std::int64_t now = kvn_shell::engine_time_ms();
    // With the last line at 5000 ms, a flood at 5999 is only counted and one at 6000 is logged.
    // The last condition lets a line through when engine time has jumped back, which would
    // otherwise silence the log until it caught up.
    if (flood_logged_ && now - flood_line_ms_ < 1000 && now >= flood_line_ms_) {
        ++floods_unlogged_;
        return;
    }
    flood_logged_ = true;
    flood_line_ms_ = now;
    // The count restarts even when the log level suppresses the line below, so those floods are
    // not added to a later line.
    const std::uint64_t unlogged = std::exchange(floods_unlogged_, 0);
    // The text is only built when the line would be written.
    if (wxLog::GetLogLevel() < wxLOG_Message) return;
    std::string line = "IO012: Event flooding - queued: " + std::to_string(waiting);
    if (unlogged > 0) line += " (" + std::to_string(unlogged) + " more floods since the last line)";
    KVN_INFO(line);
}

void kvn_iobase::process_events() {
    {
        std::lock_guard lock(queue_lock_);
        // An event posted from inside on_trigger may add a key pair: the
        // loops walk the maps by key, so new queues later in the order are
        // served in this pass and nothing is invalidated.
        for (auto outer = queues_.begin(); outer != queues_.end(); ++outer) {
            for (auto inner = outer->second.begin(); inner != outer->second.end(); ++inner) {
                std::deque<kvn_io_event>& queue = inner->second;
                if (queue.empty()) continue;
                // The event is copied and removed before on_trigger runs, because the code it runs
                // may post to this same queue and change it. A backlog of three events takes three
                // frames.
                const kvn_io_event event = queue.back();
                queue.pop_back();
                on_trigger(outer->first, inner->first, event);
            }
        }
    }
    run_frame_scripts();
}

void kvn_iobase::run_frame_scripts() {
    kvn_io_script_engine& engine = receivers_.services().script_engine();
    for (auto& [context, repeating] : script_contexts_) {
        kvn_io_script_frame_run run = engine.run_frame_handlers(context, repeating);
        // The flag the engine returns is kept per context and handed back to it in the next frame.
        repeating = run.repeating;
        for (const std::string& line : run.console) receivers_.services().print_to_script_console(line);
    }
}

// ---- key table ---------------------------------------------------------------

kvn_iokeyentry& kvn_iobase::entry(std::int32_t keyA, std::int32_t keyB) {
    // Creates the entry when it is missing, which makes the key pair known from then on. Pure
    // lookups use find_entry, which adds nothing.
    kvn_iokeyentry& found = keys_[keyA][keyB];
    found.keyA = keyA;
    found.keyB = keyB;
    return found;
}

kvn_iokeyentry* kvn_iobase::find_entry(std::int32_t keyA, std::int32_t keyB) {
    const auto outer = keys_.find(keyA);
    if (outer == keys_.end()) return nullptr;
    const auto inner = outer->second.find(keyB);
    return inner == outer->second.end() ? nullptr : &inner->second;
}

const kvn_iokeyentry* kvn_iobase::key_entry(std::int32_t keyA, std::int32_t keyB) const {
    return const_cast<kvn_iobase*>(this)->find_entry(keyA, keyB);
}

float kvn_iobase::get_last_value(std::int32_t keyA, std::int32_t keyB) const {
    const kvn_iokeyentry* found = key_entry(keyA, keyB);
    return found ? found->last_value : static_cast<float>(kvn_iomapline::no_key);
}

bool kvn_iobase::has_mapping_lines(std::int32_t keyA, std::int32_t keyB) const {
    // Asks only whether an entry exists, including one made by add_key_facet or one whose lines
    // were cleared. is_key_mapped looks at the lines themselves.
    return key_entry(keyA, keyB) != nullptr;
}

bool kvn_iobase::is_16bit_channel(std::int32_t keyA, std::int32_t keyB) const {
    std::lock_guard lock(receiver_lock_);
    return sixteen_bit_.count({keyA, keyB}) > 0;
}

bool kvn_iobase::is_key_mapped(std::int32_t keyA, std::int32_t keyB) const {
    const kvn_iokeyentry* found = key_entry(keyA, keyB);
    // A 16-bit line on (0, 4) also makes (0, 5) count as mapped, though that pair has no line of
    // its own.
    return (found && !found->lines.empty()) || is_16bit_fine_channel(keyA, keyB);
}

void kvn_iobase::send_to_address(const std::string& address, float value) {
    const auto found = addresses_.find(address);
    if (found != addresses_.end()) send_output(found->second.first, found->second.second, value);
}

// ---- key facets --------------------------------------------------------------

void kvn_iobase::add_key_facet(kvn_mapfacet* facet, std::int32_t keyA, std::int32_t keyB) {
    // Makes an entry if needed, so a key without lines can carry a facet. The pointer is not
    // owned: a facet must be taken out with remove_key_facet before it is destroyed, since the
    // destructor above calls every facet left.
    entry(keyA, keyB).facets.insert(facet);
}

void kvn_iobase::clear_key_facets(std::int32_t keyA, std::int32_t keyB) {
    if (kvn_iokeyentry* found = find_entry(keyA, keyB)) found->facets.clear();
}

void kvn_iobase::remove_key_facet(const kvn_mapfacet* facet) {
    for (auto& [keyA, row] : keys_)
        for (auto& [keyB, key] : row) key.facets.erase(const_cast<kvn_mapfacet*>(facet));
}
