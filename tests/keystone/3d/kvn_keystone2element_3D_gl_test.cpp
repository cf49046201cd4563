// The 3D keystone element under Xvfb: the content slots a slot-count
// setting gives, a new element's defaults, the element rectangle of a
// monitor (inside, reaching outside, empty), the set-up around a model, the
// default monitor out of range, the render targets, the stored element
// (attribute order, round trip, the carried-over integer, a file without
// render size or with one model only, skipped and damaged facet slots), the
// undo snapshot, the refused duplication and the monitor list.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/xml/kvn_xml_blob.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_keystone2element_3D.h"
#include "keystone/3d/kvn_widget3D_camera.h"
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"
#include "keystone/kvn_keystone2.h"
#include "keystone/kvn_keystone2_fixture.h"
#include "keystone/kvn_keystone_element_fixture.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "media/textures/kvn_texture_pool.h"
#include "media/textures/kvn_texture_pool_store.h"
#include "support/kvn_fake_display_targets.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"
#include "widgets/kvn_widget_test_support.h"

namespace {

using element3d = kvn_keystone2element_3D;
using slot = t_facet_content_slot;

// A box from (0, 0, 0) to (2, 1, 1) without texture coordinates.
const char* const element3d_box =
    "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 0 0 1\nv 2 0 1\nv 2 1 1\nv 0 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

TEST(Element3DSlots, TheSlotCountSettingGivesTracksInSlotsOneAndTwoAndLayersAfter) {
    // The two track slots differ in both numbers here, while in the table for small settings the
    // last number is 0 for both.
    const slot track0{slot::shows_track, 0, 0};
    const slot track1{slot::shows_track, 1, 1};
    struct slot_case {
        int setting;
        std::uint32_t count;
        kvn_facet_content_table content;
    };
    // The keys stop below the slot count, so a count of 8 gives the entries 1 to 7. In the layer
    // entries the last number is the key less one, such as 4 for slot 5.
    const kvn_facet_content_table with_layers{{1, track0},
                                              {2, track1},
                                              {3, {slot::shows_layer, 0, 2}},
                                              {4, {slot::shows_layer, 0, 3}},
                                              {5, {slot::shows_layer, 0, 4}},
                                              {6, {slot::shows_layer, 0, 5}},
                                              {7, {slot::shows_layer, 0, 6}}};
    const kvn_facet_content_table tracks_only{{1, {slot::shows_track, 0, 0}}, {2, {slot::shows_track, 1, 0}}};
    // A setting of 20 is held to 8 slots. Settings of 1 and below take the table with tracks
    // alone, which has two entries even for a count of 1 or 0, and -1 still gives a count of 8.
    for (const slot_case& c :
         {slot_case{8, 8, with_layers}, slot_case{20, 8, with_layers}, slot_case{1, 1, tracks_only},
          slot_case{0, 0, tracks_only}, slot_case{-1, 8, tracks_only}}) {
        SCOPED_TRACE(c.setting);
        const element3d::slot_setup setup = element3d::slots_for_setting(c.setting);
        EXPECT_EQ(setup.slot_count, c.count);
        EXPECT_EQ(setup.content, c.content);
    }
}

TEST(Element3DMonitor, TheElementRectangleIsTheMonitorsPartOfTheOutputOrNothing) {
    using rect = std::array<double, 4>;
    // The monitor is given as x, y, width and height in pixels from the top left. The expected
    // result is left, bottom, right and top as fractions of the output, with y growing upwards.
    struct rect_case {
        const char* what;
        element3d::int_rect monitor;
        std::optional<rect> expected;
    };
    // For the upper right quarter, x runs from 500 / 1000 = 0.5 to 1, and the bottom edge is 1 -
    // 250 / 500 = 0.5. The monitor at x 800 ends at 1200, past the width of 1000, and gives
    // nothing instead of a clipped part.
    for (const rect_case& c : {
             rect_case{"whole output", {0, 0, 1000, 500}, rect{0.0, 0.0, 1.0, 1.0}},
             rect_case{"upper right quarter (y grows down)", {500, 0, 500, 250}, rect{0.5, 0.5, 1.0, 1.0}},
             rect_case{"lower left, inside", {0, 250, 250, 250}, rect{0.0, 0.0, 0.25, 0.5}},
             rect_case{"reaching out to the right", {800, 0, 400, 500}, std::nullopt},
             rect_case{"left of the output", {-10, 0, 100, 100}, std::nullopt},
             rect_case{"zero width", {100, 100, 0, 100}, std::nullopt},
             rect_case{"zero height", {100, 100, 100, 0}, std::nullopt},
         }) {
        SCOPED_TRACE(c.what);
        const std::optional<rect> got = element3d::monitor_output_rect(c.monitor, {1000, 500});
        // This has to stop the test on a mismatch, because the loop below reads both values.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ((*got)[i], (*c.expected)[i]) << i;
    }
}

TEST(Element3DMonitor, TheListNamesEachMonitorAndSimulatesTheFirstAtRenderSize) {
    kvn_monitor_info first;
    first.geometry = wxRect(0, 0, 1920, 1080);
    first.device_name = L"DP-1";
    kvn_monitor_info second;
    second.geometry = wxRect(1920, 0, 1280, 720);
    second.device_name = L"HDMI-1";
    // Numbering starts at 1. The first entry shows the render size and the simulation text in
    // place of its own 1920x1080 and device name, but keeps its position. The second shows its
    // real size and name.
    EXPECT_EQ(element3d::build_monitor_list({first, second}, {1024, 768}),
              (std::vector<wxString>{"1: 1024x768 at 0x0 Simulate with render size", "2: 1280x720 at 1920x0 HDMI-1"}));
}

// Gives each test a GL context, a texture pool of its own, a scratch configuration and a box model
// on disk, on top of the element fixture's editor.
class Element3DGl : public kvn_test::keystone_element_test {
protected:
    // The context has to exist before anything that touches GL, and the assertion ends the set-up
    // if there is none. The pool is registered before it is cleared, so that the clearing acts on
    // this fixture's store.
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // The recorded GL state is shared by the whole program. A fresh record keeps values from
        // an earlier test's context out of this one.
        gl_shadow() = kvn_gl_shadow{};
        pool_registration.emplace(store);
        clear_texture_pool();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        // The picked ids are shared too, so a pick left by another test would otherwise still
        // count here.
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        keystone_element_test::SetUp();
        // This comes after the base set-up because it needs the editor.
        editor->store = &*config;
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() / ("kvn_element3d_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        box_path = (folder / "box.obj").string();
        kvn_test::write_file(box_path, element3d_box);
    }
    // The base part goes first, while the pool is still registered and the context still exists.
    // The registration is dropped last, after the textures and the pool's framebuffer have been
    // released.
    void TearDown() override {
        keystone_element_test::TearDown();
        std::filesystem::remove_all(folder);
        program_folder.reset();
        // Reports a GL error left pending by the test body or by the teardown steps before it, so
        // tests need no error check of their own.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    // The registry makes the element and the caller gets a reference, so tests can have several
    // elements side by side in one editor.
    element3d& make_3d() { return editor->registry.create<element3d>(*editor); }

    // Returns a copy with its attributes and children, because the holder that owns the stored
    // element ends with this function. The element must have written a child, since the pointer is
    // followed unchecked.
    static TiXmlElement stored(element3d& element) {
        TiXmlElement holder("holder");
        element.store_xml(&holder);
        return *holder.FirstChildElement();
    }
    // The root is copied out before the document is destroyed. The text must be well-formed with a
    // root element, because a missing root is not checked for.
    static TiXmlElement parsed(const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        return *document.RootElement();
    }
    static std::vector<std::string> child_names(const TiXmlElement& element) {
        std::vector<std::string> names;
        for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
            names.emplace_back(child->Value());
        return names;
    }
    static std::pair<int, int> size_of(GLuint texture) { return pooled_texture_size(GL_TEXTURE_2D, texture); }
    // Counts the records that contain the text, so a record that holds it twice still counts once.
    static int logged(const kvn_test::log_recorder& log, const std::string& code) {
        int count = 0;
        for (const kvn_test::log_record& record : log.records()) count += record.text.find(code) != std::string::npos;
        return count;
    }

    // Members are destroyed in reverse order. The window comes first so that the GL context
    // outlives the rest, and the store stands before the registration that refers to it.
    kvn_test::gl_window window{64, 64};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    kvn_test::scratch_config config;
    std::filesystem::path folder;
    std::string box_path;
};

TEST_F(Element3DGl, ANewElementHasTheDefaultsAndTheSlotsOfTheSetting) {
    // Written before the element is made, because the checks are on what a fresh element takes
    // from the setting.
    config->set_int("/keystone/", "facet_assignment_slot_count", 3);
    element3d& element = make_3d();
    EXPECT_EQ(element.keystone_element_name, "3D Element");
    EXPECT_EQ(element.get_type(), kvn_keystone2element::type_plain);
    EXPECT_FALSE(element.is_plain_warp());
    EXPECT_FALSE(element.has_content());
    EXPECT_EQ(element.inumpivots, 8);
    EXPECT_EQ(element.iprecision, 20);
    EXPECT_EQ(element.get_edit_mode(), kvn_keystone_edit_mode::pivot);
    EXPECT_EQ(element.get_position(), (std::pair<double, double>{0.5, 0.5}));
    EXPECT_EQ(element.interaction_mode, element3d::mode_setup);
    EXPECT_EQ(element.current_projector_mode, element3d::uv_from_model);
    EXPECT_EQ(element.keystone3D_element_preview_texture, element3d::preview_white_raster);
    EXPECT_EQ(element.render_flags, element3d::render_preview);
    EXPECT_EQ(element.current_slot, 1);
    EXPECT_EQ(element.current_vertex, element3d::no_vertex);
    EXPECT_EQ(element.calib_proj, mat4_identity());
    EXPECT_EQ(element.facet_assignment_slot_count, 3u);
    // Three slots give the keys 1 and 2, both tracks. The first layer would stand at key 3, which
    // a count of 3 does not reach.
    EXPECT_EQ(element.facet_content,
              (kvn_facet_content_table{{1, {slot::shows_track, 0, 0}}, {2, {slot::shows_track, 1, 1}}}));
    EXPECT_EQ(element.get_result_texture(), 0u) << "no render targets before a set-up";
    EXPECT_EQ(element.get_display_name(), wxString::Format("%u3D", element.get_id()));
    // A refused duplicate is an exception with this text, not a null result.
    EXPECT_EQ(kvn_test::runtime_error_text([&] { element.duplicate(); }),
              "M011: Cannot duplicate this type of keystone2 element");
}

TEST_F(Element3DGl, SetUpForAMonitorPlacesTheModelProjectorsRectangleAndRenderTargets) {
    editor->size = {1000, 500};
    kvn_test::fake_display_targets displays;
    kvn_output_window_view first_window;
    first_window.exists = true;
    // The output window starts at desktop x 1920, so the monitor at 1920 + 500 has to come out at
    // x 500 within the output.
    first_window.rect = wxRect(1920, 0, 1000, 500);
    kvn_test::fake_display_targets::window_record record;
    record.view = first_window;
    displays.window_list.push_back(record);
    element3d& element = make_3d();
    // Recording starts after the element is made, so the count at the end covers the set-up alone.
    const kvn_test::log_recorder log;
    // A monitor right of the main screen counts from the first output window.
    element.setup_for_monitor({1920 + 500, 0, 500, 250}, {0, 0, 320, 200}, wxString::FromUTF8(box_path), &displays);

    EXPECT_EQ(element.keystone_element_name, "3D Element box.obj");
    EXPECT_EQ(element.current_projector_mode, element3d::uv_from_projector) << "the box has no texture coordinates";
    EXPECT_EQ(element.get_uv_projector().get_position(), (kvn_widget3D_translation_handle::t_vec4{-0.5f, 1.5f, 4, 0}));
    // The projector shape is stretched to the size of the box, which is 2 by 1 by 1.
    EXPECT_EQ(element.get_uv_projector().get_scale(), (kvn_widget3D_translation_handle::t_vec4{2, 1, 1, 1}));
    // The target is centred on the box in x and y. The eye stands 2 above it and 5 further along
    // z.
    EXPECT_TRUE(element.get_projector().get_target().equals({1.0f, 0.5f, 1.5f}));
    EXPECT_TRUE(element.get_projector().get_eye().equals({1.0f, 2.5f, 6.5f}));
    EXPECT_EQ(element.monitor_rect, (element3d::int_rect{500, 0, 500, 250}));
    // The monitor takes x 500 to 1000 of 1000 and the upper 250 of 500 rows. With y growing
    // upwards, both ranges become 0.5 to 1.
    EXPECT_EQ(element.get_bbox().x1, 0.5f);
    EXPECT_EQ(element.get_bbox().y1, 0.5f);
    EXPECT_EQ(element.get_bbox().x2, 1.0f);
    EXPECT_EQ(element.get_bbox().y2, 1.0f);
    // The position is the centre of the rectangle, (0.5 + 1) / 2 = 0.75. The output rectangle is
    // held relative to that centre, so its edges are 0.5 - 0.75 = -0.25 and 1 - 0.75 = 0.25.
    EXPECT_EQ(element.get_position(), (std::pair<double, double>{0.75, 0.75}));
    EXPECT_EQ(element.output_rect, (t_kvn_keystone2element_base::rect4{-0.25f, -0.25f, 0.25f, 0.25f}));
    // Eight pivots in each direction make 8 x 8 = 64.
    EXPECT_EQ(element.pivots.size(), 64u);
    // The render size is the one passed in, independent of the monitor's 500 by 250.
    EXPECT_EQ(element.render_viewport, (element3d::int_rect{0, 0, 320, 200}));
    for (GLuint target : {element.get_result_texture(), element.get_preview_texture(), element.get_picking_texture()}) {
        EXPECT_EQ(size_of(target), (std::pair<int, int>{320, 200}));
    }
    // The lookup texture has a fixed size and does not follow the render size.
    EXPECT_EQ(size_of(element.get_facet_lookup_texture()), (std::pair<int, int>{512, 512}));
    EXPECT_NE(element.get_shadow_depth_texture(), 0u);
    EXPECT_TRUE(element.view.eye.equals({10.0f, 10.0f, 10.0f}));
    EXPECT_TRUE(element.view.look.equals({0.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(element.view.up.equals({0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(logged(log, "M004"), 0);
}

TEST_F(Element3DGl, AMonitorReachingOutsideTheOutputGivesM004AndTheWholeOutput) {
    editor->size = {1000, 500};
    element3d& element = make_3d();
    const kvn_test::log_recorder log;
    // The right edge is at 800 + 400 = 1200, beyond the output width of 1000. The set-up logs the
    // error and goes on with the whole output instead of throwing. Without display targets there
    // is no window offset to subtract.
    element.setup_for_monitor({800, 0, 400, 500}, {0, 0, 16, 16}, wxString::FromUTF8(box_path), nullptr);
    EXPECT_EQ(logged(log, "M004: 3D keystone element error: size either null or too large"), 1);
    EXPECT_EQ(element.get_bbox().x1, 0.0f);
    EXPECT_EQ(element.get_bbox().y2, 1.0f);
    // Both the centre and the relative rectangle follow the fallback: the centre is 0.5, and the
    // edges lie 0.5 to each side of it.
    EXPECT_EQ(element.get_position(), (std::pair<double, double>{0.5, 0.5}));
    EXPECT_EQ(element.output_rect, (t_kvn_keystone2element_base::rect4{-0.5f, -0.5f, 0.5f, 0.5f}));
}

TEST_F(Element3DGl, TheDefaultMonitorOutsideTheListMakesNoElementAndAListedOneIsUsed) {
    kvn_test::fake_display_targets displays;
    kvn_monitor_info monitor;
    monitor.geometry = wxRect(0, 0, 500, 250);
    displays.monitor_list = {monitor};
    config->set_string("/keystone/", "widget3D_obj_default", box_path);
    editor->size = {1000, 500};

    // The setting counts from 0 while the message counts from 1, so index 1 in a list of one
    // monitor is reported as monitor 2.
    config->set_int("/keystone/", "widget3D_monitordefault", 1);
    const std::size_t before = editor->registry.size();
    // The inner handler checks how the message begins and then throws it on, so that the outer
    // check still sees the exception type.
    EXPECT_THROW(
        {
            try {
                element3d::create_for_default_monitor(editor->registry, *editor, &displays);
            } catch (const std::out_of_range& error) {
                EXPECT_EQ(std::string(error.what()).rfind("M019: 3D keystone element error: there is no monitor 2", 0),
                          0u);
                throw;
            }
        },
        std::out_of_range);
    // The failed call must leave no half-made element in the registry.
    EXPECT_EQ(editor->registry.size(), before);

    config->set_int("/keystone/", "widget3D_monitordefault", 0);
    element3d& made = element3d::create_for_default_monitor(editor->registry, *editor, &displays);
    EXPECT_EQ(editor->registry.size(), before + 1);
    EXPECT_EQ(made.keystone_element_name, "3D Element box.obj");
    // The default monitor is rendered at its own size of 500 by 250. It covers the upper left
    // quarter of the 1000 by 500 output, so x ends at 0.5 and y begins at 0.5.
    EXPECT_EQ(made.render_viewport, (element3d::int_rect{0, 0, 500, 250}));
    EXPECT_EQ(made.get_bbox().x2, 0.5f);
    EXPECT_EQ(made.get_bbox().y1, 0.5f);
}

TEST_F(Element3DGl, ResizingToZeroReleasesTheTargetsAndMakesNone) {
    element3d& element = make_3d();
    element.resize_render_targets({0, 0, 32, 16});
    EXPECT_EQ(size_of(element.get_result_texture()), (std::pair<int, int>{32, 16}));
    // The result is transparent until the scene is drawn into it.
    std::vector<std::uint8_t> pixels(32 * 16 * 4, 0xff);
    glBindTexture(GL_TEXTURE_2D, element.get_result_texture());
    // The buffer was filled with 0xff, so zeros can only come from the texture. A row takes 32 x 4
    // = 128 bytes, a multiple of the default pack alignment of 4, so the rows have no padding.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(pixels, std::vector<std::uint8_t>(pixels.size(), 0));

    // One side of zero is enough to release every target, while the viewport still records the
    // size asked for.
    element.resize_render_targets({0, 0, 0, 16});
    EXPECT_EQ(element.render_viewport, (element3d::int_rect{0, 0, 0, 16}));
    for (GLuint target : {element.get_result_texture(), element.get_preview_texture(), element.get_picking_texture(),
                          element.get_shadow_depth_texture(), element.get_facet_lookup_texture()}) {
        EXPECT_EQ(target, 0u);
    }
}

TEST_F(Element3DGl, TheStoredElementKeepsItsAttributesInOrderAndLoadsBackWhole) {
    editor->size = {1000, 500};
    element3d& element = make_3d();
    element.setup_for_monitor({0, 0, 1000, 500}, {0, 0, 40, 20}, wxString::FromUTF8(box_path), nullptr);
    // The values from here on differ from those of the set-up or of a new element, so the copy can
    // only have got them from the stored element.
    element.view.eye = {1.0f, 2.0f, 3.0f};
    element.view.look = {4.0f, 5.0f, 6.0f};
    element.view.up = {0.0f, 0.0f, 1.0f};
    element.calib_proj[5] = 2.5f;
    element.output_modelviewprojectionmatrix = 7;
    element.current_projector_mode = element3d::uv_from_model;
    element.keystone3D_element_preview_texture = element3d::preview_render_output;
    element.show_texture_projection_shape = false;
    element.show_projector_with_target = true;
    // The number 70000 does not fit in 16 bits and so tests the width of a stored facet. Slot 4 is
    // empty on purpose, to see what becomes of it on the way back.
    element.facet_assignments = {{1, {0, 5, 70000}}, {3, {2}}, {4, {}}};
    element.facet_content[0] = {slot::shows_master_output, 0, 0};
    element.facet_content[5] = {slot::shows_layer, 3, 9};

    const TiXmlElement saved = stored(element);
    EXPECT_STREQ(saved.Value(), "Keystone2Element3D");
    std::vector<std::string> attributes;
    for (const TiXmlAttribute* a = saved.FirstAttribute(); a; a = a->Next()) attributes.emplace_back(a->Name());
    // Two attributes hold the render size, nine the three view vectors, thirty-two the two
    // matrices of sixteen values, and five the modes and switches.
    ASSERT_EQ(attributes.size(), 2u + 9u + 32u + 5u);
    EXPECT_EQ(std::vector<std::string>(attributes.begin(), attributes.begin() + 5),
              (std::vector<std::string>{"render_res_x", "render_res_y", "eye.x", "eye.y", "eye.z"}));
    // The first matrix starts after 2 + 9 = 11 attributes, and the second sixteen later, at 27.
    EXPECT_EQ(attributes[11], "calib_proj_v1.x");
    EXPECT_EQ(attributes[27], "calib_view_v1.x");
    EXPECT_EQ(std::vector<std::string>(attributes.end() - 5, attributes.end()),
              (std::vector<std::string>{"output_modelviewprojectionmatrix", "current_projector_mode",
                                        "keystone3D_element_preview_texture", "show_texture_projection_shape",
                                        "show_projector_with_target"}));
    // Two children share one name, so their order tells them apart: the model comes first and the
    // projector for the texture coordinates second.
    EXPECT_EQ(child_names(saved), (std::vector<std::string>{"Keystone2Element", "FilebasedObjectWithHandle3D",
                                                            "FilebasedObjectWithHandle3D", "Filebased3DCamera",
                                                            "facet_assignments", "facet_content"}));
    const TiXmlElement* first_slot = saved.FirstChildElement("facet_assignments")->FirstChildElement();
    EXPECT_STREQ(first_slot->Attribute("facet_count"), "3");
    // Three facets of 4 bytes make 12 bytes. The last, 70000, is 0x00011170, which is stored from
    // the lowest byte up as 70 11 01 00.
    std::vector<std::uint8_t> facet_bytes(12);
    ASSERT_TRUE(xml_get_compressed_blob(12, facet_bytes.data(), "data", *first_slot));
    EXPECT_EQ(facet_bytes, (std::vector<std::uint8_t>{0, 0, 0, 0, 5, 0, 0, 0, 0x70, 0x11, 1, 0}))
        << "ascending, 32-bit little-endian";

    // The copy has had no set-up of its own, so its render targets, model and name all have to
    // come out of the load.
    element3d& copy = make_3d();
    copy.load_xml(&saved, 0);
    EXPECT_EQ(copy.render_viewport, (element3d::int_rect{0, 0, 40, 20}));
    EXPECT_EQ(size_of(copy.get_result_texture()), (std::pair<int, int>{40, 20}));
    EXPECT_TRUE(copy.view.eye.equals(element.view.eye));
    EXPECT_TRUE(copy.view.look.equals(element.view.look));
    EXPECT_TRUE(copy.view.up.equals(element.view.up));
    EXPECT_EQ(copy.calib_proj, element.calib_proj);
    EXPECT_EQ(copy.output_modelviewprojectionmatrix, 7);
    EXPECT_EQ(copy.current_projector_mode, element3d::uv_from_model);
    EXPECT_EQ(copy.keystone3D_element_preview_texture, element3d::preview_render_output);
    EXPECT_FALSE(copy.show_texture_projection_shape);
    EXPECT_TRUE(copy.show_projector_with_target);
    EXPECT_EQ(copy.facet_assignments, (t_facet_assignments{{1, {0, 5, 70000}}, {3, {2}}}))
        << "an empty slot is stored with no facets and not read back";
    // The entries for slots 0 and 5 were changed above. Comparing the whole tables also shows that
    // the untouched default entries survive.
    EXPECT_EQ(copy.facet_content, element.facet_content);
    EXPECT_EQ(copy.keystone_element_name, "3D Element box.obj");
    EXPECT_EQ(copy.get_model().get_filename(), box_path);
    EXPECT_TRUE(copy.get_projector().get_eye().equals(element.get_projector().get_eye()));
}

TEST_F(Element3DGl, LoadingCarriesOneIntegerOverAndKeepsWhatAFileDoesNotHold) {
    element3d& element = make_3d();
    // Targets exist before the load, so the zero texture checked further down shows that they were
    // released and not just never made.
    element.resize_render_targets({0, 0, 8, 8});
    // Taken before the load, to compare with afterwards. The file has a single model, which goes
    // to the element's model and must leave this projector alone.
    const auto uv_position = element.get_uv_projector().get_position();
    const auto uv_scale = element.get_uv_projector().get_scale();
    element.view.eye = {1.0f, 2.0f, 3.0f};
    // No render size; the modes after current_projector_mode are missing;
    // one model only; a slot with no facets.
    const TiXmlElement file = parsed(
        "<Keystone2Element3D current_projector_mode=\"6010\">"
        "<FilebasedObjectWithHandle3D><SelectableGroupMemberOBJObject3D><OBJObject3D filename=\"" +
        box_path +
        "\"/></SelectableGroupMemberOBJObject3D></FilebasedObjectWithHandle3D>"
        "<facet_assignments><facet_assignment_slot slot_index=\"2\" facet_count=\"0\" data=\"\"/>"
        "</facet_assignments></Keystone2Element3D>");
    element.load_xml(&file, 0);
    EXPECT_TRUE(element.view.eye.equals({1.0f, 2.0f, 3.0f})) << "not stored: kept";
    // The one stored integer also ends up in the integer modes that the file lacks, and the two
    // switches come out true because it is not zero.
    EXPECT_EQ(element.current_projector_mode, 6010);
    EXPECT_EQ(element.output_modelviewprojectionmatrix, 6010);
    EXPECT_EQ(element.keystone3D_element_preview_texture, 6010);
    EXPECT_TRUE(element.show_projector_with_target);
    EXPECT_TRUE(element.show_texture_projection_shape);
    // The render size is not kept like the view: when it is missing it reads as 0 by 0.
    EXPECT_EQ(element.render_viewport, (element3d::int_rect{0, 0, 0, 0}));
    EXPECT_EQ(element.get_result_texture(), 0u) << "no render size: no render targets";
    // A slot with a facet count of 0 is skipped without an error and makes no entry in the table.
    EXPECT_TRUE(element.facet_assignments.empty());
    EXPECT_EQ(element.get_model().get_filename(), box_path);
    EXPECT_EQ(element.get_uv_projector().get_position(), uv_position);
    EXPECT_EQ(element.get_uv_projector().get_scale(), uv_scale);

    const TiXmlElement none_stored = parsed("<Keystone2Element3D/>");
    // The carried integer starts at 0 again for each load, so the 6010 of the previous file does
    // not reach this one.
    element.load_xml(&none_stored, 0);
    EXPECT_EQ(element.current_projector_mode, 0);
    EXPECT_FALSE(element.show_projector_with_target);
}

TEST_F(Element3DGl, ADamagedFacetSlotIsReportedAndChangesNothing) {
    element3d& element = make_3d();
    // An assignment that differs from those in the damaged files, so it can be seen to survive
    // each failed load.
    element.facet_assignments = {{1, {4}}};
    TiXmlElement good("facet_assignment_slot");
    // Two facets, 1 and 2, as 32-bit little-endian numbers. This valid blob of 8 bytes serves
    // several of the damaged slots below.
    const std::vector<std::uint8_t> two_facets{1, 0, 0, 0, 2, 0, 0, 0};
    xml_put_compressed_blob(two_facets.size(), two_facets.data(), "data", good);
    const std::string blob = good.Attribute("data");
    // Four bytes of 0xff read as a signed 32-bit number are -1, a negative facet index.
    const std::vector<std::uint8_t> negative{0xff, 0xff, 0xff, 0xff};
    TiXmlElement signed_slot("facet_assignment_slot");
    xml_put_compressed_blob(negative.size(), negative.data(), "data", signed_slot);
    // The slots in turn have a count of 3 for 8 bytes of data, text that does not decode, no data
    // at all, a count whose 8,000,000,000 bytes exceed 32 bits, and a negative facet.
    for (const std::string& damaged : std::vector<std::string>{
             "slot_index=\"1\" facet_count=\"3\" data=\"" + blob + "\"",
             std::string("slot_index=\"1\" facet_count=\"2\" data=\"#not base64#\""),
             "slot_index=\"1\" facet_count=\"2\"",
             "slot_index=\"1\" facet_count=\"2000000000\" data=\"" + blob + "\"",
             "slot_index=\"1\" facet_count=\"1\" data=\"" + std::string(signed_slot.Attribute("data")) + "\"",
         }) {
        SCOPED_TRACE(damaged);
        // The rest of the file is valid and differs from the element's state. A load that stored
        // values as it read them would show up in the view, the mode or the viewport.
        const TiXmlElement file = parsed(
            "<Keystone2Element3D render_res_x=\"16\" render_res_y=\"16\" eye.x=\"9\" eye.y=\"9\" eye.z=\"9\" "
            "current_projector_mode=\"6010\"><facet_assignments><facet_assignment_slot " +
            damaged + "/></facet_assignments></Keystone2Element3D>");
        // Cleared so that a redraw asked for by the failed load would be seen.
        element.render_flags = 0;
        const kvn_test::log_recorder log;
        element.load_xml(&file, 0);
        EXPECT_EQ(logged(log, "LS002: Cannot load keystone element. Possibly corrupted file."), 1);
        EXPECT_EQ(element.facet_assignments, (t_facet_assignments{{1, {4}}}));
        // The element was never set up, so its eye is still at the origin and not at the 9, 9, 9
        // of the file.
        EXPECT_TRUE(element.view.eye.equals({0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(element.current_projector_mode, element3d::uv_from_model);
        EXPECT_EQ(element.render_viewport, (element3d::int_rect{0, 0, 0, 0}));
        EXPECT_EQ(element.render_flags, 0u);
    }
}

TEST_F(Element3DGl, AnUndoStateBringsBackTheViewTablesSelectionAndPosition) {
    editor->size = {1000, 500};
    element3d& element = make_3d();
    element.setup_for_monitor({0, 0, 1000, 500}, {0, 0, 8, 8}, wxString::FromUTF8(box_path), nullptr);
    element.facet_assignments = {{2, {1, 3}}};
    // Selects vertex 0 and gives it a 2D position, so that the snapshot has a selection to hold.
    element.get_model().position_vertex(0, 0.25f, 0.75f);
    // The state has to own copies of what it holds. Everything changed below would otherwise
    // change in the snapshot too.
    const std::shared_ptr<void> state = element.get_undo_state();

    // Each part covered by the snapshot is changed or emptied, so every check afterwards depends
    // on the restore.
    element.view.eye = {0.0f, 0.0f, 0.0f};
    element.view.look = {7.0f, 7.0f, 7.0f};
    element.facet_assignments.clear();
    element.facet_content.clear();
    element.get_model().clear_selected_vertices();
    element.set_position_d({0.1, 0.2});
    element.render_flags = 0;

    element.set_undo_state(state);
    EXPECT_TRUE(element.view.eye.equals({10.0f, 10.0f, 10.0f}));
    EXPECT_TRUE(element.view.look.equals({0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(element.facet_assignments, (t_facet_assignments{{2, {1, 3}}}));
    // Seven entries are the keys 1 to 7 of the default table with eight slots.
    EXPECT_EQ(element.facet_content.size(), 7u);
    const auto selected = element.get_model().get_selected_vertices(true);
    // This stops the test if the selection is missing, before the entry for vertex 0 is read.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_FLOAT_EQ(selected.at(0).p2D_y, 0.75f);
    EXPECT_EQ(element.get_position(), (std::pair<double, double>{0.5, 0.5}));
    // The flags were cleared before the restore, so the preview flag seen here means that bringing
    // back a state also asks for a new preview.
    EXPECT_EQ(element.render_flags, element3d::render_preview);
}

}  // namespace

namespace {

// The keystone editor itself: its create menu and its keystone file.
class Element3DEditorGl : public kvn_test::keystone2_widget_test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        gl_shadow() = kvn_gl_shadow{};
        pool_registration.emplace(store);
        clear_texture_pool();
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        // The configuration is handed over before the base set-up, so that it is in place by the
        // time that code runs.
        services.store = &*config;
        keystone2_widget_test::SetUp();
        // Skipping here leaves out the test body, but the teardown still runs and has to cope with
        // a set-up that stopped at this point.
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
        folder = std::filesystem::temp_directory_path() / ("kvn_element3d_editor_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        kvn_test::write_file(folder / "box.obj", element3d_box);
        kvn_monitor_info monitor;
        monitor.geometry = wxRect(0, 0, 640, 360);
        displays.monitor_list = {monitor};
        services.targets = &displays;
        // The output has the same size as the single monitor, so an element made for that monitor
        // covers the whole output.
        services.size = {640, 360};
    }
    // As in the other fixture, the widget is taken down while the pool is registered and the
    // context exists, and the registration goes last.
    void TearDown() override {
        keystone2_widget_test::TearDown();
        std::filesystem::remove_all(folder);
        program_folder.reset();
        clear_texture_pool();
        release_texture_pool_framebuffer();
        pool_registration.reset();
    }

    // The window is declared first and so destroyed last, which keeps the context alive for the
    // members after it. The display list and the configuration are members because the services
    // hold pointers to them for the whole test.
    kvn_test::gl_window window{64, 64};
    kvn_texture_pool_store store;
    std::optional<kvn_texture_pool_registration> pool_registration;
    std::optional<kvn_test::scoped_cwd> program_folder;
    kvn_test::fake_display_targets displays;
    kvn_test::scratch_config config;
    std::filesystem::path folder;
};

TEST_F(Element3DEditorGl, TheCreateMenuAddsA3DElementThatTheKeystoneFileStoresAndReadsBack) {
    // The menu entry takes its model from this setting, so it has to be written before the element
    // is created.
    config->set_string("/keystone/", "widget3D_obj_default", (folder / "box.obj").string());
    const std::size_t before = editor().elements().size();
    editor().create_element_menu("Keystone 3D");
    ASSERT_EQ(editor().elements().size(), before + 1);
    // The new element is the last in the list. The cast checks that the menu made the 3D kind and
    // gives access to its own fields.
    auto* made = dynamic_cast<element3d*>(editor().elements().back().get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->keystone_element_name, "3D Element box.obj");
    EXPECT_EQ(made->render_viewport, (element3d::int_rect{0, 0, 640, 360}));
    EXPECT_EQ(made->get_bbox().x2, 1.0f) << "the monitor at render size covers the output";
    // Something that a new element does not have, so finding it after the read shows that it came
    // from the file.
    made->facet_assignments = {{1, {3}}};

    const std::filesystem::path file = folder / "venue.kvnkeystone2";
    ASSERT_TRUE(editor().write_file(wxString::FromUTF8(file.string())));
    // Looks at the raw text, which also fixes the render width as the first attribute of the
    // element.
    EXPECT_NE(kvn_test::read_file(file).find("<Keystone2Element3D render_res_x=\"640\""), std::string::npos);
    ASSERT_TRUE(editor().read_file(wxString::FromUTF8(file.string())));
    std::vector<const element3d*> loaded;
    // The list can hold other kinds of element, so the 3D ones are picked out by type.
    for (const kvn_wptr<kvn_keystone2element>& entry : editor().elements())
        if (const auto* element = dynamic_cast<const element3d*>(entry.get())) loaded.push_back(element);
    // Exactly one means that reading the file replaced the element made by the menu instead of
    // adding a second beside it.
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(loaded.front(), made) << "made anew by the element factory";
    EXPECT_EQ(loaded.front()->keystone_element_name, "3D Element box.obj");
    EXPECT_EQ(loaded.front()->facet_assignments, (t_facet_assignments{{1, {3}}}));
}

}  // namespace

TEST_F(Element3DGl, ARenderSizeTheCardCannotHoldIsReportedAndChangesNothing) {
    element3d& element = make_3d();
    // Each case has one bad side, first a negative width and then a height of 99999999, while the
    // other side is a valid 16. A single bad side is enough to refuse the file.
    for (const std::string size :
         {"render_res_x=\"-16\" render_res_y=\"16\"", "render_res_x=\"16\" render_res_y=\"99999999\""}) {
        SCOPED_TRACE(size);
        const TiXmlElement file = parsed("<Keystone2Element3D " + size + " current_projector_mode=\"6010\"/>");
        const kvn_test::log_recorder log;
        element.load_xml(&file, 0);
        EXPECT_EQ(logged(log, "LS002: Cannot load keystone element. Possibly corrupted file."), 1);
        // The mode in the file is valid, yet the element keeps its own, so the size is judged
        // before any value is taken over.
        EXPECT_EQ(element.current_projector_mode, element3d::uv_from_model);
        EXPECT_EQ(element.render_viewport, (element3d::int_rect{0, 0, 0, 0}));
    }
}
