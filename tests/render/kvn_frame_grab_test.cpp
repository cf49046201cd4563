// Frame grabs: where the file goes for each name and caller, the picture
// whole or cut to a section (compared with ImageMagick's own cut), an
// output width that is not a multiple of 4, a folder that cannot be
// written, and the master output taking the grab at the end of its frame.
#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "clips/kvn_preview_fixture.h"
#include "foundation/gldraw/kvn_framebuffer_object.h"
#include "kvn_master_output_fixture.h"
#include "render/kvn_frame_grab.h"
#include "support/kvn_test_env.h"
#include "support/kvn_test_working_folder.h"

namespace {

namespace fs = std::filesystem;

// Hands back the raw status of std::system; callers compare it with 0, which means the command
// succeeded.
int grab_run(const std::string& command) { return std::system(command.c_str()); }

// The number of differing pixels ("compare -metric AE"); -1 when the
// pictures cannot be compared (other sizes, a missing file).
long grab_differing_pixels(const fs::path& a, const fs::path& b) {
    // ImageMagick prints the metric on stderr, so that is sent into the pipe; "null:" throws away
    // the difference picture it would otherwise write.
    const std::string command = "compare -metric AE '" + a.string() + "' '" + b.string() + "' null: 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char text[128] = {};
    const bool read = std::fgets(text, sizeof text, pipe) != nullptr;
    const int status = pclose(pipe);
    // compare exits with 0 for equal pictures, 1 for differing ones and more for an error, so 1
    // still comes with a usable count.
    if (!read || WEXITSTATUS(status) > 1) return -1;
    // strtol stops at the first character that is not part of a number, so text after the count
    // does no harm.
    return std::strtol(text, nullptr, 10);
}

// A GL texture of a picture file (RGBA8, rows bottom-up as the file's).
GLuint grab_texture_of(const fs::path& file) {
    FIBITMAP* loaded = FreeImage_Load(FIF_PNG, file.c_str(), 0);
    // The conversion returns a new bitmap and leaves the loaded one alone, which is why both are
    // unloaded below.
    FIBITMAP* bits = FreeImage_ConvertTo32Bits(loaded);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The upload reads from FreeImage's own buffer, so the bitmap must stay alive until this call
    // returns. GL_BGRA matches the byte order FreeImage uses for 32-bit pixels on little-endian
    // machines.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(FreeImage_GetWidth(bits)),
                 static_cast<GLsizei>(FreeImage_GetHeight(bits)), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 FreeImage_GetBits(bits));
    glBindTexture(GL_TEXTURE_2D, 0);
    FreeImage_Unload(bits);
    FreeImage_Unload(loaded);
    return texture;
}

TEST(FrameGrabPath, OnlyTheOperatorNamesAnAbsolutePath) {
    struct path_case {
        const char* name;
        const char* file;
        kvn_grab_caller caller;
        const char* want;
    };
    // The frame number 42 appears when the name has no file part, as with "" and "sub/". Names
    // from a script keep just their last part, with the extension replaced by .png; the operator's
    // absolute path stays as given, even its .tif.
    const path_case cases[] = {
        {"empty name", "", kvn_grab_caller::operator_command, "/shots/Kovanta_Frame_42.png"},
        {"relative with folder and extension", "sub/dir/take.jpg", kvn_grab_caller::script, "/shots/take.png"},
        {"absolute from the operator", "/tmp/mine.tif", kvn_grab_caller::operator_command, "/tmp/mine.tif"},
        {"absolute from a script", "/etc/cron.d/job", kvn_grab_caller::script, "/shots/job.png"},
        {"climbing from a script", "../../x", kvn_grab_caller::script, "/shots/x.png"},
        {"folder only", "sub/", kvn_grab_caller::script, "/shots/Kovanta_Frame_42.png"},
    };
    for (const path_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kvn_frame_grab::file_path(c.file, c.caller, "/shots", 42).ToStdString(), c.want);
    }
}

