/*
 * Sends the program's state to the OSC destinations in up to two packets per call: the current
 * track as compressed XML when it is marked as changed, then a bundle of the values that differ
 * from those in last_sent_. Both are built in the calling thread's packet buffer, so the first has
 * to be handed to the sender before the second is begun. Exceptions end the call inside
 * send_updates and do not reach its caller.
 */
#include "net/osc/kvn_osc_updates.h"

#include <vector>

#include <lzf.h>
#include <tinyxml.h>
#include <wx/log.h>

#include <osc/OscOutboundPacketStream.h>

#include "foundation/math/kvn_float_compare.h"
#include "foundation/report/kvn_caught_fault_report.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_send_filter.h"
#include "net/osc/kvn_osc_sender.h"
#include "net/osc/kvn_osc_targets.h"

void kvn_osc_updates::send_updates(const kvn_osc_send_filter& filter) {
    try {
        // While the filter holds the address back the flag stays set, so the change waits for a
        // later call. It is cleared before the send, so a packet that throws is not tried again at
        // each call.
        if (state_changed_ && filter.passes("/kvn/trackmanager")) {
            state_changed_ = false;
            send_track_state();
        }
        send_changed_values(filter);
    } catch (const osc::Exception& error) {
        wxLogDebug("osc exception: %s", error.what());
    } catch (const char* text) {
        wxLogDebug("kvn exception when building osc packet: %s", text);
    } catch (...) {
        static kvn_caught_fault_report report("kvn_osc_updates: building a packet");
        report.report_current_exception();
    }
}

void kvn_osc_updates::send_track_state() {
    TiXmlDocument document;
    auto* root = new TiXmlElement("KovantaPatch_V2_0");
    // The document owns the linked elements and deletes them, also on the early return below.
    document.LinkEndChild(root);
    auto* track = new TiXmlElement("Track");
    root->LinkEndChild(track);
    if (!targets_.save_current_track_xml(*track)) return;
    TiXmlPrinter printer;
    document.Accept(&printer);
    const std::string text = printer.CStr();

    // Leaves room for text that does not shrink: 1000 bytes of XML get a buffer of 2001.
    std::vector<char> compressed(text.size() * 2 + 1);
    const unsigned int length = lzf_compress(text.data(), static_cast<unsigned int>(text.size()), compressed.data(),
                                             static_cast<unsigned int>(compressed.size()));
    osc::OutboundPacketStream stream(sender_.thread_packet_buffer(), sender_.packet_capacity());
    stream << osc::BeginBundle(static_cast<osc::uint64>(kvn_frame_clock_ms())) << osc::BeginMessage("/kvn/trackmanager")
           << osc::Blob(compressed.data(), static_cast<osc::osc_bundle_element_size_t>(length)) << osc::EndMessage
           << osc::EndBundle;
    sender_.send(stream.Data(), stream.Size());
    wxLogDebug("packet size after xml blob: %i", static_cast<int>(stream.Size()));
}

void kvn_osc_updates::send_changed_values(const kvn_osc_send_filter& filter) {
    std::map<std::string, float> values;
    targets_.register_addresses("/kvn/", values);
    targets_.publish_play_state("/kvn/", values);

    osc::OutboundPacketStream stream(sender_.thread_packet_buffer(), sender_.packet_capacity());
    stream << osc::BeginBundle(static_cast<osc::uint64>(kvn_frame_clock_ms()));
    int messages = 0;
    for (const auto& [address, value] : values) {
        // The size is tested before a message is added, so the last one may take the bundle past
        // the limit. Values not reached are not entered in last_sent_ and still count as changed
        // at the next call.
        if (stream.Size() >= value_bundle_limit) break;
        const auto sent = last_sent_.find(address);
        if (sent != last_sent_.end() && float_equals(sent->second, value)) continue;
        last_sent_[address] = value;
        if (!filter.passes(address)) continue;
        stream << osc::BeginMessage(address.c_str()) << value << osc::EndMessage;
        ++messages;
        wxLogDebug("packet size after xml message(%s): %i", address.c_str(), static_cast<int>(stream.Size()));
    }
    stream << osc::EndBundle;
    if (messages > 0) sender_.send(stream.Data(), stream.Size());
}
