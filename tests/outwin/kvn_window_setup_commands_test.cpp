// The file commands of the window set-up through the file dialog: "Save to
// file", "Load from file", and a set-up file opened as the set-up's own
// file (accepted with its problems shown, stored, no window made).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/filedlg.h>

#include "outwin/kvn_outputwindowsetup.h"
#include "outwin/kvn_window_setup_file.h"
#include "outwin/kvn_window_setup_xml.h"
#include "outwin/kvn_winsetup_fixture.h"

namespace {

namespace fs = std::filesystem;
using kvn_test::any_contains;
using kvn_test::monitor_text;
using kvn_test::setup_text;
using kvn_test::window_text;

// The tests queue an answer with dialogs.choose or dialogs.cancel before a command runs, because
// the command asks for its path while it runs. Afterwards they compare what the host, the stored
// set-up, the current set-up and the error log show.
class WindowSetupCommands : public kvn_test::window_setup_fixture {
protected:
    // Only a path: nothing exists there until a test writes it or a command saves to it.
    fs::path file = home.root() / "stage.tsowindows";

    // The kvn_outputwindowsetup's own load, as the file-saveable base runs it.
    bool load_as_setup_file(const fs::path& path) {
        // The wrapper works on the fixture's window_setup, so what a load changed is still visible
        // through window_setup.current() and stored_setup() after the wrapper is gone.
        kvn_outputwindowsetup setup(window_setup);
        return setup.load_from(wxString::FromUTF8(path.string()));
    }
};

TEST_F(WindowSetupCommands, SaveToFileWritesTheOpenWindowsAndMonitors) {
    // Opens the one window to be saved. That leaves entries in host.calls, which are dropped next
    // so that the later check covers the saving alone.
    window_setup.single_output_window_geometry();
    host.calls.clear();
    dialogs.choose(wxString::FromUTF8(file.string()));

    // With true the monitors are written too, which gives the TSOMonitor line in the expected
    // text.
    window_setup.save_window_setup_file(true);

    ASSERT_EQ(dialogs.requests().size(), 1u);
    const kvn_file_dialog_request& request = dialogs.requests()[0];
    EXPECT_EQ(request.wildcard, "*.tsowindows");
    EXPECT_EQ(request.message, "Select a Tessaro Setup File ");
    EXPECT_TRUE(request.style & wxFD_SAVE);
    // Compared byte for byte. The general values come from the open windows' set-up: wincount and
    // res stay 0 although a window is listed, while rendersize is the window's 480 x 270.
    EXPECT_EQ(kvn_test::read_file(file),
              "<TSOGeneralInfo tessaroversion=\"5014\" wincount=\"0\" res_x=\"0\" res_y=\"0\" rendersize_x=\"480\" "
              "rendersize_y=\"270\" tex_max_x=\"1\" tex_max_y=\"1\">\n"
              "    <TSOWindow px=\"1120\" py=\"40\" sx=\"480\" sy=\"270\" sec_x1=\"0\" sec_y1=\"0\" sec_x2=\"1\" "
              "sec_y2=\"1\" mode=\"1\" />\n"
              "    <TSOMonitor name=\"DP-1\" px=\"1920\" py=\"0\" sx=\"1920\" sy=\"1080\" />\n"
              "</TSOGeneralInfo>\n");
    EXPECT_TRUE(host.calls.empty()) << "saving changes no window";
    EXPECT_EQ(stored_setup(), nullptr) << "saving to a file stores nothing";
}

TEST_F(WindowSetupCommands, SaveToAFolderThatIsNotThereIsReported) {
    // The folder "gone" is never made, so the file cannot be opened for writing.
    dialogs.choose(wxString::FromUTF8((home.root() / "gone" / "x.tsowindows").string()));
    window_setup.save_window_setup_file(false);
    EXPECT_TRUE(any_contains(errors(), "S030: Cannot write window setup file"));
}

TEST_F(WindowSetupCommands, LoadFromFileAppliesTheSetUpOnly) {
    kvn_test::write_file(file, setup_text(window_text(1920, 0, 1280, 720, 1)));
    dialogs.choose(wxString::FromUTF8(file.string()));

    window_setup.load_window_setup_file();

    EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(1920, 0, 1280, 720)});
    EXPECT_EQ(stored_setup(), nullptr) << "the configuration is not changed";
    // Here the load through the dialog differs from the set-up's own load, which fills both the
    // stored and the current set-up.
    EXPECT_FALSE(window_setup.current().FirstChild()) << "the current set-up is not changed";
    EXPECT_TRUE(dialogs.requests()[0].style & wxFD_OPEN);
}

