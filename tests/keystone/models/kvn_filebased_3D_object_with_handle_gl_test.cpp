// The model holder placed by a translation handle and the planar texture
// projector under Xvfb: models chosen by file extension, the pivot above
// the model, the selection in scene space, the double click, the file
// button, "FilebasedObjectWithHandle3D" both ways, and the projector's
// fixed plane, matrix and drawn grid.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <tinyxml.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/event.h>

#include "foundation/config/kvn_config.h"
#include "foundation/desktop/kvn_messagebox_dialog.h"
#include "foundation/desktop/kvn_modal_dialogs.h"
#include "foundation/gl/kvn_gl_matrix.h"
#include "foundation/gl/kvn_gl_shadow.h"
#include "foundation/gl/kvn_gl_state.h"
#include "keystone/3d/kvn_3D_picking.h"
#include "keystone/3d/kvn_3D_selectable_group_member_obj.h"
#include "keystone/3d/kvn_3D_selectable_group_member_svg3D.h"
#include "keystone/3d/kvn_widget3D_texture_projector_shape_planar.h"
#include "keystone/kvn_keystone_panel_imgui.h"
#include "keystone/models/kvn_filebased_3D_object_with_handle.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_gl.h"
#include "support/kvn_test_working_folder.h"

namespace {

// The holder is driven through its outer interface: a file path or an XML element goes in, and the
// tests then look at which kind of model it built, where the pivot ended up and how selected
// vertices are converted. The texture projector goes through the same calls to show where it
// differs, namely that neither a path nor an element can replace its plane. File dialogs are
// answered by a recording replacement, so the panel button can be pressed without a user. Each
// test has its own window and folder, and a GL error left pending fails it at the end.
constexpr int holder_window = 96;

// A box from (0, 0, 0) to (1, 1, 2).
const char* const holder_box =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 2\nv 1 0 2\nv 1 1 2\nv 0 1 2\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
// The rectangle fills the whole drawing and is a closed shape, so it loads as a model.
const char* const holder_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>";

// Answers every file dialog with one path (or cancels without one).
class holder_dialogs : public kvn_modal_dialogs {
public:
    kvn_file_dialog_answer show_file_dialog(wxWindow*, const kvn_file_dialog_request& request) override {
        // Recorded before the answer is worked out, so cancelled requests are kept as well.
        asked.push_back(request);
        kvn_file_dialog_answer answer;
        // An empty path stands for the user cancelling, which is the state until a test sets one.
        answer.confirmed = !path.empty();
        answer.path = wxString::FromUTF8(path);
        return answer;
    }
    int show_message_box(wxWindow*, const wxString&, const wxString&, long, const wxPoint&) override {
        return wxID_CANCEL;
    }
    std::optional<wxString> show_text_entry(wxWindow*, const wxString&, const wxString&, const wxString&,
                                            long) override {
        return std::nullopt;
    }
    int show_modal_dialog(wxDialog& dialog) override {
        // A message box may arrive through either function. Unpacking it here gives both ways the
        // same answer, and no dialog is really shown, so a test cannot hang waiting for one.
        if (auto* box = dynamic_cast<kvn_messagebox_dialog*>(&dialog))
            return show_message_box(box->GetParent(), box->message(), box->caption(), box->style(), box->GetPosition());
        return wxID_CANCEL;
    }

    std::string path;
    std::vector<kvn_file_dialog_request> asked;
};

class ModelHolderGl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no GL 3.2 compatibility context (is DISPLAY set?)";
        // Both this and the pick channels below are global and still hold what the previous test
        // left, while the window is new.
        gl_shadow() = kvn_gl_shadow{};
        program_folder.emplace(KVN_TEST_PROGRAM_FOLDER);
        for (int channel : {pick_channel_object, pick_channel_facet, pick_channel_vertex}) set_picked_id(channel, 0);
        // The prefix differs from the one used by the model tests, so the two sets do not delete
        // each other's files.
        folder = std::filesystem::temp_directory_path() / ("kvn_holder_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        program_folder.reset();
        std::filesystem::remove_all(folder);
    }
    std::string write(const std::string& name, const std::string& text) {
        kvn_test::write_file(folder / name, text);
        return (folder / name).string();
    }

    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    // Destroyed after TearDown has run, which lets the GL error check there still use its context.
    kvn_test::gl_window window{holder_window, holder_window};
    std::optional<kvn_test::scoped_cwd> program_folder;
    std::filesystem::path folder;
};