class FrameGrab : public kvn_preview_test::preview_test {
protected:
    void SetUp() override {
        preview_test::SetUp();
        if (HasFatalFailure()) return;
        folder = home.root() / "grabs";
        fs::create_directories(folder);
        // The white block at the top left and the lime one at the bottom right make the picture
        // unsymmetrical, so a flipped, mirrored or shifted grab differs from it.
        source_file = home.root() / "source.png";
        // 1366 wide: rows of 4098 bytes, not a multiple of 4.
        ASSERT_EQ(grab_run("convert -size 1366x300 gradient:red-blue -fill white -draw 'rectangle 0,0 20,10' "
                           "-fill lime -draw 'rectangle 1300,280 1365,299' PNG24:'" +
                           source_file.string() + "'"),
                  0);
        // Comes after the base class's SetUp() because the GL calls need a current context.
        texture = grab_texture_of(source_file);
    }
    void TearDown() override {
        // Deleting the texture needs the GL context too, so it comes before the base class's
        // TearDown().
        glDeleteTextures(1, &texture);
        preview_test::TearDown();
    }
    // The geometry is ImageMagick's width x height + x + y, counted from the top left, and also
    // names the file, so different cuts do not overwrite each other. EXPECT is used because ASSERT
    // cannot return from a function with a result.
    fs::path cut_of_source(const std::string& geometry) {
        const fs::path out = home.root() / ("want_" + geometry + ".png");
        EXPECT_EQ(grab_run("convert '" + source_file.string() + "' -crop " + geometry + " +repage PNG24:'" +
                           out.string() + "'"),
                  0);
        return out;
    }

    kvn_test::temp_home home;
    fs::path folder;
    fs::path source_file;
    // Stays 0 when SetUp() stops early; glDeleteTextures ignores that name.
    GLuint texture = 0;
};

TEST_F(FrameGrab, PicturesMatchTheSourceWholeOrCut) {
    struct cut_case {
        const char* name;
        // Given as x, y, width, height from the top left. A part over the edge is clipped: {1300,
        // 250, 67, 51} in a picture of 1366x300 leaves 1366 - 1300 = 66 columns and 300 - 250 = 50
        // rows.
        kvn_frame_grab::section area;
        std::string geometry;  // ImageMagick's cut of the same part; empty: whole
    };
    const cut_case cases[] = {
        {"whole", {0, 0, 0, 0}, ""},
        {"section", {100, 50, 200, 100}, "200x100+100+50"},
        {"one past the edge", {1300, 250, 67, 51}, "66x50+1300+250"},
        {"no height is whole", {100, 50, 200, 0}, ""},
    };
    // Whatever pack state other readers left, the rows come out aligned.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A row length of 100 is far from the 1366 pixels of a whole row, so a grab that read pixels
    // with this setting would lay its rows over one another and differ from the source.
    glPixelStorei(GL_PACK_ROW_LENGTH, 100);
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder / (std::string(c.name) + ".png");
        ASSERT_TRUE(kvn_frame_grab::save_png(texture, c.area, out.string()));
        const fs::path want = c.geometry.empty() ? source_file : cut_of_source(c.geometry);
        EXPECT_EQ(grab_differing_pixels(out, want), 0);
    }
    // Starts at a value GL does not allow for this setting, so a query that wrote nothing cannot
    // pass for the right answer.
    GLint row_length = -1;
    glGetIntegerv(GL_PACK_ROW_LENGTH, &row_length);
    EXPECT_EQ(row_length, 100) << "the caller's pack state comes back";
    // 4 and 0 are GL's defaults; they are put back so that later reads in the same context do not
    // inherit this test's values.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}

