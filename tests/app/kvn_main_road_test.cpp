// The main road: KVN starts with a show whose set holds a movie in patch 1;
// nothing plays until "/kvn/set i 1" arrives over OSC from outside; then the
// master output shows the movie's frames as ffmpeg decodes them, moving on
// from frame to frame, and a layer opacity of 0 sent over OSC turns it
// black within two frames. The example table's addresses, written in lower
// case, name the running show's widgets.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/composition/kvn_composition.h"
#include "app/kvn_main_canvas_current.h"
#include "app/kvn_running_program.h"
#include "foundation/config/kvn_config.h"
#include "foundation/system/kvn_shell_state.h"
#include "net/osc/kvn_osc.h"
#include "render/kvn_render.h"
#include "showfile/kvn_show_loading.h"
#include "startup/kvn_osc_address_examples.h"
#include "support/kvn_test_pixels.h"
#include "widgets/addresses/kvn_widgetregistry.h"
#include "widgets/kvn_app_context.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int movie_width = 160;
constexpr int movie_height = 90;
constexpr int loopback_address_setting = 0x7F000001;  // 127.0.0.1 in host order
// Mean absolute difference per channel (0..255) below which a picture is
// taken for a decoded frame: the program converts YUV on the GPU, ffmpeg
// on the CPU.
constexpr double same_frame_tolerance = 10.0;

using picture = std::vector<std::uint8_t>;  // RGB rows, top row first

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The movie with scripts/demo.sh's show around it, made in folder.
bool make_show(const fs::path& folder) {
    const fs::path script = fs::path(KVN_SOURCE_DIR) / "scripts" / "demo.sh";
    if (!run("bash " + quoted(script) + " --make-only " + quoted(folder) + " >/dev/null")) return false;
    // A smaller, shorter movie in place of the demo's.
    return run("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(movie_width) + "x" +
               std::to_string(movie_height) + ":rate=25:duration=3 -c:v libx264 -pix_fmt yuv420p -g 25 " +
               quoted(folder / "demo.mp4"));
}

// Every frame of the movie as ffmpeg decodes it.
std::vector<picture> decoded_frames(const fs::path& folder) {
    const fs::path raw = folder / "frames.rgb";
    if (!run("ffmpeg -v error -y -i " + quoted(folder / "demo.mp4") + " -f rawvideo -pix_fmt rgb24 " + quoted(raw)))
        return {};
    std::ifstream in(raw, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t size = static_cast<std::size_t>(movie_width) * movie_height * 3;
    std::vector<picture> frames;
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
        frames.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return frames;
}

// The master output as RGB rows, top row first (OpenGL keeps the bottom
// row first); empty when its size is not the movie's.
picture master_output(const kvn_master_output_wiring& wiring) {
    const main_canvas_current_scope back_to_main;
    kvn_make_main_canvas_current();
    glActiveTexture(GL_TEXTURE0);
    wiring.bind_output_texture(true);
    GLint output = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &output);
    const kvn_test::picture read = kvn_test::read_texture(static_cast<GLuint>(output));
    const int width = read.width;
    const int height = read.height;
    if (width != movie_width || height != movie_height) return {};
    glBindTexture(GL_TEXTURE_2D, 0);
    picture rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<std::size_t>(height - 1 - y) * width + x) * 3 + c] =
                    read.bytes[(static_cast<std::size_t>(y) * width + x) * 4 + c];
    return rgb;
}

double difference(const picture& a, const picture& b) {
    if (a.size() != b.size() || a.empty()) return std::numeric_limits<double>::max();
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return sum / static_cast<double>(a.size());
}

int brightest(const picture& p) { return p.empty() ? 255 : *std::max_element(p.begin(), p.end()); }

// The decoded frame closest to the picture and how far it is.
std::pair<int, double> closest_frame(const picture& p, const std::vector<picture>& frames) {
    std::pair<int, double> best{-1, std::numeric_limits<double>::max()};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double d = difference(p, frames[i]);
        if (d < best.second) best = {static_cast<int>(i), d};
    }
    return best;
}

class MainRoad : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(std::getenv("HOME")) / "mainroad";
        fs::create_directories(folder);
        ASSERT_TRUE(make_show(folder)) << "ffmpeg and zip make the movie and the show";
        frames = decoded_frames(folder);
        ASSERT_GT(frames.size(), 50u);
        kvn_config& config = program.composition.config();
        config.set_bool("/osc/", "receive", true);
        config.set_int("/osc/receiving/", "address", loopback_address_setting);
        config.set_int("/osc/receiving/", "port", 0);
        config.set_bool("/windows/out/", "use_different_rendersize", true);
        config.set_int("/windows/out/", "rendersizeX", movie_width);
        config.set_int("/windows/out/", "rendersizeY", movie_height);
        program.composition.editor_slots().install(program.composition);
    }
    void TearDown() override {
        program.stop();
        program.composition.editor_slots().uninstall(program.composition);
    }

    void send(const std::string& arguments) {
        kvn_osc* osc = program.app ? program.composition.osc_composition().osc() : nullptr;
        const int port = osc ? osc->receive_port().value_or(-1) : -1;
        ASSERT_GT(port, 0) << "the program listens for OSC";
        ASSERT_TRUE(run("oscsend 127.0.0.1 " + std::to_string(port) + " " + arguments)) << arguments;
    }

    kvn_test::running_program program;  // first: its home holds the folder
    fs::path folder;
    std::vector<picture> frames;
};

