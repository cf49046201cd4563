#include "net/osc/kvn_osc_compression_status.h"

#include <osc/OscOutboundPacketStream.h>

#include "foundation/report/kvn_report.h"
#include "net/osc/kvn_osc_packet_buffers.h"
#include "net/osc/kvn_osc_sender.h"

void kvn_osc_compression_status::send(kvn_osc_sender& sender, const std::string& media_path, float fraction) {
    // A path too long for one packet is not sent (the next frame's try
    // fails the same way; the progress widget still shows it).
    if (media_path.size() + 96 > sender.packet_capacity()) {
        KVN_INFO("compressionstatus not sent: path too long " + media_path);
        return;
    }
    osc::OutboundPacketStream stream(sender.thread_packet_buffer(), sender.packet_capacity());
    stream << osc::BeginBundle(static_cast<osc::uint64>(kvn_frame_clock_ms())) << osc::BeginMessage("/kvn/reply")
           << static_cast<osc::int64>(kvn_frame_clock_ms32()) << "compressionstatus" << media_path.c_str() << fraction
           << osc::EndMessage << osc::EndBundle;
    sender.send_reply(stream.Data(), stream.Size());
}