bool holder_has_obj(const kvn_filebased_3D_object_with_handle& holder) {
    // A dynamic_cast of a null pointer gives null, so a holder without a model answers false here
    // and in the SVG check.
    return dynamic_cast<kvn_3D_selectable_group_member_obj*>(holder.get_model()) != nullptr;
}
bool holder_has_svg(const kvn_filebased_3D_object_with_handle& holder) {
    return dynamic_cast<kvn_3D_selectable_group_member_svg3D*>(holder.get_model()) != nullptr;
}

}  // namespace

TEST_F(ModelHolderGl, TheExtensionChoosesTheModel) {
    const std::string box = write("box.OBJ", holder_box);
    struct load_case {
        const char* name;
        std::string path;
        bool result, obj, svg;
    };
    // The files are written while this table is built. A missing OBJ counts as loaded and leaves
    // an empty OBJ model, whereas an SVG that cannot be parsed counts as failed and leaves none.
    // The empty path is a success that means no model.
    const load_case cases[] = {
        {"OBJ in capitals", box, true, true, false},
        {"svg", write("d.svg", holder_svg), true, false, true},
        {"dae", write("m.dae", holder_box), false, false, false},
        {"no extension", write("plain", holder_box), false, false, false},
        {"svg that does not parse", write("bad.svg", "no drawing"), false, false, false},
        {"missing obj: an empty model", (folder / "gone.obj").string(), true, true, false},
        {"empty path", "", true, false, false},
    };
    for (const load_case& c : cases) {
        SCOPED_TRACE(c.name);
        kvn_filebased_3D_object_with_handle holder(*config);
        // Each case starts with a box already loaded, so the rows expecting neither kind also
        // prove that a failed or empty load removes the earlier model.
        ASSERT_TRUE(holder.load(box));
        EXPECT_EQ(holder.load(c.path), c.result);
        EXPECT_EQ(holder_has_obj(holder), c.obj);
        EXPECT_EQ(holder_has_svg(holder), c.svg);
    }
}

TEST_F(ModelHolderGl, WithoutAModelTheHolderAnswersDefaults) {
    kvn_filebased_3D_object_with_handle holder(*config);
    EXPECT_EQ(holder.get_model(), nullptr);
    // The same value that an OBJ model without texture coordinates reports.
    EXPECT_EQ(holder.get_uv_flag(), 1);
    EXPECT_EQ(holder.get_filename(), "");
    EXPECT_TRUE(holder.get_selected_vertices(false).empty());
    // These three calls have nothing to work on and must return without touching a model or
    // raising a GL error; the pivot height then stays at 0.
    holder.place_pivot();
    holder.draw_model(true);
    holder.render_picking();
    EXPECT_EQ(holder.get_pivot()[2], 0.0f);
}

TEST_F(ModelHolderGl, ThePivotSitsJustAboveTheModelsTop) {
    kvn_filebased_3D_object_with_handle holder(*config);
    ASSERT_TRUE(holder.load(write("box.obj", holder_box)));
    const auto pivot = holder.get_pivot();
    EXPECT_FLOAT_EQ(pivot[0], 0.0f);
    EXPECT_FLOAT_EQ(pivot[1], 0.0f);
    // The box ends at z = 2 and the pivot sits 0.05 above it. In x and y it stays at 0 and does
    // not move to the middle of the box at 0.5.
    EXPECT_FLOAT_EQ(pivot[2], 2.05f);
    // The nine characters are the file name and the ## mark. ImGui hides what follows that mark
    // but counts it towards the widget id, so the rest of the name is left uncompared.
    EXPECT_EQ(holder.get_name().substr(0, 9), "box.obj##");
}