TEST_F(MainRoad, APatchPlayedOverOscShowsTheMovieUntilItsLayerIsFadedOut) {
    ASSERT_TRUE(program.start({wxString::FromUTF8((folder / "demo.kvn").string())}));
    ASSERT_TRUE(program.frames_pass(10));
    EXPECT_LE(brightest(master_output(program.composition.master_output_wiring())), 2)
        << "a loaded show plays nothing by itself";

    send("/kvn/set i 1");
    ASSERT_TRUE(program.frames_pass(10));
    std::set<int> shown;
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(program.frames_pass(1));
        const auto [index, distance] = closest_frame(master_output(program.composition.master_output_wiring()), frames);
        EXPECT_LT(distance, same_frame_tolerance) << "read-back " << i << " is a frame of the movie";
        shown.insert(index);
    }
    EXPECT_GE(shown.size(), 3u) << "the picture moves on with the movie";

    send("/kvn/track/1/layer/1/opacity f 0");
    ASSERT_TRUE(program.frames_pass(2));
    EXPECT_LE(brightest(master_output(program.composition.master_output_wiring())), 2) << "black within two frames";
    ASSERT_TRUE(program.frames_pass(3));
    EXPECT_LE(brightest(master_output(program.composition.master_output_wiring())), 2) << "and it stays black";
}

// The example table's addresses whose owner the program does not have yet,
// each with that owner: an address, or every address below one ending in
// "/". An address that starts to resolve fails the test: take it off the
// list (split an entry ending in "/" if need be).
const std::map<std::string, std::string>& addresses_without_owner() {
    static const std::map<std::string, std::string> owners = {
        {"/kvn/javascript", "the script engine's widget"},
        {"/kvn/playlist/container/active/column/1/row/1/", "the layer of a playlist cell (the clip trigger cell)"},
        {"/kvn/render/effect/", "the final effect's parameters (effect packs)"},
        {"/kvn/track/active/layer/active/clip/effect", "an effect in the clip's slots (effect packs)"},
        {"/kvn/track/active/layer/active/clip/effect/", "an effect in the clip's slots (effect packs)"},
        {"/kvn/track/1/layer/1/clip/effect/", "an effect in the clip's slots (effect packs)"},
        {"/kvn/keystone/element/active/", "the keystone editor's selected element (none in the demo show)"},
        {"/kvn/fixture/1/layer/clip/effect", "an effect in the preload's slots (effect packs)"},
        {"/kvn/fixture/1/layer/clip/effect/", "an effect in the preload's slots (effect packs)"},
        {"/kvn/fixture/1/layer/clip/effectfolder", "the preload's effect folder (effect packs)"},
    };
    return owners;
}

// The entry of the list above that covers the address; none: end().
std::map<std::string, std::string>::const_iterator owner_entry_of(const std::string& address) {
    const auto& owners = addresses_without_owner();
    for (auto entry = owners.begin(); entry != owners.end(); ++entry) {
        const std::string& key = entry->first;
        if (address == key || (key.back() == '/' && address.rfind(key, 0) == 0)) return entry;
    }
    return owners.end();
}

TEST_F(MainRoad, TheExampleTablesLowerCaseAddressesResolveWithTheDemoShowPlaying) {
    ASSERT_TRUE(program.start({wxString::FromUTF8((folder / "demo.kvn").string())}));
    ASSERT_TRUE(program.frames_pass(5));
    send("/kvn/set i 1");
    ASSERT_TRUE(program.frames_pass(10));
    kvn_widgetregistry* registry = kvn_app_context::current().registry();
    ASSERT_NE(registry, nullptr);
    std::set<std::string> seen;
    for (const wxString& entry : kvn_osc_address_examples) {
        const std::string address = entry.utf8_string();
        if (address == "--------" || !seen.insert(address).second) continue;
        const bool resolves = static_cast<bool>(registry->resolve_address(entry));
        const auto without_owner = owner_entry_of(address);
        if (without_owner == addresses_without_owner().end())
            EXPECT_TRUE(resolves) << address << " names nothing";
        else
            EXPECT_FALSE(resolves) << address << " resolves now: take it off the list (" << without_owner->second
                                   << ")";
    }
}

}  // namespace
