// The names of the structured-exception codes: the system's exception
// constants without their prefix ("ACCESS_VIOLATION" for 0xC0000005),
// "Unknown OS Exception" for any other code. Async-signal-safe: crash
// reports name the fault with it.
#pragma once

const char* structured_exception_name(unsigned int code);
