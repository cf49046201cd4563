// The effect manager on packs made here: which files of the effects folder
// are registered and how the lists are ordered, missing and broken effects
// (logged at most once a second), the size of a pass, the replacement
// question, a pass through an invert pack, a tessellation pack drawn as one
// patch and a geometry-only pack drawn as the quad, and the private folder
// of the pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tinyxml.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/config/kvn_config.h"
#include "kvn_effectmanager_fixture.h"

namespace {

using namespace kvn_effectmanager_test;

// Drives a real effect manager, one fixture per test, against packs written into a scratch effects
// folder. Each test writes its packs before it calls make_manager, since effects are expected to
// be known without a further scan, and then checks names, sizes, log lines or pixels read back
// from the returned texture. The manager works on state the fixture owns (environment, dialogs,
// clock and settings), so tests steer it by changing those members between calls. Owners that hold
// parameters must be dropped from the manager while both still exist. manager_names turns wx name
// lists into plain strings that can be compared with expected vectors.
std::vector<std::string> manager_names(const wxArrayString& names) {
    std::vector<std::string> out;
    for (const wxString& name : names) out.push_back(name.utf8_string());
    return out;
}

// Adds nothing to manager_test except a suite name; set-up, tear-down and helpers are inherited.
class EffectManager : public manager_test {};

TEST_F(EffectManager, ScanRegistersPacksByNameAndOrdersTheLists) {
    // The names cover one case each: mixed letter case, an underscore inside or in front, an
    // upper-case extension, a subfolder, the transition and system prefixes, a foreign extension
    // and a dot file. write_pack creates the sub folder itself.
    for (const char* file : {"ab.fxpack", "A_c.zip", "B.fxpack", "_old.fxpack", "Glow.ZIP", "sub/Deep.fxpack",
                             "transition_Wipe.fxpack", "sys_visual_finalizer.fxpack", "notes.txt", ".hidden.fxpack"})
        write_pack(folder / file, {{"effects/a.kvv", pass_vertex}, {"effects/a.kvf", invert_fragment}});
    kvn_effectmanager& effects = make_manager();
    // The second round runs on the result of rescan_effects, so a rescan that appended to the
    // lists instead of rebuilding them would show up as doubled names.
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE("scan " + std::to_string(scan + 1));
        // The order ignores case: compared in lower case, "a_c" comes before "ab" because '_'
        // sorts below 'b', and "b" follows. A plain byte comparison would put "ab" last, after
        // "Deep". The pack in the subfolder is listed by its bare name.
        EXPECT_EQ(manager_names(*effects.get_effect_names()), (std::vector<std::string>{"A_c", "ab", "B", "Deep"}));
        EXPECT_EQ(manager_names(effects.get_transition_names()), std::vector<std::string>{"transition_Wipe"});
        // The system pack can be loaded by name although it is in neither of the two lists checked
        // above.
        EXPECT_TRUE(effects.ensure_effect("sys_visual_finalizer"));
        for (const char* unregistered : {"_old", "Glow", "notes", ".hidden"})
            EXPECT_EQ(effects.find_effect(unregistered), nullptr) << unregistered;
        effects.rescan_effects();
    }
}

