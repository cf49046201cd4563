// The "compressionstatus" reply: how far the frame cache files of a media
// are built. It carries the media's local path, so it goes only to the
// reply address and only while replies are on (kvn_osc_sender::send_reply).
//
// Threads: any; the packet is built in the calling thread's own buffer.
#pragma once
#include <string>

class kvn_osc_sender;

class kvn_osc_compression_status {
public:
    // Sends the bundle: /kvn/reply, the frame clock (64-bit),
    // "compressionstatus", the media file's path and done / total.
    static void send(kvn_osc_sender& sender, const std::string& media_path, float fraction);
};
