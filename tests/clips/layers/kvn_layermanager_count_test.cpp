// The number of layer slots: the configured count, bounded below by 0 and
// capped by the driver's varying floats and texture units (a limit the
// driver does not answer leaves it alone), read once and kept; and the
// preview buttons the layer manager makes for it.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "clips/layers/kvn_layermanager.h"
#include "clips/layers/kvn_layerpreviewbutton.h"
#include "clips/tracks/kvn_trackmanager.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_dispatch.h"
#include "support/kvn_fake_track_services.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/addresses/kvn_widgetregistry.h"

namespace {

// Swaps one entry of the GL dispatch table for a fake that answers two limit queries from a shared
// global, then compares the layer count and its P002 log line with the numbers set there. The
// count is kept in static state outside any manager, so it has to be forgotten before a changed
// setting or limit can show. The order is therefore to forget, configure, set the limits and only
// then read. The button tests build on the same fixture, adding a widget registry and a track
// manager, because constructing a layer manager reads the count too.
const std::string reduced_line = "P002: Hardware limits the configured amount of layers, reduced number of layers to ";

// The driver's limits as the test sets them, answered through the GL
// dispatch table; other queries go to the driver.
struct fake_gl_limits {
    GLint varying_floats = 0;
    GLint texture_units = 0;
    int queries = 0;
};
// Global because the fake is a plain function pointer with no object to carry state; the fixture
// resets it for each test.
fake_gl_limits layer_count_limits;

// Stands in for the driver's GetIntegerv with the same signature and calling convention, so it
// fits the dispatch table. Only the two limits are counted and faked.
void GLAPIENTRY layer_count_fake_get_integerv(GLenum name, GLint* value) {
    if (name == GL_MAX_VARYING_FLOATS || name == GL_MAX_TEXTURE_IMAGE_UNITS) {
        ++layer_count_limits.queries;
        *value = name == GL_MAX_VARYING_FLOATS ? layer_count_limits.varying_floats : layer_count_limits.texture_units;
        return;
    }
    // Goes to the driver's own table, not kvn_gl: once the fake is installed, kvn_gl.GetIntegerv
    // is this very function and would call itself without end.
    kvn_gl_driver_api().GetIntegerv(name, value);
}

class LayerCount : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kvn_test::require_gui()) << "needs a display (run under xvfb-run)";
        cfg = std::make_unique<kvn_test::scratch_config>();
        services.store = &**cfg;
        // An earlier test in the same process may have left a count behind, which would hide this
        // test's setting.
        kvn_layermanager::forget_layer_count();
        // Copied before a test installs the fake, so that TearDown can put the real entry back for
        // later tests.
        saved_gl = kvn_gl;
        layer_count_limits = {};
    }
    void TearDown() override {
        kvn_gl = saved_gl;
        kvn_layermanager::forget_layer_count();
        (*cfg)->set(kvn_settings::windows_misc_layer_count, kvn_layermanager::default_layer_count());
    }
    // Until this is called the real dispatch entry stays in place, which the test of the real
    // limits relies on.
    void set_limits(GLint varying_floats, GLint texture_units) {
        layer_count_limits.varying_floats = varying_floats;
        layer_count_limits.texture_units = texture_units;
        kvn_gl.GetIntegerv = &layer_count_fake_get_integerv;
    }
    int queries() const { return layer_count_limits.queries; }
    // Picks the message-level log entries that mention P002, so unrelated log output does not
    // disturb the comparisons.
    std::vector<std::string> reduced_lines() const {
        std::vector<std::string> lines;
        for (const std::string& text : log.texts(wxLOG_Message))
            if (text.find("P002") != std::string::npos) lines.push_back(text);
        return lines;
    }

    std::unique_ptr<kvn_test::scratch_config> cfg;
    kvn_test::log_recorder log;
    kvn_gl_api saved_gl{};
    kvn_test::default_track_services services;
};

TEST_F(LayerCount, TheConfiguredCountIsBoundedByTheDriver) {
    struct case_row {
        int configured;
        GLint varying_floats;
        GLint texture_units;
        int expected;
        const char* reduced_to;  // the P002 line's number, or null for none
    };
    // Expected is the smallest of the setting, a quarter of the varying floats rounded down, and
    // the texture units. With 8, 28 and 5 that is min(8, 7, 5) = 5. A limit of 0 means no answer
    // and is skipped, while 2 is a real limit that leaves 2 / 4 = 0 layers.
    const case_row rows[] = {
        {8, 32, 16, 8, nullptr},   // four varying floats per layer fit exactly
        {8, 28, 16, 7, "7"},       // one layer short of room
        {8, 0, 16, 8, nullptr},    // the varying query failed: keep the setting
        {8, 64, 6, 6, "6"},        // one texture unit per layer
        {8, 28, 5, 5, "5"},        // both caps: the smaller wins, one line
        {8, 0, 0, 8, nullptr},     // neither limit answered
        {-5, 32, 16, 0, nullptr},  // a negative setting counts as none
        {-33, 32, 16, 0, nullptr}, {0, 32, 16, 0, nullptr}, {3, 2, 16, 0, "0"},  // not even one layer fits
    };
    for (const case_row& row : rows) {
        SCOPED_TRACE("configured " + std::to_string(row.configured) + ", varying " +
                     std::to_string(row.varying_floats) + ", units " + std::to_string(row.texture_units));
        log.clear();
        // Without this each row after the first would get the first row's 8 back.
        kvn_layermanager::forget_layer_count();
        (*cfg)->set(kvn_settings::windows_misc_layer_count, row.configured);
        set_limits(row.varying_floats, row.texture_units);
        EXPECT_EQ(kvn_layermanager::layer_count(**cfg), row.expected);
        const std::vector<std::string> lines = reduced_lines();
        if (row.reduced_to) {
            // Has to stop the test on a mismatch, since the next line indexes the first entry.
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], reduced_line + row.reduced_to);
        } else {
            // The streamed front() is evaluated only when the expectation fails, that is when
            // there is an entry to show.
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
    }
}

