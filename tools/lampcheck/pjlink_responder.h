// Builds the reply to one parsed request from the emulated state and carries
// out its effect (state change and host action).
#pragma once
#include <string>

#include "host_actions.h"
#include "pjlink_request.h"
#include "projector_state.h"

namespace lampcheck {

// The reply text without the closing "\r\n". A request that did not match,
// or a command outside the class 1 table, answers "ERR1".
std::string answer_pjlink_request(const pjlink_request& request, projector_state& state, host_actions& host);

}  // namespace lampcheck