TEST_F(ModelHolderGl, SelectedVerticesInSceneSpaceAreScaledAfterTheTranslation) {
    kvn_filebased_3D_object_with_handle holder(*config);
    ASSERT_TRUE(holder.load(write("box.obj", holder_box)));
    holder.set_position({1, 0, 0, 0});
    holder.set_scale({2, 2, 2, 0});
    holder.position_vertex(3, 0.5f, 0.5f, {1, 0, 0});
    holder.position_vertex(4, 0.1f, 0.1f, {0, 0, 2});
    EXPECT_TRUE(holder.get_model()->get_selected_vertices().count(3)) << "the model keeps the selection";
    // This is a copy, so it still holds vertex 4 after that one is deselected below.
    const auto scene = holder.get_selected_vertices(false);
    ASSERT_EQ(scene.size(), 2u);
    // Position first, then scale: (1 + 1) * 2 = 4. The other order would give 1 * 2 + 1 = 3.
    // Passing true returns the stored model position, (1, 0, 0).
    EXPECT_TRUE(scene.at(3).position.equals({4, 0, 0}));
    EXPECT_TRUE(holder.get_selected_vertices(true).at(3).position.equals({1, 0, 0}));

    holder.deselect_vertex(4);
    EXPECT_EQ(holder.get_selected_vertices(true).size(), 1u);
    // Positions are taken over without being converted back. Vertex 4 was (0, 0, 2) in the model
    // and ((0 + 1) * 2, 0, 2 * 2) = (2, 0, 4) in the scene, and the latter is now what the model
    // stores.
    holder.set_selected_vertices(scene);
    EXPECT_TRUE(holder.get_selected_vertices(true).at(4).position.equals({2, 0, 4})) << "scene positions as given";
    holder.clear_selected_vertices();
    EXPECT_TRUE(holder.get_selected_vertices(true).empty());
}

TEST_F(ModelHolderGl, ADoubleClickShowsOrHidesTheHandleWithItsPanel) {
    kvn_filebased_3D_object_with_handle holder(*config);
    // Drops any change noted during construction, so the true expected below can be put down to
    // the click.
    holder.take_changed();
    wxMouseEvent double_click(wxEVT_RIGHT_DCLICK);
    EXPECT_EQ(holder.handle_event(double_click), t_eventreceiver_event_result::event_consumed);
    EXPECT_TRUE(holder.show_handle);
    EXPECT_TRUE(holder.panel_open);
    EXPECT_TRUE(holder.take_changed());
    // The panel is closed on its own while the handle stays visible. The next double click hides
    // the handle and the panel follows it; flipping the panel separately would have opened it
    // again.
    holder.panel_open = false;
    EXPECT_EQ(holder.handle_event(wxMouseEvent(wxEVT_LEFT_DCLICK)), t_eventreceiver_event_result::event_consumed);
    EXPECT_FALSE(holder.show_handle);
    EXPECT_FALSE(holder.panel_open);
    // Plain motion is passed on, so other receivers still get it.
    EXPECT_EQ(holder.handle_event(wxMouseEvent(wxEVT_MOTION)), t_eventreceiver_event_result::event_not_consumed);
}

TEST_F(ModelHolderGl, TheFileButtonLoadsTheChosenFile) {
    holder_dialogs dialogs;
    // Declared after the dialogs, whose address it is given, so they outlive it.
    kvn_filebased_3D_object_with_handle holder(*config, &dialogs);
    ASSERT_TRUE(holder.load(write("box.obj", holder_box)));
    // Set after the holder was built: the answer is read when the dialog is asked for.
    dialogs.path = write("d.svg", holder_svg);
    kvn_test::keystone_panel_imgui ui;
    ui.body = [&] {
        // ASSERT leaves just this lambda, which is enough to keep an empty function from being
        // called.
        ASSERT_TRUE(holder.extra_panel);
        holder.extra_panel();
    };
    ASSERT_TRUE(ui.click(kvn_test::keystone_panel_imgui::id_of({"Open file##843"})));
    // A click takes more than one frame of the panel, and it must still ask for a file just once.
    // The box loaded before supplies the proposed name and folder.
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].default_file, "box.obj");
    EXPECT_EQ(dialogs.asked[0].default_dir.utf8_string(), folder.string());
    EXPECT_EQ(dialogs.asked[0].wildcard, "SVG and OBJ files (*.svg;*.obj)|*.svg;*.obj");
    EXPECT_EQ(dialogs.asked[0].window_name, "filedlg");
    EXPECT_TRUE(holder_has_svg(holder));
}

