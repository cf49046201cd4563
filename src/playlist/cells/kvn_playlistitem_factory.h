// create_playlistitem: the one way cells are made, from a type code.
#pragma once
#include <cstdint>
#include <memory>

class kvn_playlistcontainer;
class kvn_playlistitem;

// The cell of the code at the position of the grid. A code outside the
// kinds table gives a none cell and reports PL010 with the 1-based column
// and cue; kinds this program cannot play yet give a stand-in.
std::shared_ptr<kvn_playlistitem> create_playlistitem(kvn_playlistcontainer& grid, std::int32_t code,
                                                      std::uint64_t position);
