// The window set-up document: one TSOGeneralInfo element with a TSOWindow
// child per output window, then optionally a TSOMonitor child per secondary
// monitor. This file builds those elements with their attributes in the
// written order and reads their values by the document's rules:
//
// - integers are written in decimal and read as atoi reads them (an
//   optional sign and the leading digits; no leading digit reads 0, and so
//   does a missing attribute);
// - floating-point values are written with six significant digits in the
//   classic locale (1, 0.5, 0.333333) and read in the classic locale,
//   whatever locale the user interface runs in (a missing attribute or one
//   without a number reads 0).
//
// Threads: any; the functions touch only the elements they are given.
#pragma once
#include <array>
#include <string>

#include <tinyxml.h>

inline constexpr const char* kvn_setup_general_tag = "TSOGeneralInfo";
inline constexpr const char* kvn_setup_window_tag = "TSOWindow";
inline constexpr const char* kvn_setup_monitor_tag = "TSOMonitor";
// The build number every writer puts into "tessaroversion".
inline constexpr int kvn_setup_writer_version = 5014;

// The attributes of TSOGeneralInfo.
struct kvn_setup_general {
    int tessaroversion = kvn_setup_writer_version;
    int wincount = 0;
    int res_x = 0;
    int res_y = 0;
    int rendersize_x = 0;
    int rendersize_y = 0;
    float tex_max_x = 1.0f;
    float tex_max_y = 1.0f;
};

// The attributes of TSOWindow.
struct kvn_setup_window {
    int px = 0;
    int py = 0;
    int sx = 0;
    int sy = 0;
    std::array<float, 4> section{0.0f, 0.0f, 1.0f, 1.0f};  // sec_x1, sec_y1, sec_x2, sec_y2
    int mode = 1;                                          // index into transfer_mode_names
};

// The attributes of TSOMonitor.
struct kvn_setup_monitor {
    std::string name;  // the output name as the monitor layer reports it (UTF-8)
    int px = 0;
    int py = 0;
    int sx = 0;
    int sy = 0;
};

TiXmlElement kvn_setup_general_element(const kvn_setup_general& general);
void kvn_add_setup_window(TiXmlElement& general, const kvn_setup_window& window);
void kvn_add_setup_monitor(TiXmlElement& general, const kvn_setup_monitor& monitor);

int kvn_setup_read_int(const TiXmlElement& element, const char* name);
float kvn_setup_read_float(const TiXmlElement& element, const char* name);

kvn_setup_general kvn_read_setup_general(const TiXmlElement& element);
kvn_setup_window kvn_read_setup_window(const TiXmlElement& element);
kvn_setup_monitor kvn_read_setup_monitor(const TiXmlElement& element);

// The document's TSOGeneralInfo (its first child element of that name), or null.
const TiXmlElement* kvn_find_setup_general(const TiXmlNode& document);
