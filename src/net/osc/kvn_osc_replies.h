// kvn_osc_replies: the reply side of the OSC object as widgets and previews
// use it: the dispatcher hands it with every message it delivers. A reply is
// a bundle time-tagged with the frame clock holding "/kvn/reply": the
// message id (when not empty), the received address, the frame clock's low
// 32 bits as a 64-bit integer, then what the answering widget appends.
// Finished replies go to the reply destination, only while /osc/
// sendingreply is on.
//
// Threads: GUI thread (widgets answer there); send_reply from any thread.
#pragma once
#include <memory>
#include <string>

#include "control/kvn_osc_replier.h"
#include "control/kvn_osc_reply_sender.h"

class kvn_osc_sender;

class kvn_osc_replies : public kvn_osc_replier, public kvn_osc_reply_sender {
public:
    explicit kvn_osc_replies(kvn_osc_sender& sender);
    ~kvn_osc_replies() override;
    kvn_osc_replies(const kvn_osc_replies&) = delete;
    kvn_osc_replies& operator=(const kvn_osc_replies&) = delete;

    kvn_osc_reply& begin_reply(const kvn_osc_received_message& message, const std::string& id) override;
    void finish_reply(kvn_osc_reply& reply) override;
    void send_reply(const char* packet, std::size_t size) override;

private:
    class open_reply;

    kvn_osc_sender& sender_;
    std::unique_ptr<open_reply> open_;
};
