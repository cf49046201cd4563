// The virtual camera's size as the registry configuration of KVNBase holds
// it ("/media/virtual/width" and "height"; 320 x 240 when missing). Other
// programs write that file too: readers check the values before use.
//
// Threads: any thread (each call opens its own store).
#pragma once
#include <utility>

std::pair<int, int> kvn_read_virtual_camera_size();