// The scan only lists the packs: a pack is read, and its pictures
// unpacked, when its effect is first used.
TEST_F(EffectManager, APackIsReadWhenItsEffectIsFirstUsed) {
    write_pack(folder / "Tinted.fxpack", {{"effects/a.kvv", pass_vertex},
                                          {"effects/a.kvf", invert_fragment},
                                          {"textures/tint.png", magick_png(home.root(), "red")}});
    kvn_effectmanager& effects = make_manager();
    // The unpacked file is named by the pack name directly followed by the picture name, so
    // tint.png of Tinted becomes Tintedtint.png. The prefix keeps equal picture names of different
    // packs apart in the one folder.
    const std::filesystem::path picture =
        std::filesystem::path(effects.get_texture_folder().utf8_string()) / "Tintedtint.png";
    // find_effect must answer from the scan alone; the picture's absence right after it shows that
    // the lookup did not open the pack. ensure_effect is the call that loads it.
    EXPECT_NE(effects.find_effect("Tinted"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(picture)) << "unpacked at start";
    EXPECT_TRUE(effects.ensure_effect("Tinted"));
    EXPECT_TRUE(std::filesystem::exists(picture));
}

TEST_F(EffectManager, MissingAndBrokenEffectsAnswerNotAppliedAndLogOnceASecond) {
    // The text has no main and names a uniform the manager does not know, so each attempt to load
    // it leaves two different messages in the log.
    write_fragment_pack("Broken", "uniform float kvn_milis_kvn;\n");
    kvn_effectmanager& effects = make_manager();
    const GLuint input = solid_texture(4, 4, {10, 20, 30, 255});
    const kvn_wptr<kvn_widget> owner(master);
    // Drops whatever building the manager logged, so that the counts below belong to the render
    // calls.
    log.clear();
    EXPECT_EQ(effects.renderWithFx(nullptr, input, "Nothing", owner, 4, 4), kvn_effect_renderer::not_applied);
    EXPECT_EQ(logged("FX002: Shader does not exist Nothing"), 1);
    EXPECT_EQ(effects.get_parameter_count("Nothing"), 0);
    // A missing effect gives an empty pointer here, not a widget to be used.
    EXPECT_FALSE(effects.get_parameter_widgets("Nothing", owner, 0));

    // A broken pack used every frame for three seconds: read and reported
    // once a second.
    log.clear();
    for (int frame = 0; frame < 180; ++frame) {
        EXPECT_EQ(effects.renderWithFx(nullptr, input, "Broken", owner, 4, 4), kvn_effect_renderer::not_applied);
        // The manager reads this clock instead of the real one, so no waiting is needed. The
        // integer division gives 16 ms a frame, 2880 ms over the 180 frames.
        now += std::chrono::milliseconds(1000 / 60);
    }
    // With one report a second, the attempts fall on frame 0, frame 63 (1008 ms) and frame 126
    // (2016 ms), which makes three. The upper bound leaves room for one more but fails at once if
    // every frame reports.
    EXPECT_GE(logged("FX003: Shader cannot be loaded Broken"), 3);
    EXPECT_LE(logged("FX003: Shader cannot be loaded Broken"), 4);
    // Equal counts tie the uniform message to the load message: the pack is parsed only when a
    // failure is also reported, not silently on the frames between.
    EXPECT_EQ(logged("unknown uniform named milis Broken"), logged("FX003: Shader cannot be loaded Broken"));

    // Repaired, it loads at the next try a second later.
    write_fragment_pack("Broken", invert_fragment);
    // A full second passes the limit wherever in the last interval the loop stopped. The same
    // manager must pick up the rewritten file without a rescan.
    now += std::chrono::seconds(1);
    EXPECT_TRUE(kvn_effect_renderer::is_applied(effects.renderWithFx(nullptr, input, "Broken", owner, 4, 4)));
}

TEST_F(EffectManager, PassSizesFollowTheOwner) {
    write_fragment_pack("Invert", invert_fragment);
    write_fragment_pack(
        "Trail",
        "#version 130\nuniform sampler2D kvn_tex_plus_0_kvn;\nuniform sampler2D kvn_accum_buffer_0_kvn;\n"
        "void main() { gl_FragData[0] = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st)"
        " + texture2D(kvn_accum_buffer_0_kvn, gl_TexCoord[0].st); gl_FragData[1] = gl_FragData[0]; }\n");
    kvn_effectmanager& effects = make_manager();
    // Differs from every size given in the table, so a result of 64 x 32 can only come from the
    // environment.
    environment.size = {64, 32};
    kind_owner preload(kvn_widget_kind::preload_clip);
    kind_owner other(kvn_widget_kind::button);
    struct size_case {
        const char* what;
        kvn_widget* owner;
        double width, height;
        std::pair<int, int> size;
    };
    // The owner's kind picks the rule. A clip needs both dimensions, so 0 x 50 falls back to the
    // render size. A preload of 1920 x 1080 is divided by four to 480 x 270, while one exactly 512
    // wide is still left whole, which pins the limit as inclusive.
    const std::vector<size_case> cases = {
        {"master output: the render size", master, 1920, 1080, {64, 32}},
        {"clip: its size truncated", clip, 100.7, 50.2, {100, 50}},
        {"clip without a size: the render size", clip, 0, 50, {64, 32}},
        {"resting preload: a quarter", &preload, 1920, 1080, {480, 270}},
        {"resting preload at most 512 wide: as it is", &preload, 512, 256, {512, 256}},
        {"another kind with a size: none", &other, 100, 50, {0, 0}},
        {"another kind without a size: the render size", &other, 0, 0, {64, 32}},
    };
    for (const size_case& row : cases) {
        SCOPED_TRACE(row.what);
        // The call gets local copies, so the const table row stays as written whatever happens to
        // the arguments.
        double width = row.width;
        double height = row.height;
        EXPECT_EQ(effects.compute_output_size(kvn_wptr<kvn_widget>(row.owner), width, height), row.size);
    }

    // A pass draws into a texture of that size; an effect with accumulation
    // buffers keeps the given size.
    const GLuint input = solid_texture(4, 4, {10, 20, 30, 255});
    const int inverted = effects.renderWithFx(nullptr, input, "Invert", kvn_wptr<kvn_widget>(clip), 100, 50);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(inverted));
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(inverted)), (std::pair<int, int>{100, 50}));
    // The master output would otherwise take the render size, 64 x 32 here; getting 40 x 20 back
    // shows that the accumulation buffer changes the rule.
    const int trail = effects.renderWithFx(nullptr, input, "Trail", kvn_wptr<kvn_widget>(master), 40, 20);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(trail));
    EXPECT_EQ(pooled_texture_size(GL_TEXTURE_2D, static_cast<GLuint>(trail)), (std::pair<int, int>{40, 20}));
    // Both owners are locals and TearDown drops only the clip and the master, so these must be
    // released before the test returns.
    effects.drop_owner_parameters(kvn_wptr<kvn_widget>(&preload));
    effects.drop_owner_parameters(kvn_wptr<kvn_widget>(&other));
}

