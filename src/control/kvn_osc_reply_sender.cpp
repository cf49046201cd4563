/*
 * Keeps one reply sender pointer for the program, null until install sets it; nothing here deletes
 * it.
 */
#include "control/kvn_osc_reply_sender.h"

namespace {
kvn_osc_reply_sender* installed_reply_sender = nullptr;  // GUI thread only
}  // namespace

kvn_osc_reply_sender* kvn_osc_reply_sender::current() { return installed_reply_sender; }

void kvn_osc_reply_sender::install(kvn_osc_reply_sender* sender) { installed_reply_sender = sender; }