TEST_F(WindowSetupCommands, LoadFromFileRefusesWhatIsNoSetUp) {
    struct row {
        const char* what;
        std::string text;
    };
    // The first text breaks off inside a tag and fails as XML. The second is well formed but has
    // its TSOWindow at the top, with no TSOGeneralInfo around it.
    const row rows[] = {
        {"not XML", "<TSOGeneralInfo"},
        {"no TSOGeneralInfo", window_text(1920, 0, 1280, 720, 1)},
    };
    // One window is open beforehand, so a refused load that removed or replaced windows would show
    // in the list and the calls.
    window_setup.single_output_window_geometry();
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        host.calls.clear();
        log.clear();
        kvn_test::write_file(file, r.text);
        dialogs.choose(wxString::FromUTF8(file.string()));
        window_setup.load_window_setup_file();
        EXPECT_TRUE(host.calls.empty()) << "the windows stay as they are";
        EXPECT_EQ(host.list.size(), 1u);
        EXPECT_TRUE(any_contains(errors(), "S030: "));
    }
}

TEST_F(WindowSetupCommands, CancelledDialogsDoNothing) {
    // Each command gets its own cancel, queued just before it.
    dialogs.cancel();
    window_setup.load_window_setup_file();
    dialogs.cancel();
    window_setup.save_window_setup_file(true);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(errors().empty());
}

TEST_F(WindowSetupCommands, AnOwnSetUpFileIsAcceptedWithItsProblemsShown) {
    // The window at x 9000 lies outside the desktop, and the monitor entry asks for another
    // geometry of DP-1. Neither may take effect when the file is merely accepted.
    kvn_test::write_file(file, setup_text(window_text(9000, 0, 800, 600, 1) + monitor_text("DP-1", 0, 0, 10, 10)));

    // As the answer is false for accepted and refused files alike, success has to be read from the
    // box, the stored set-up and the current one.
    EXPECT_FALSE(load_as_setup_file(file)) << "the set-up's own load always answers false";

    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Warning: Window Setup Problems Detected");
    EXPECT_EQ(dialogs.boxes()[0].message, "Warning: Output 1 will be completely outside screen\n");
    EXPECT_EQ(dialogs.boxes()[0].style, wxOK);
    EXPECT_TRUE(host.calls.empty()) << "accepting creates no window";
    EXPECT_TRUE(desktop.changes.empty());
    const TiXmlElement* stored = stored_setup();
    ASSERT_NE(stored, nullptr);
    // The position is kept as the file gave it: a warning does not move the window onto the
    // desktop.
    EXPECT_EQ(kvn_setup_read_int(*stored->FirstChildElement("TSOWindow"), "px"), 9000);
    const TiXmlElement* current = window_setup.current().FirstChildElement("TSOGeneralInfo");
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(kvn_setup_read_int(*current->FirstChildElement("TSOWindow"), "px"), 9000);
}

TEST_F(WindowSetupCommands, AnOwnSetUpFileWithoutSetUpIsRefused) {
    kvn_test::write_file(file, "<Other />");
    EXPECT_FALSE(load_as_setup_file(file));
    EXPECT_EQ(stored_setup(), nullptr);
    EXPECT_FALSE(window_setup.current().FirstChild());
    // A refusal goes to the error log, whereas problems in an accepted set-up are shown in a box.
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(any_contains(errors(), "S030: Window setup file holds no window setup"));
}

TEST_F(WindowSetupCommands, TheSetUpsOwnSaveWritesTheCurrentSetUp) {
    // Fills the current set-up from the default, which has its window at x 1120; before this call
    // it has no content that could be saved.
    window_setup.create_output_windows_from_settings();
    kvn_outputwindowsetup setup(window_setup);
    ASSERT_TRUE(setup.save_to_path(wxString::FromUTF8(file.string())));
    TiXmlDocument read;
    ASSERT_TRUE(kvn_read_window_setup_file(file, read));
    // The first child is the TSOGeneralInfo, and its first child is the window.
    EXPECT_EQ(kvn_setup_read_int(*read.FirstChildElement()->FirstChildElement(), "px"), 1120);
}

}  // namespace