TEST_F(ModelHolderGl, FilebasedObjectWithHandle3DRoundTrips) {
    kvn_filebased_3D_object_with_handle written(*config);
    ASSERT_TRUE(written.load(write("box.obj", holder_box)));
    written.set_position({1, 2, 3, 0});
    written.set_scale({2, 2, 2, 0});
    written.position_vertex(5, 0.25f, 0.75f, {1, 0, 2});
    TiXmlElement parent("Scene");
    written.save(parent);
    const TiXmlElement* element = parent.FirstChildElement("FilebasedObjectWithHandle3D");
    ASSERT_NE(element, nullptr);
    std::vector<std::string> children;
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement())
        children.push_back(c->Value());
    // The comparison covers order as well as names: the model member first, then the selectable
    // part, then the handle with the placement.
    EXPECT_EQ(children,
              (std::vector<std::string>{"SelectableGroupMemberOBJObject3D", "SelectableObject3D", "ObjectHandle3D"}));

    kvn_filebased_3D_object_with_handle read(*config);
    read.load(*element);
    EXPECT_TRUE(holder_has_obj(read));
    // No path helper was passed to the holder, and the file is found again under its full path.
    EXPECT_EQ(read.get_filename(), (folder / "box.obj").string());
    EXPECT_FLOAT_EQ(read.get_position()[2], 3.0f);
    // The gap above the model grows with the scale while the top stays the unscaled 2: 2 + 0.05 *
    // 2 = 2.1. Placing the pivot before the scale was known would have given 2.05.
    EXPECT_FLOAT_EQ(read.get_pivot()[2], 2.1f) << "placed after the scale was read";
    ASSERT_EQ(read.get_selected_vertices(true).count(5), 1u);

    // With both member elements the SVG one is kept.
    kvn_filebased_3D_object_with_handle svg_source(*config);
    ASSERT_TRUE(svg_source.load(write("d.svg", holder_svg)));
    TiXmlElement svg_parent("Scene");
    svg_source.save(svg_parent);
    TiXmlElement both(*element);
    // TinyXML inserts a copy, so the source tree keeps its own element. The SVG member ends up
    // last, behind the OBJ member and the handle.
    both.InsertEndChild(*svg_parent.FirstChildElement()->FirstChildElement("SelectableGroupMemberSVGObject3D"));
    kvn_filebased_3D_object_with_handle mixed(*config);
    mixed.load(both);
    EXPECT_TRUE(holder_has_svg(mixed));
    EXPECT_EQ(mixed.get_filename(), (folder / "d.svg").string());
}

TEST_F(ModelHolderGl, TheUvProjectorAlwaysHoldsItsPlane) {
    kvn_widget3D_texture_projector_shape_planar projector(*config);
    const std::string plane = kvn_widget3D_texture_projector_shape_planar::plane_path();
    EXPECT_EQ(projector.get_filename(), plane);
    EXPECT_EQ(projector.part_mask, kvn_widget3D_translation_handle::ring_z_bit);
    // With the file fixed there is no extra panel, and so no button to choose another one.
    EXPECT_FALSE(projector.extra_panel);
    ASSERT_NE(projector.get_model(), nullptr);
    EXPECT_FLOAT_EQ(projector.get_model()->bbox_max.x - projector.get_model()->bbox_min.x,
                    projector.get_model()->bbox_max.y - projector.get_model()->bbox_min.y)
        << "a square plane";
    EXPECT_FLOAT_EQ(projector.get_model()->bbox_max.z, projector.get_model()->bbox_min.z);
    const vec3f centre = {0.5f * (projector.get_model()->bbox_min.x + projector.get_model()->bbox_max.x),
                          0.5f * (projector.get_model()->bbox_min.y + projector.get_model()->bbox_max.y), 0};
    // Unlike the holder's pivot, which stays at x = y = 0, this one sits in the middle of the
    // plane.
    EXPECT_FLOAT_EQ(projector.get_pivot()[0], centre.x);
    EXPECT_FLOAT_EQ(projector.get_pivot()[1], centre.y);

    // The call reports success but leaves the plane in place, so a true result does not mean that
    // the given file was taken.
    EXPECT_TRUE(projector.load(write("box.obj", holder_box)));
    EXPECT_EQ(projector.get_filename(), plane);

    // Reading takes only the placement; the model element is not read.
    kvn_filebased_3D_object_with_handle other(*config);
    ASSERT_TRUE(other.load(write("box.obj", holder_box)));
    other.set_position({1, 2, 3, 0});
    TiXmlElement parent("Scene");
    other.save(parent);
    // The element describes a box at (1, 2, 3). The position is taken over, while the file name
    // and the pivot stay those of the plane.
    projector.load(*parent.FirstChildElement());
    EXPECT_EQ(projector.get_filename(), plane);
    EXPECT_FLOAT_EQ(projector.get_position()[1], 2.0f);
    EXPECT_FLOAT_EQ(projector.get_pivot()[0], centre.x);
}