TEST_F(FrameGrab, ARequestIsSpentAndAFailedWriteIsLoggedWithItsPath) {
    kvn_master_output_test::log_capture log;
    kvn_frame_grab grab;
    // The empty braces give a section of zeros, which means the whole picture, and the empty name
    // leads to one built from the frame number passed to grab().
    grab.request("", {}, kvn_grab_caller::operator_command);
    grab.grab(texture, folder.string(), 7);
    EXPECT_FALSE(grab.is_requested());
    EXPECT_EQ(grab_differing_pixels(folder / "Kovanta_Frame_7.png", source_file), 0);
    // Nothing is written without a request.
    grab.grab(texture, folder.string(), 8);
    EXPECT_FALSE(fs::exists(folder / "Kovanta_Frame_8.png"));

    const fs::path missing = home.root() / "missing" / "folder";
    grab.request("shot", {}, kvn_grab_caller::script);
    grab.grab(texture, missing.string(), 9);
    // The request is spent although the write failed, so a folder that cannot be written costs one
    // log line and not one for each later frame.
    EXPECT_FALSE(grab.is_requested());
    EXPECT_EQ(log.count("S045: Cannot write the frame grab " + (missing / "shot.png").string()), 1);
    // A section wholly outside the picture writes nothing, and says so.
    grab.request("outside", {2000, 0, 10, 10}, kvn_grab_caller::script);
    grab.grab(texture, folder.string(), 10);
    EXPECT_FALSE(fs::exists(folder / "outside.png"));
    // The shorter text matches both failures so far, the missing folder and this section, hence 2.
    EXPECT_EQ(log.count("S045: Cannot write the frame grab"), 2);
    // Without a screenshot folder a bare name goes nowhere; the operator's
    // absolute path still works.
    {
        // The working folder is moved to the place checked below, so a bare name opened relative
        // to it would be found there. Leaving the block ends the move.
        const kvn_test::scoped_cwd here(folder);
        grab.request("bare", {}, kvn_grab_caller::script);
        grab.grab(texture, "", 11);
        EXPECT_FALSE(fs::exists(folder / "bare.png"));
        EXPECT_EQ(log.count("S045: Cannot write the frame grab bare.png"), 1);
    }
    grab.request((folder / "mine.png").string(), {}, kvn_grab_caller::operator_command);
    // The folder argument is still empty here, so the absolute path alone decides where the
    // picture goes.
    grab.grab(texture, "", 12);
    EXPECT_EQ(grab_differing_pixels(folder / "mine.png", source_file), 0);
}

class MasterOutputGrab : public kvn_master_output_test::master_output_test {};

TEST_F(MasterOutputGrab, TheFrameAfterTheRequestIsSavedFromTheComposedOrTheMappedOutput) {
    kvn_test::temp_home home;
    // The callback below captures this object by reference and outlives it in render_services, so
    // frame() may run just while this test body does.
    FramebufferObject keystone_target;
    // Paints the whole target blue in place of a real mapping, so the colour of the saved picture
    // tells whether it was taken before or after this step.
    render_services.keystone = [&](GLuint target) {
        keystone_target.attach_texture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0, 0);
        keystone_target.bind();
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    };
    render_size = {64, 32};
    make_render(1);
    // The folder is the run's own: the stored one only starts the chooser.
    EXPECT_TRUE(render->get_screenshot_directory().empty());
    // This folder is stored after the render is made and differs from the one set next; the
    // pictures turning up under home show which of the two counts.
    this->cfg->store().set(kvn_settings::render_screenshot_directory, "/nowhere");
    render->set_screenshot_directory(home.root().string() + "/");
    show(0, solid({200, 40, 10, 255}));
    struct source_case {
        // Chooses the source: true expects the layer's own colour, false the blue painted by the
        // keystone callback.
        bool before_keystone;
        const char* file;
        kvn_test::rgba want;
    };
    for (const source_case& c :
         {source_case{true, "/etc/composed.png", {200, 40, 10, 255}}, source_case{false, "mapped", {0, 0, 255, 255}}}) {
        SCOPED_TRACE(c.file);
        render_services.record_before_keystone = c.before_keystone;
        render->request_screenshot(c.file, {}, kvn_grab_caller::script);
        // The request is served within this one frame, so the file must exist and the request be
        // gone when the call returns.
        frame();
        EXPECT_FALSE(render->is_screenshot_requested());
        // Repeats the rule for scripts: "/etc/composed.png" is reduced to composed.png, and
        // "mapped" gains the extension.
        const fs::path saved_file = home.root() / fs::path(c.file).filename().replace_extension(".png");
        FIBITMAP* saved = FreeImage_Load(FIF_PNG, saved_file.c_str(), 0);
        // Fatal because the calls below need a bitmap.
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(FreeImage_GetWidth(saved), 64u);
        EXPECT_EQ(FreeImage_GetHeight(saved), 32u);
        RGBQUAD centre{};
        // The middle of 64x32. The picture is one flat colour, so FreeImage counting rows from the
        // bottom makes no difference.
        FreeImage_GetPixelColor(saved, 32, 16, &centre);
        // RGBQUAD does not store its channels in red, green, blue order, so they are picked by
        // name. Alpha is set to 255 on both sides and so is not tested; the colours may be off by
        // 3.
        EXPECT_TRUE(kvn_test::near_rgba({centre.rgbRed, centre.rgbGreen, centre.rgbBlue, 255}, c.want, 3));
        FreeImage_Unload(saved);
    }
    // Clears the stored folder so that "/nowhere" does not stay behind in the settings.
    this->cfg->store().set(kvn_settings::render_screenshot_directory, "");
}

}  // namespace
