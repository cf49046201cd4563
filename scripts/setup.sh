#!/usr/bin/env bash
# Installs every Debian package that building, testing and running KVN needs.
# Idempotent: packages already present are skipped without touching apt.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache lld pkg-config git
  # the code's layout, checked against .clang-format by the tests
  clang-format
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # reference reads of the frame cache bench (mapped reads of warm files)
  fio
  # the sanitized job reads CTest's list of labelled tests (JSON)
  jq
  # headless display for GL and window tests; real pointer and key input of
  # the main canvas's input tests
  xvfb xauth libgl1-mesa-dri libgl1-mesa-dev libglu1-mesa-dev libglew-dev mesa-utils xdotool
  # reference GLSL front end that checks the generated track shaders
  glslang-tools
  # toolkit, XML, translation catalogs
  libwxgtk3.2-dev libtinyxml-dev gettext locales
  # well-formedness of written XML files, checked by the tests (xmllint)
  libxml2-utils
  # compression of stored blobs and of the image compression library
  liblzf-dev liblz4-dev libsquish-dev libstb-dev libtinyobjloader-dev
  # console companions: curses screen, OSC sender, their test peers
  libncurses-dev liblo-dev liblo-tools libconfig++-dev libconfig-dev tmux
  # the EDID manager's tests check written EDIDs
  edid-decode
  # OSC packets of the program's remote control (parsing and building)
  liboscpack-dev
  # host actions of the projector emulator (only behind its --host-actions option)
  x11-xserver-utils alsa-utils
  # window geometry and properties seen by the X server (output window tests)
  x11-utils
  # the window manager the outside tests start KVN under, as on a desktop
  openbox
  # the pictures a running KVN shows, read from the X server (import); the
  # coders beyond the core set (OpenEXR among them) that picture tests write
  imagemagick libmagickcore-6.q16-6-extra
  # the reference triangulation the polygon triangulation tests compare with
  python3-mapbox-earcut python3-numpy
  # the reference decoding the still picture tests compare pictures of every
  # sample kind with (Pillow)
  python3-pil
  # desktop utilities and the overlay font
  libxrandr-dev libx11-dev fonts-dejavu-core
  # the file browser's compressed file-information records
  zlib1g-dev
  # immediate-mode user interface (core library, its font builder, the icon font)
  libimgui-dev libfreetype-dev fonts-font-awesome
  # the projector calibration of the 3D elements (camera calibration)
  libopencv-calib3d-dev
  # expressions of widget routes and conditions
  libmuparser-dev
  # serial port tests: a pseudo-terminal pair
  socat
  # the script console's text, copied out of KVN by its outside test
  xclip
  # picture files of the skin (FreeImage), and the script that draws the default skin
  libfreeimage-dev python3
  # the frame clock's millisecond timer thread (PortTime)
  libportmidi-dev
  # the Wii remote's HID reports (hidraw); the Enttec DMX USB Pro's FTDI device
  libhidapi-dev libftdi1-dev
  # wake-up latency of the machine, measured by the frame pacing benchmark
  rt-tests
  # show files read back by the tests and compared by the show file benchmark
  zip unzip
  # movie and sound decoding; the tests and the decoding benchmark make their
  # media with the command-line tools and compare against them
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  # MD5 digests (the projector link's authentication)
  libssl-dev
  # HTTPS requests of the effect-pack downloads (libcurl with OpenSSL); the
  # tests' certificates are made with the openssl tool
  libcurl4-openssl-dev openssl
  # PDF documents (the page renderer) and the tests' reference renderer
  libpoppler-cpp-dev poppler-utils
  # the chunks of HAP video frames (snappy)
  libsnappy-dev
  # the reference Akima interpolation the curve tests compare with
  python3-scipy
  # the audio output (PortAudio with its ALSA and JACK hosts), the tempo
  # changer of clip sound, and the JACK dummy server and recorder the audio
  # tests play into (no sound card needed)
  portaudio19-dev libsoundtouch-dev jackd2 jack-tools
  # the click tracks of the audio analyzer tests (sox) and the tempo they
  # are checked against (soundstretch)
  sox soundstretch
  # the capture client of the audio tests and the audio latency benchmark
  libjack-jackd2-dev
  # the lighting console and fixture the DMX tests drive KVN with and read
  # its Art-Net output by (olad and its tools, Art-Net and sACN)
  ola
  # OLA's streaming client, the console of the DMX input benchmark
  libola-dev
  # the network namespaces and link of the tests with OLA
  iproute2
  # the JavaScript engine of mapping-line scripts and script cells (its
  # single-file source, built with the execution time-out turned on)
  duktape-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
