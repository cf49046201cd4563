// kvn_key_to_lower: letters reach the key receivers in lower case: a key
// event whose key code is 'A'..'Z' (65..90) gets 'a'..'z'; any other code
// stays as it is.
//
// GUI thread (the event is the caller's).
#pragma once

class wxKeyEvent;

void kvn_key_to_lower(wxKeyEvent& event);