TEST_F(EffectManager, ReplacementQuestionPicksCancelsOrIsNotAskedWithBoxesOff) {
    ASSERT_TRUE(kvn_test::require_gui());
    write_fragment_pack("Alpha", invert_fragment);
    write_fragment_pack("Beta", invert_fragment);
    kvn_effectmanager& effects = make_manager();
    // Read from the manager rather than assumed, because the index picked in the dialog refers to
    // this listed order.
    const wxString first_listed = effects.get_effect_name(0);
    const wxString second_listed = effects.get_effect_name(1);

    wxString name = "Gone";
    dialogs.pick = 1;
    EXPECT_TRUE(effects.ask_replacement(name));
    EXPECT_EQ(name, second_listed);
    EXPECT_EQ(dialogs.caption, "Select shader replacement");

    // An empty pick makes the dialog answer cancel; the name passed in must then come back
    // unchanged.
    name = "Gone";
    dialogs.pick.reset();
    EXPECT_FALSE(effects.ask_replacement(name));
    EXPECT_EQ(name, "Gone");

    (*cfg)->set(kvn_settings::stability_open_error_message_boxes, false);
    // A dialog shown now would pick the first effect and change the name. The counter is reset
    // because the two questions above already raised it.
    dialogs.pick = 0;
    dialogs.asked = 0;
    EXPECT_FALSE(effects.ask_replacement(name));
    EXPECT_EQ(name, "Gone");
    EXPECT_EQ(dialogs.asked, 0);
    // If both entries had the same name, the check on the second pick would prove nothing.
    EXPECT_NE(first_listed, second_listed);
}

