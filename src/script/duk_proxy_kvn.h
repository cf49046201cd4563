// duk_proxy_kvn: the class of the one global script object "kvn" and the
// global functions print_console and print_statusline. The object holds no
// state: its read-only properties (width, height, outwidth, outheight,
// millis, framecounter) and its methods (dmx, midi, keyboard, send_dmx,
// send_midi, send_osc, makescreenshot, makesectionscreenshot, pjlink,
// widget, grabber, preload, playlist, media) read and drive the program through the services of the heap
// they run in. Device and network failures give false and go to the
// program's reports, never to the script; argument misuse throws.
//
// GUI thread only.
#pragma once
#include <duktape.h>

// Registers print_console, print_statusline and the class with its
// constructor, properties and methods.
void register_duk_proxy_kvn(duk_context* ctx);
