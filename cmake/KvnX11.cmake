# X11 libraries of the platform layers in src/platform: RandR for the
# monitor list, Xext for DPMS, Xlib for the screen saver. Defines kvn::x11.
include_guard(GLOBAL)

find_path(KVN_XRANDR_INCLUDE X11/extensions/Xrandr.h REQUIRED)
find_library(KVN_X11_LIBRARY X11 REQUIRED)
find_library(KVN_XRANDR_LIBRARY Xrandr REQUIRED)
find_library(KVN_XEXT_LIBRARY Xext REQUIRED)

add_library(kvn_x11 INTERFACE)
target_include_directories(kvn_x11 SYSTEM INTERFACE ${KVN_XRANDR_INCLUDE})
target_link_libraries(kvn_x11 INTERFACE ${KVN_XRANDR_LIBRARY} ${KVN_XEXT_LIBRARY} ${KVN_X11_LIBRARY})
add_library(kvn::x11 ALIAS kvn_x11)