TEST_F(EffectManager, PassesDrawTheEffectThePatchAndTheQuad) {
    write_fragment_pack("Invert", invert_fragment);
    // The vertex stage hands on raw positions and the evaluation stage applies the matrix after
    // blending the four corners: 0 to 3 and 1 to 2 along x, then between those along y. Applying
    // the matrix in both stages would transform the corners twice.
    write_pack(folder / "Tess.fxpack",
               {{"effects/t.kvv", "#version 400 compatibility\nvoid main() { gl_Position = gl_Vertex; }\n"},
                {"effects/t.kvf", "#version 400 compatibility\nvoid main() { gl_FragColor = vec4(0, 1, 0, 1); }\n"},
                {"effects/t.kvtc",
                 "#version 400 compatibility\nlayout(vertices = 4) out;\nvoid main() {\n"
                 "gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
                 "gl_TessLevelOuter[0] = 1.0; gl_TessLevelOuter[1] = 1.0; gl_TessLevelOuter[2] = 1.0;\n"
                 "gl_TessLevelOuter[3] = 1.0; gl_TessLevelInner[0] = 1.0; gl_TessLevelInner[1] = 1.0; }\n"},
                {"effects/t.kvte",
                 "#version 400 compatibility\nlayout(quads) in;\nvoid main() {\n"
                 "vec4 a = mix(gl_in[0].gl_Position, gl_in[3].gl_Position, gl_TessCoord.x);\n"
                 "vec4 b = mix(gl_in[1].gl_Position, gl_in[2].gl_Position, gl_TessCoord.x);\n"
                 "gl_Position = gl_ModelViewProjectionMatrix * mix(a, b, gl_TessCoord.y); }\n"}});
    // Here the vertex stage already applies the matrix, and the geometry stage passes each
    // triangle through unchanged.
    write_pack(
        folder / "Shape.fxpack",
        {{"effects/g.kvv",
          "#version 400 compatibility\nvoid main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n"},
         {"effects/g.kvf", "#version 400 compatibility\nvoid main() { gl_FragColor = vec4(0, 0, 1, 1); }\n"},
         {"effects/g.kvg",
          "#version 400 compatibility\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
          "void main() { for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
          "EndPrimitive(); }\n"}});
    kvn_effectmanager& effects = make_manager();
    // The owner is the master, whose passes take the render size, so this must match the 4 x 4
    // read back below.
    environment.size = {4, 4};
    const GLuint input = solid_texture(4, 4, {10, 20, 30, 255});
    const kvn_wptr<kvn_widget> owner(master);
    struct pass_case {
        const char* name;
        rgba colour;
    };
    // Invert turns 10, 20, 30 into 245, 235, 225. The other two ignore the input and write a
    // constant colour, so for them the check is about coverage.
    for (const pass_case& row : {pass_case{"Invert", {245, 235, 225, 255}}, pass_case{"Tess", {0, 255, 0, 255}},
                                 pass_case{"Shape", {0, 0, 255, 255}}}) {
        SCOPED_TRACE(row.name);
        const int out = effects.renderWithFx(nullptr, input, row.name, owner, 4, 4);
        ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
        // All four corners are read because a quad drawn with one of its two triangles missing
        // would still fill the others.
        for (const auto& [x, y] : {std::pair{0, 0}, {3, 0}, {0, 3}, {3, 3}})
            EXPECT_TRUE(kvn_test::near_rgba(colour_at(static_cast<GLuint>(out), 4, 4, x, y), row.colour, 2))
                << x << "," << y;
    }
}

TEST_F(EffectManager, PicturesGoToAPrivateFolderThatLeavesWithTheManager) {
    const std::string noise = magick_png(home.root(), "blue");
    // magick_png gives an empty string when the convert command fails; stopping here keeps that
    // apart from a manager failure.
    ASSERT_FALSE(noise.empty());
    // The uniform refers to noise.png as noise_png. The pack has no vertex stage, so it also
    // covers an effect that brings only a fragment text.
    write_pack(folder / "Glow.fxpack",
               {{"textures/noise.png", noise},
                {"effects/a.kvf",
                 "#version 130\nuniform sampler2D kvn_tex_noise_png_kvn;\n"
                 "void main() { gl_FragColor = texture2D(kvn_tex_noise_png_kvn, gl_TexCoord[0].st); }\n"}});
    kvn_effectmanager& effects = make_manager();
    ASSERT_TRUE(effects.ensure_effect("Glow"));
    const std::filesystem::path private_folder = effects.get_texture_folder().utf8_string();
    // For a path that ends in a separator the first parent_path only removes that separator:
    // /tmp/x/ becomes /tmp/x, and the second step gives /tmp.
    EXPECT_EQ(private_folder.parent_path().parent_path(), std::filesystem::temp_directory_path());
    struct stat folder_status {};
    ASSERT_EQ(::stat(private_folder.c_str(), &folder_status), 0);
    // The mask strips the file type bits from st_mode; what remains must grant access to the owner
    // alone.
    EXPECT_EQ(folder_status.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::exists(private_folder / "Glownoise.png"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "Glownoise.png"));

    // The file texture samples the picture the opener gives.
    const int out =
        effects.renderWithFx(nullptr, solid_texture(2, 2, {0, 0, 0, 255}), "Glow", kvn_wptr<kvn_widget>(master), 2, 2);
    ASSERT_TRUE(kvn_effect_renderer::is_applied(out));
    // The call asks for 2 x 2, but a master pass has the environment's default size, so the
    // texture is read as 8 x 4. The input is black and the opener's texture blue, so blue proves
    // which one was sampled.
    EXPECT_TRUE(kvn_test::near_rgba(colour_at(static_cast<GLuint>(out), 8, 4, 1, 1), {0, 0, 255, 255}, 2));

    // Ends the life of the effects reference too; nothing may use it after this. TearDown copes
    // with a manager that is already gone.
    manager.reset();
    EXPECT_FALSE(std::filesystem::exists(private_folder));
}

}  // namespace

