# Every third-party library comes from Debian's packages (scripts/setup.sh).
# Each one is wrapped in an imported or interface target named kvn::<name>.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
find_package(GLEW REQUIRED)
# zlib: the file browser's compressed file-information records.
find_package(ZLIB REQUIRED)

# stc: the styled text control of the External IO dialog's script editor.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS stc gl core base xml net)
add_library(kvn_wx INTERFACE)
target_include_directories(kvn_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(kvn_wx INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(kvn_wx INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(kvn_wx INTERFACE ${wxWidgets_LIBRARIES})
add_library(kvn::wx ALIAS kvn_wx)

pkg_check_modules(KVN_TINYXML REQUIRED IMPORTED_TARGET tinyxml)
add_library(kvn::tinyxml ALIAS PkgConfig::KVN_TINYXML)

find_package(GTest REQUIRED)

find_path(KVN_LZF_INCLUDE lzf.h PATH_SUFFIXES liblzf REQUIRED)
find_library(KVN_LZF_LIBRARY lzf REQUIRED)
add_library(kvn_lzf INTERFACE)
target_include_directories(kvn_lzf SYSTEM INTERFACE ${KVN_LZF_INCLUDE})
target_link_libraries(kvn_lzf INTERFACE ${KVN_LZF_LIBRARY})
add_library(kvn::lzf ALIAS kvn_lzf)

# oscpack: parses and builds the OSC packets of the remote control.
find_path(KVN_OSCPACK_INCLUDE osc/OscReceivedElements.h PATH_SUFFIXES oscpack REQUIRED)
find_library(KVN_OSCPACK_LIBRARY oscpack REQUIRED)
add_library(kvn_oscpack INTERFACE)
target_include_directories(kvn_oscpack SYSTEM INTERFACE ${KVN_OSCPACK_INCLUDE})
target_link_libraries(kvn_oscpack INTERFACE ${KVN_OSCPACK_LIBRARY})
add_library(kvn::oscpack ALIAS kvn_oscpack)

# Dear ImGui: Debian ships the core as a static library, built with its
# FreeType font builder. The program draws ImGui's output with its own
# renderer (src/imgui), so nothing of the package's example sources is built
# here; the folder of its backend headers serves the benchmark's reference.
find_path(KVN_IMGUI_INCLUDE imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(KVN_IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
find_library(KVN_STB_LIBRARY NAMES stb REQUIRED)
find_package(Freetype REQUIRED)
add_library(kvn_imgui_package INTERFACE)
target_include_directories(kvn_imgui_package SYSTEM INTERFACE ${KVN_IMGUI_INCLUDE} ${KVN_IMGUI_INCLUDE}/backends)
target_link_libraries(kvn_imgui_package INTERFACE ${KVN_IMGUI_LIBRARY} ${KVN_STB_LIBRARY} Freetype::Freetype OpenGL::GL)
# The vector arithmetic of imgui_internal.h, the same in every file (unity
# batches include it once for several files).
target_compile_definitions(kvn_imgui_package INTERFACE IMGUI_DEFINE_MATH_OPERATORS)
add_library(kvn::imgui ALIAS kvn_imgui_package)

# OpenCV's camera calibration: the projector pose and field of view of a 3D
# element from its positioned vertices (core and calib3d only).
find_path(KVN_OPENCV_INCLUDE opencv2/calib3d.hpp PATH_SUFFIXES opencv4 REQUIRED)
find_library(KVN_OPENCV_CORE_LIBRARY opencv_core REQUIRED)
find_library(KVN_OPENCV_CALIB3D_LIBRARY opencv_calib3d REQUIRED)
add_library(kvn_opencv INTERFACE)
target_include_directories(kvn_opencv SYSTEM INTERFACE ${KVN_OPENCV_INCLUDE})
target_link_libraries(kvn_opencv INTERFACE ${KVN_OPENCV_CALIB3D_LIBRARY} ${KVN_OPENCV_CORE_LIBRARY})
add_library(kvn::opencv ALIAS kvn_opencv)

# tinyobjloader reads the OBJ models of the keystone folder.
find_package(tinyobjloader REQUIRED)
add_library(kvn::tinyobjloader ALIAS tinyobjloader::tinyobjloader)

pkg_check_modules(KVN_MUPARSER REQUIRED IMPORTED_TARGET muparser)
add_library(kvn::muparser ALIAS PkgConfig::KVN_MUPARSER)

# PortTime, the millisecond timer thread of the frame clock. Debian ships it
# as its own library beside PortMidi (libportmidi exports the same functions
# and reaches them through its own symbol table, so one timer serves both).
find_path(KVN_PORTTIME_INCLUDE porttime.h REQUIRED)
find_library(KVN_PORTTIME_LIBRARY porttime REQUIRED)
add_library(kvn_porttime INTERFACE)
target_include_directories(kvn_porttime SYSTEM INTERFACE ${KVN_PORTTIME_INCLUDE})
target_link_libraries(kvn_porttime INTERFACE ${KVN_PORTTIME_LIBRARY})
add_library(kvn::porttime ALIAS kvn_porttime)

# PortMidi: the MIDI receiver's devices (ALSA sequencer on Linux), reached
# through the port of src/platform/.
find_path(KVN_PORTMIDI_INCLUDE portmidi.h REQUIRED)
find_library(KVN_PORTMIDI_LIBRARY portmidi REQUIRED)
add_library(kvn_portmidi INTERFACE)
target_include_directories(kvn_portmidi SYSTEM INTERFACE ${KVN_PORTMIDI_INCLUDE})
target_link_libraries(kvn_portmidi INTERFACE ${KVN_PORTMIDI_LIBRARY})
add_library(kvn::portmidi ALIAS kvn_portmidi)

# hidapi over hidraw: the Wii remote kit of src/platform/ finds the remote
# by its USB ids and talks to it in HID reports.
pkg_check_modules(KVN_HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
add_library(kvn::hidapi ALIAS PkgConfig::KVN_HIDAPI)

# libftdi1: the FTDI device of the Enttec DMX USB Pro widget (over libusb).
pkg_check_modules(KVN_FTDI REQUIRED IMPORTED_TARGET libftdi1)
add_library(kvn::ftdi ALIAS PkgConfig::KVN_FTDI)

# FreeImage: decodes the skin pictures (32-bit bitmaps are BGRA, bottom row first).
find_path(KVN_FREEIMAGE_INCLUDE FreeImage.h REQUIRED)
find_library(KVN_FREEIMAGE_LIBRARY freeimage REQUIRED)
add_library(kvn_freeimage INTERFACE)
target_include_directories(kvn_freeimage SYSTEM INTERFACE ${KVN_FREEIMAGE_INCLUDE})
target_link_libraries(kvn_freeimage INTERFACE ${KVN_FREEIMAGE_LIBRARY})
add_library(kvn::freeimage ALIAS kvn_freeimage)

# snappy: unpacks the chunks of HAP video frames.
find_path(KVN_SNAPPY_INCLUDE snappy-c.h REQUIRED)
find_library(KVN_SNAPPY_LIBRARY snappy REQUIRED)
add_library(kvn_snappy INTERFACE)
target_include_directories(kvn_snappy SYSTEM INTERFACE ${KVN_SNAPPY_INCLUDE})
target_link_libraries(kvn_snappy INTERFACE ${KVN_SNAPPY_LIBRARY})
add_library(kvn::snappy ALIAS kvn_snappy)

# OpenSSL's libcrypto: the MD5 digests of the projector link.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

# libcurl (OpenSSL flavour): the HTTPS requests of the effect-pack downloads.
pkg_check_modules(KVN_CURL REQUIRED IMPORTED_TARGET libcurl)
add_library(kvn::curl ALIAS PkgConfig::KVN_CURL)

# FFmpeg (the 5.1 series): demultiplexing, decoding, pixel conversion and
# resampling of movies and sound files.
pkg_check_modules(KVN_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample)
add_library(kvn::ffmpeg ALIAS PkgConfig::KVN_FFMPEG)

# PDF documents: opening, page sizes and page rendering (poppler's C++ API).
pkg_check_modules(KVN_POPPLER REQUIRED IMPORTED_TARGET poppler-cpp)
add_library(kvn::poppler ALIAS PkgConfig::KVN_POPPLER)

# PortAudio: the audio output's devices and stream (ALSA and JACK hosts).
pkg_check_modules(KVN_PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
add_library(kvn::portaudio ALIAS PkgConfig::KVN_PORTAUDIO)

# SoundTouch (the floating-point build): the tempo changer of clip sound.
pkg_check_modules(KVN_SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
add_library(kvn::soundtouch ALIAS PkgConfig::KVN_SOUNDTOUCH)

# Duktape: the JavaScript engine of mapping-line scripts and playlist script
# cells. Debian's shared library is built without an execution time-out, so
# the package's single-file source is compiled here with a copy of its
# configuration that turns on the interrupt counter and the time-out check
# (kvn_duk_exec_timeout_check, defined by the script engine). The three files
# are copied side by side into the build, so every include of the engine
# finds the changed configuration and not the package's.
set(KVN_DUKTAPE_SOURCE_DIR /usr/share/duktape)
if(NOT EXISTS ${KVN_DUKTAPE_SOURCE_DIR}/duktape.c)
  message(FATAL_ERROR "Duktape's source (${KVN_DUKTAPE_SOURCE_DIR}/duktape.c) is missing: install duktape-dev")
endif()
set(KVN_DUKTAPE_DIR ${CMAKE_BINARY_DIR}/duktape)
file(READ ${KVN_DUKTAPE_SOURCE_DIR}/duk_config.h kvn_duk_config)
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER" kvn_duk_config "${kvn_duk_config}")
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK"
  "#if defined(__cplusplus)\nextern \"C\"\n#endif\nint kvn_duk_exec_timeout_check(void *udata);\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) kvn_duk_exec_timeout_check((udata))"
  kvn_duk_config "${kvn_duk_config}")
if(NOT kvn_duk_config MATCHES "define DUK_USE_INTERRUPT_COUNTER" OR NOT kvn_duk_config MATCHES "kvn_duk_exec_timeout_check")
  message(FATAL_ERROR "Duktape's duk_config.h has no switch for the interrupt counter or the time-out check")
endif()
file(CONFIGURE OUTPUT ${KVN_DUKTAPE_DIR}/duk_config.h CONTENT "${kvn_duk_config}" @ONLY)
configure_file(${KVN_DUKTAPE_SOURCE_DIR}/duktape.h ${KVN_DUKTAPE_DIR}/duktape.h COPYONLY)
configure_file(${KVN_DUKTAPE_SOURCE_DIR}/duktape.c ${KVN_DUKTAPE_DIR}/duktape.c COPYONLY)
add_library(kvn_duktape STATIC ${KVN_DUKTAPE_DIR}/duktape.c)
set_target_properties(kvn_duktape PROPERTIES LINKER_LANGUAGE C UNITY_BUILD OFF)
target_compile_options(kvn_duktape PRIVATE -w)
target_include_directories(kvn_duktape SYSTEM PUBLIC ${KVN_DUKTAPE_DIR})
target_link_libraries(kvn_duktape PUBLIC m)
add_library(kvn::duktape ALIAS kvn_duktape)
