// The dock layer's records in the ImGui settings file:
//
//   [KvnDock][0x<dock id>]
//   Node=0x<id>,0x<parent>,<axis -1|0|1>,<ratio in millionths>,<central 0|1>
//   Tab=0x<leaf>,<window name>
//   Shown=0x<leaf>,<window name>
//   Focus=0x<leaf>
//   Float=<x>,<y>,<width>,<height>,0x<node it left>,<window name>
//
// A record whose nodes do not form one tree with a central leaf is dropped
// when the file has been read, as if the dock space had no saved layout.
//
// GUI thread only.
#pragma once

class kvn_dock_layer;

// The layer registered in the current ImGui context; null when none is.
kvn_dock_layer* kvn_dock_settings_layer();
// Registers the layer's settings handler in the current context.
void kvn_dock_settings_install(kvn_dock_layer& layer);