namespace {

// A clip's effect chain reaches the manager as renderer and library: the
// slot's parameters and colour pickers are the clip's own, other owners get
// theirs, and the clip stores one element per parameter.
TEST_F(EffectManager, AClipsParametersAndColoursAreItsOwn) {
    // One slider and one colour control, in that order; the indices and the stored count below
    // depend on it.
    write_fragment_pack("Tint",
                        "#version 130\nuniform sampler2D kvn_tex_plus_0_kvn;\n"
                        "uniform float kvn_vertslider_Gain_0_1_1_kvn;\n"
                        "uniform vec4 kvn_colorcontrol_Tint_1_0x5_0_1_kvn;\n"
                        "void main() { gl_FragColor = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st)"
                        " * kvn_vertslider_Gain_0_1_1_kvn * kvn_colorcontrol_Tint_1_0x5_0_1_kvn; }\n");
    kvn_effectmanager& effects = make_manager();
    // The clip reaches the manager only through these two pointers, so they must be set before the
    // batch is loaded.
    services.renderer = &effects;
    services.library = &effects;
    TiXmlElement stored("clip");
    TiXmlElement batch("fxbatch");
    TiXmlElement fx("fx");
    // InsertEndChild stores a copy, so each element has to be complete before it goes into its
    // parent: the attribute first, then fx into fxbatch, then fxbatch into clip.
    fx.SetAttribute("name", "Tint");
    batch.InsertEndChild(fx);
    stored.InsertEndChild(batch);
    clip->load_fxbatch_xml(&stored, 0);

    const kvn_wptr<kvn_widget> gain = clip->get_effect_param_widget(0, 0);
    const kvn_wptr<kvn_widget> colour = clip->get_effect_color_widget(0, 0);
    ASSERT_TRUE(gain);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->get_type_id(), 35);
    EXPECT_TRUE(colour->get_child("Green"));
    // Colour controls are counted on their own: Tint is colour 0 and there is no colour 1,
    // although it is parameter 1 in the full list checked below.
    EXPECT_FALSE(clip->get_effect_color_widget(0, 1));
    EXPECT_NE(effects.get_colour_widget("Tint", kvn_wptr<kvn_widget>(master), 0).target(), colour.target());
    EXPECT_EQ(effects.get_parameter_widgets("Tint", kvn_wptr<kvn_widget>(clip), 1).target(), colour.target());

    TiXmlElement saved("clip");
    clip->store_fxbatch_xml(&saved);
    const TiXmlElement* saved_fx = saved.FirstChildElement("fxbatch")->FirstChildElement("fx");
    ASSERT_NE(saved_fx, nullptr);
    int parameters = 0;
    // Counts direct children only. The colour control must add one element, not one for each of
    // its sliders, so slider and colour make two.
    for (const TiXmlElement* child = saved_fx->FirstChildElement(); child; child = child->NextSiblingElement())
        ++parameters;
    EXPECT_EQ(parameters, 2);

    // TearDown destroys the manager before the clip, so the clip's parameters are dropped and the
    // service pointers cleared while the manager still exists; otherwise the clip would be left
    // with dangling pointers.
    effects.drop_owner_parameters(kvn_wptr<kvn_widget>(clip));
    services.renderer = nullptr;
    services.library = nullptr;
}

}  // namespace