TEST_F(ModelHolderGl, TheProjectionMatrixUndoesThePlacementKeepingTheSignOfZ) {
    kvn_widget3D_texture_projector_shape_planar projector(*config);
    projector.set_position({1, 2, 3, 0});
    projector.set_scale({2, 4, 1, 0});
    const auto pivot = projector.get_pivot();
    // A scene point at pivot + (2, 4, 0) + (px, py, -pz) lands at pivot + (1, 1, 0).
    vec3f p = {pivot[0] + 2 + 1, pivot[1] + 4 + 2, pivot[2] - 3};
    p.transform(projector.uv_projection_matrix().data());
    EXPECT_TRUE(p.equals({pivot[0] + 1, pivot[1] + 1, pivot[2]})) << p.x << " " << p.y << " " << p.z;
}

TEST_F(ModelHolderGl, TheProjectorDrawsOneGridLinePerSceneUnit) {
    // Yellow runs along the row y = 0.5 (scene) of a plane looked at from
    // x, y -1..3: the outline's two edges plus the inner column lines.
    struct grid_case {
        float scale_x;
        // A negative count marks a case in which the drawing merely has to return.
        int runs;
    };
    // Scale 1 shows the two outline edges alone; 2.5 adds two inner lines, making 4. At 1e30 a
    // line for each unit would never finish, so the number of lines has to be bounded.
    for (const grid_case c : {grid_case{1.0f, 2}, grid_case{2.5f, 4}, grid_case{1e30f, -1}}) {
        SCOPED_TRACE(c.scale_x);
        kvn_widget3D_texture_projector_shape_planar projector(*config);
        projector.set_scale({c.scale_x, 1, 1, 0});
        // Scaling works about the pivot, so moving it from the middle of the plane to 0 fixes the
        // origin for every scale.
        projector.set_pivot({0, 0, 0, 0});
        set_viewport_int(0, 0, holder_window, holder_window);
        matrix_mode_projection();
        load_identity_matrix();
        set_ortho(-1, 3, -1, 3, -10, 10);
        matrix_mode_modelview();
        load_identity_matrix();
        gl_disable(GL_BLEND);
        gl_disable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        projector.draw_shape(false);  // returns even for an absurd scale
        if (c.runs < 0) continue;
        int runs = 0;
        bool in_run = false;
        // 96 * 3 / 8 = row 36, and -1 + 36 * 4 / 96 = 0.5. The row crosses the column lines
        // between the scene's whole-number heights.
        const int row = holder_window * 3 / 8;  // y = 0.5
        for (int x = 0; x < holder_window; ++x) {
            const kvn_test::rgba p = window.read_pixel(x, row);
            const bool yellow = p[0] > 200 && p[1] > 200 && p[2] < 100;
            // Counting the changes into yellow instead of the pixels makes a line several pixels
            // wide count once.
            if (yellow && !in_run) ++runs;
            in_run = yellow;
        }
        EXPECT_EQ(runs, c.runs);
    }
}
