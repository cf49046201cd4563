// kvn_osc_message: one received OSC message as the dispatcher and the
// widgets read it, over the packet parser's message, with the replies of the
// OSC object that received it. The bytes and the replies belong to the
// caller and must outlive the object.
//
// Threads: the thread that made it (the GUI thread in dispatch).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <osc/OscReceivedElements.h>

#include "control/kvn_osc_received_message.h"

class kvn_osc_replies;

class kvn_osc_message : public kvn_osc_received_message {
public:
    // Throws the parser's exception for a malformed message. replies: where
    // answers go; null for a message that nobody can answer.
    kvn_osc_message(const char* data, std::size_t size, kvn_osc_replies* replies = nullptr);

    kvn_osc_replier* replier() const override;
    kvn_osc_reply_sender* reply_sender() const override;

    std::string address() const override { return message_.AddressPattern(); }
    std::size_t argument_count() const override { return arguments_.size(); }
    char type_tag(std::size_t index) const override;
    double number_value(std::size_t index) const override;
    std::string string_value(std::size_t index) const override;

    // The blob argument's bytes (throws "wrong argument type" for another).
    std::vector<char> blob_value(std::size_t index) const;
    // The first count 32-bit big-endian words of the argument data, whatever
    // the type tags say; throws std::runtime_error when the data is shorter.
    std::vector<std::int32_t> argument_words(std::size_t count) const;

    const osc::ReceivedMessage& parsed() const { return message_; }

private:
    const osc::ReceivedMessageArgument& argument(std::size_t index) const;

    const char* data_;
    std::size_t size_;
    kvn_osc_replies* replies_;
    osc::ReceivedMessage message_;
    std::vector<osc::ReceivedMessageArgument> arguments_;
};