TEST_F(LayerCount, IsReadOnceAndKeptUntilForgotten) {
    (*cfg)->set(kvn_settings::windows_misc_layer_count, 8);
    set_limits(28, 16);
    EXPECT_EQ(kvn_layermanager::layer_count(**cfg), 7);
    const int asked = queries();
    (*cfg)->set(kvn_settings::windows_misc_layer_count, 3);
    // The setting is now 3, yet the kept 7 comes back.
    EXPECT_EQ(kvn_layermanager::layer_count(**cfg), 7);
    EXPECT_EQ(queries(), asked) << "the driver is asked only at the first read";
    EXPECT_EQ(reduced_lines().size(), 1u) << "the reduction is reported once";

    kvn_layermanager::forget_layer_count();
    // The faked limits still allow 28 / 4 = 7 layers, so the new setting of 3 passes uncapped.
    EXPECT_EQ(kvn_layermanager::layer_count(**cfg), 3);
}

TEST_F(LayerCount, MesasRealLimitsLeaveTheDefaultCount) {
    // The window supplies the GL context that the direct queries below need.
    kvn_test::gl_window window;
    ASSERT_TRUE(window.ok());
    GLint varying_floats = 0;
    GLint texture_units = 0;
    glGetIntegerv(GL_MAX_VARYING_FLOATS, &varying_floats);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &texture_units);
    // Eight layers at four varying floats each need 32.
    ASSERT_GE(varying_floats, 32) << "a driver this small cannot show the default count";
    ASSERT_GE(texture_units, 8);

    (*cfg)->set(kvn_settings::windows_misc_layer_count, 8);
    EXPECT_EQ(kvn_layermanager::layer_count(**cfg), 8);
    kvn_layermanager::forget_layer_count();
    (*cfg)->set(kvn_settings::windows_misc_layer_count, 1000);
    // With 124 varying floats and 32 texture units, for example, this would be min(31, 32) = 31.
    EXPECT_EQ(kvn_layermanager::layer_count(**cfg), std::min(varying_floats / 4, texture_units));
    // The log is not cleared in between, so a single line also shows that the first read, where 8
    // fitted, reported nothing.
    EXPECT_EQ(reduced_lines().size(), 1u);
}

// The layer manager shows the tracks of a track manager, here one without
// tracks that reads the shipped snippets.
class LayerManagerButtons : public LayerCount {
protected:
    // The base comes first because it creates the configuration written here; the registry must
    // exist before the track manager, which is itself a widget.
    void SetUp() override {
        LayerCount::SetUp();
        registry = std::make_unique<kvn_widgetregistry>();
        (*cfg)->set(kvn_settings::windows_misc_track_count, 0);
        // The working folder is changed only until SetUp returns, which covers the track manager's
        // constructor.
        kvn_test::scoped_cwd resources(std::getenv("KVN_TEST_RESOURCES"));
        tracks = std::make_unique<kvn_trackmanager>(services);
    }
    // Takes things down in reverse: the track manager goes while the registry still exists, and
    // the base comes last.
    void TearDown() override {
        tracks.reset();
        registry.reset();
        (*cfg)->set(kvn_settings::windows_misc_track_count, kvn_trackmanager::default_track_count());
        LayerCount::TearDown();
    }
    std::unique_ptr<kvn_widgetregistry> registry;
    std::unique_ptr<kvn_trackmanager> tracks;
};

TEST_F(LayerManagerButtons, OnePreviewButtonPerSlotTargetsTheManager) {
    (*cfg)->set(kvn_settings::windows_misc_layer_count, 8);
    set_limits(28, 16);
    // Held by pointer so that the test can destroy it midway and look at what remains.
    auto manager = std::make_unique<kvn_layermanager>(services, *tracks);
    EXPECT_EQ(manager->window_name, "Layers");
    EXPECT_EQ(manager->get_type_id(), 6);
    EXPECT_EQ(manager->get_layers_per_track(), 7);
    ASSERT_EQ(manager->get_preview_buttons().size(), 7u);
    for (std::size_t slot = 0; slot < 7; ++slot) {
        const kvn_wptr<kvn_layerpreviewbutton>& button = manager->get_preview_buttons()[slot];
        ASSERT_TRUE(button);
        EXPECT_EQ(button->get_type_id(), 17);
        EXPECT_EQ(button->get_target().target(), static_cast<kvn_widget*>(manager.get()));
        EXPECT_EQ(button->get_target_index(), static_cast<std::int32_t>(slot));
    }
    // A copy, because the manager's own list goes away with it; these weak pointers turn null once
    // their buttons are deleted.
    const std::vector<kvn_wptr<kvn_layerpreviewbutton>> buttons = manager->get_preview_buttons();
    const std::size_t widgets = registry->widget_count();
    manager.reset();
    EXPECT_TRUE(std::none_of(buttons.begin(), buttons.end(), [](const auto& b) { return static_cast<bool>(b); }))
        << "the manager deletes its buttons";
    // Seven buttons and the manager itself leave the registry, hence 8.
    EXPECT_EQ(registry->widget_count(), widgets - 8);
}

TEST_F(LayerManagerButtons, NoSlotsNoButtons) {
    (*cfg)->set(kvn_settings::windows_misc_layer_count, 0);
    set_limits(32, 16);
    kvn_layermanager manager(services, *tracks);
    EXPECT_TRUE(manager.get_preview_buttons().empty());
}

}  // namespace
