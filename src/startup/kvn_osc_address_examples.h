// Example control addresses of the program's address space, offered as
// suggestions in the "Receiver" drop-down of the External IO dialog, in this
// order. Thirteen groups are divided by separator rows "--------"; the
// effect addresses of the active clip stand in the table twice.
//
// The table only suggests: address resolution never consults it and an
// address works whether it stands here or not. Built before the entry point,
// read on the GUI thread afterwards, never written.
#pragma once
#include <array>
#include <cstddef>

#include <wx/string.h>

inline constexpr std::size_t kvn_osc_address_example_count = 157;

extern const std::array<wxString, kvn_osc_address_example_count> kvn_osc_address_examples;
