// Set-ups turned into output windows with fake services: the transfer
// modes and their fall-backs, at most one window per set-up with its render
// size, set-ups without TSOGeneralInfo, the default set-up, storing and
// restoring the system default, the problem texts, monitors in written
// set-ups and the monitor question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/defs.h>

#include "foundation/report/kvn_report.h"
#include "outwin/kvn_window_setup_xml.h"
#include "outwin/kvn_winsetup_fixture.h"

namespace {

using kvn_test::any_contains;
using kvn_test::monitor_text;
using kvn_test::parse_setup;
using kvn_test::setup_text;
using kvn_test::window_text;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class WindowSetup : public kvn_test::window_setup_fixture {};

// What a DirectGMA request finds: no loadable library, too few adapters, enough of them, or a
// second counted adapter that has no display.
enum class library_state { none, one_gpu, two_gpus, adapter_without_display };

// Expects a newly made library, because adapters are added to those already there. With none, the
// list of loadable libraries is emptied so that opening fails.
void arrange(kvn_test::fake_adl_library& library, library_state state) {
    switch (state) {
        case library_state::none: library.loadable.clear(); break;
        case library_state::one_gpu: library.add_adapter(0, 3, "DP-0"); break;
        case library_state::two_gpus:
            library.add_adapter(0, 3, "DP-0");
            library.add_adapter(1, 4, "DP-1");
            break;
        case library_state::adapter_without_display:
            // Two cards counted, both on bus 0 (a recorded 0 counts as none),
            // so the second counted adapter has no display of its own.
            library.add_adapter(0, 0, "DP-0", 2);
            break;
    }
}

TEST_F(WindowSetup, TransferModesAndTheWindowsTheyMake) {
    // The first four fields are the input of a row, the others the expected result. The message
    // parts are substrings, so a row can name just the code or the telling words.
    struct row {
        const char* what;
        std::string windows;
        library_state library;
        // Whether a DirectGMA set-up has been applied to the same set-up object before the one
        // being checked.
        bool directgma_asked_before;
        std::vector<wxRect> made;
        // Just the row with three OpenGL windows expects the first window's client size, 800 x
        // 600; the other rows stay at 640 x 360.
        wxSize render;
        std::vector<std::string> info_parts;
        std::vector<std::string> error_parts;
    };
    const wxRect first(100, 50, 800, 600);
    const wxRect second(900, 50, 640, 480);
    // The last number given to window_text is the mode: 0 unused, 1 OpenGL, 2 DirectGMA, 3 Blit
    // Copy; 7 stands for an unknown one. Two outcomes must be kept apart. A fall-back makes the
    // same window with OpenGL and leaves an information message. A mode that makes no window, such
    // as Blit Copy, leaves an error, and the next entry gets its turn, which is why those rows
    // expect the second rectangle.
    const row rows[] = {
        {"one OpenGL window",
         window_text(100, 50, 800, 600, 1),
         library_state::none,
         false,
         {first},
         {640, 360},
         {},
         {}},
        {"an unused window lets the next one be made",
         window_text(0, 0, 10, 10, 0) + window_text(100, 50, 800, 600, 1),
         library_state::none,
         false,
         {first},
         {640, 360},
         {},
         {}},
        {"only the first of three windows, render size its client size",
         window_text(100, 50, 800, 600, 1) + window_text(900, 50, 640, 480, 1) + window_text(1540, 50, 640, 480, 1),
         library_state::none,
         false,
         {first},
         {800, 600},
         {},
         {}},
        {"a section is ignored",
         window_text(100, 50, 800, 600, 1, "0.5"),
         library_state::none,
         false,
         {first},
         {640, 360},
         {},
         {}},
        {"DirectGMA without the library falls back to OpenGL",
         window_text(100, 50, 800, 600, 2),
         library_state::none,
         false,
         {first},
         {640, 360},
         {"S005: "},
         {}},
        {"DirectGMA with one adapter falls back to OpenGL",
         window_text(100, 50, 800, 600, 2),
         library_state::one_gpu,
         false,
         {first},
         {640, 360},
         {"S005: "},
         {}},
        {"DirectGMA with an adapter without display falls back to OpenGL",
         window_text(100, 50, 800, 600, 2),
         library_state::adapter_without_display,
         false,
         {first},
         {640, 360},
         {"S006: "},
         {}},
        {"DirectGMA that passes its checks makes no window, the walk goes on",
         window_text(100, 50, 800, 600, 2) + window_text(900, 50, 640, 480, 1),
         library_state::two_gpus,
         false,
         {second},
         {640, 360},
         {},
         {"S023: Cannot create Tessaro window type DGMA"}},
        {"a second DirectGMA request since start-up falls back to OpenGL",
         window_text(100, 50, 800, 600, 2),
         library_state::two_gpus,
         true,
         {first},
         {640, 360},
         {"S010: Not more than one DirecGMA window possible"},
         {}},
        {"Blit Copy makes no window, the walk goes on",
         window_text(100, 50, 800, 600, 3) + window_text(900, 50, 640, 480, 1),
         library_state::none,
         false,
         {second},
         {640, 360},
         {},
         {"Cannot create Tessaro window type BLITCOPY"}},
        {"an unknown mode makes no window",
         window_text(100, 50, 800, 600, 7),
         library_state::none,
         false,
         {},
         {640, 360},
         {},
         {}},
        {"a window without mode is unused",
         "<TSOWindow px=\"1\" py=\"2\" sx=\"3\" sy=\"4\" />",
         library_state::none,
         false,
         {},
         {640, 360},
         {},
         {}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Library, access and set-up are new for each row. An earlier DirectGMA request is
        // remembered, so a shared set-up object would make later DirectGMA rows fall back with
        // S010. They are declared in this order because each one uses the one before.
        kvn_test::fake_adl_library library;
        arrange(library, r.library);
        kvn_adl_access access(library, [](const std::string&) { return kvn_adl_display_settings{}; });
        access.open();
        // Host, desktop, configuration and dialogs are the fixture's and shared by the rows, hence
        // the tidying at the end of the loop.
        kvn_window_setup row_setup(host, desktop, access, *config, dialogs);
        if (r.directgma_asked_before) {
            // The first request uses up the single DirectGMA chance, although no window comes of
            // it. The empty set-up after it shows that the request is still remembered when
            // another set-up has been applied in between.
            row_setup.apply_window_setup(parse_setup(setup_text(window_text(0, 0, 10, 10, 2))));
            row_setup.apply_window_setup(parse_setup(setup_text("")));
        }
        // Drops the messages of opening the library and of the earlier request, so the error count
        // below belongs to the checked call alone.
        log.clear();

        row_setup.apply_window_setup(parse_setup(setup_text(r.windows)));

        EXPECT_EQ(host.rects(), r.made);
        EXPECT_EQ(render_size(), r.render);
        for (const std::string& part : r.info_parts) EXPECT_TRUE(any_contains(infos(), part)) << part;
        for (const std::string& part : r.error_parts) EXPECT_TRUE(any_contains(errors(), part)) << part;
        // Errors are counted as well as searched, so an unexpected one fails the row. Information
        // messages are only searched, and more of them may appear.
        EXPECT_EQ(errors().size(), r.error_parts.size());
        // Windows made from a set-up carry no number in the title, unlike those of
        // single_output_window_geometry.
        for (const auto& window : host.list) EXPECT_EQ(window.title, "Scenwright Output Window");
        EXPECT_TRUE(dialogs.boxes().empty()) << "no monitors, no question";
        // Takes this row's windows out of the shared host, so that the next row's rectangles are
        // its own.
        host.set_windows_aside();
        host.destroy_windows_set_aside();
        host.calls.clear();
    }
}

TEST_F(WindowSetup, ASetUpWithoutGeneralInfoChangesNothing) {
    // Window and monitor are valid in themselves but stand at the top level. Without a
    // TSOGeneralInfo around them neither is used, and the reason is logged as information, not as
    // an error.
    window_setup.apply_window_setup(
        parse_setup(window_text(100, 50, 800, 600, 1) + monitor_text("DP-1", 0, 0, 10, 10)));
    EXPECT_TRUE(host.list.empty());
    EXPECT_TRUE(desktop.changes.empty());
    EXPECT_TRUE(dialogs.boxes().empty());
    EXPECT_TRUE(any_contains(infos(), "kvn_outputwindowsetup::xml_to_outputwindows: no output window setup in file"));
}

TEST_F(WindowSetup, TheMonitorQuestion) {
    struct row {
        const char* what;
        bool boxes_on;
        int answer;
        std::size_t boxes_shown;
        std::vector<kvn_test::fake_desktop::change> changes;
    };
    // Only Yes changes a monitor; No and Cancel both leave the desktop alone. In the first row the
    // answer Yes is never queued, since no box is shown: with message boxes off the question
    // counts as answered No.
    const row rows[] = {
        {"message boxes off: unattended, answered No", false, wxID_YES, 0, {}},
        {"answered Yes", true, wxID_YES, 1, {{"DP-1", wxRect(3840, 0, 1280, 720)}}},
        {"answered No", true, wxID_NO, 1, {}},
        {"cancelled", true, wxID_CANCEL, 1, {}},
    };
    // HDMI-9 is not on the fixture's desktop, so even after Yes the single change expected is the
    // one for DP-1.
    const std::string setup = setup_text(window_text(100, 50, 800, 600, 1) + monitor_text("DP-1", 3840, 0, 1280, 720) +
                                         monitor_text("HDMI-9", 0, 0, 640, 480));
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The list of boxes grows over the rows, so each row compares the increase and not the
        // total.
        const std::size_t boxes_before = dialogs.boxes().size();
        // Queued only when a box will come; an answer nobody takes would be left for a later row.
        if (r.boxes_on) dialogs.answer_box(r.answer);
        // Ties the report settings to this test's configuration, whose message box switch the next
        // line sets for the row.
        bind_report_settings(*config);
        config->set(kvn_settings::stability_open_error_message_boxes, r.boxes_on);
        desktop.changes.clear();
        log.clear();

        window_setup.apply_window_setup(parse_setup(setup));

        EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(100, 50, 800, 600)}) << "windows come all the same";
        ASSERT_EQ(dialogs.boxes().size() - boxes_before, r.boxes_shown);
        if (r.boxes_shown) {
            const auto& box = dialogs.boxes().back();
            EXPECT_EQ(box.caption, "Monitor configuration");
            EXPECT_EQ(box.message, "Load monitor configuration ?");
            // Masks the style down to the flags that matter, so further flags do not disturb the
            // comparison. wxNO_DEFAULT makes No the preselected button: a hasty Enter leaves the
            // monitors as they are.
            EXPECT_EQ(box.style & (wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION),
                      wxYES_NO | wxCANCEL | wxNO_DEFAULT | wxICON_QUESTION);
        }
        // Stops the test on a different count, as the loop below indexes both lists.
        ASSERT_EQ(desktop.changes.size(), r.changes.size());
        for (std::size_t i = 0; i < r.changes.size(); ++i) {
            EXPECT_EQ(desktop.changes[i].device, r.changes[i].device);
            EXPECT_EQ(desktop.changes[i].settings, r.changes[i].settings);
        }
        // Compares two truth values: the line has to be in the log after Yes and must be missing
        // in the other rows.
        EXPECT_EQ(any_contains(infos(), "Monitor configuration: DP-1 to position (3840, 0), 1280 x 720"),
                  !r.changes.empty())
            << "every change applied is logged";
        host.list.clear();
    }
    config->set(kvn_settings::stability_open_error_message_boxes, true);
}

TEST_F(WindowSetup, StartUpWithoutStoredSetUpUsesTheDefaultAndStoresNothing) {
    // Nothing can be loaded, so the library fails to open. Start-up only notes S004 as information
    // and goes on to make its window.
    library.loadable.clear();
    window_setup.create_output_windows();

    EXPECT_TRUE(any_contains(infos(), "S004: Cannot Initialize AMD display library"));
    EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(1120, 40, 480, 270)});
    // The default set-up brings its window's size as the render size, whereas the stored set-up in
    // the next test leaves the render size at 640 x 360.
    EXPECT_EQ(render_size(), wxSize(480, 270));
    EXPECT_EQ(stored_setup(), nullptr) << "the default is not stored";

    TiXmlPrinter printer;
    // Stream printing leaves out indentation and line breaks, so the whole set-up can be compared
    // as one line.
    printer.SetStreamPrinting();
    window_setup.current().Accept(&printer);
    // The default set-up has wincount 1 and res 480 x 270, while one written from the open windows
    // has 0 in these places.
    EXPECT_EQ(std::string(printer.CStr()),
              "<TSOGeneralInfo tessaroversion=\"5014\" wincount=\"1\" res_x=\"480\" res_y=\"270\" rendersize_x=\"480\" "
              "rendersize_y=\"270\" tex_max_x=\"1\" tex_max_y=\"1\"><TSOWindow px=\"1120\" py=\"40\" sx=\"480\" "
              "sy=\"270\" sec_x1=\"0\" sec_y1=\"0\" sec_x2=\"1\" sec_y2=\"1\" mode=\"1\" /></TSOGeneralInfo>");

    // The current set-up is filled once: later settings do not change it.
    config->set(kvn_settings::windows_out_posx, 5);
    // A second call returns the set-up already held, with its window at x 1120, and not a new one
    // built from the changed setting 5.
    const TiXmlDocument again = window_setup.create_output_windows_from_settings();
    EXPECT_EQ(kvn_setup_read_int(*again.FirstChildElement()->FirstChildElement(), "px"), 1120);
}

TEST_F(WindowSetup, StartUpUsesTheStoredSetUp) {
    // With an adapter present the library opens, so S004 must not appear.
    library.add_adapter(0, 3, "DP-0");
    // The stored section is the TSOGeneralInfo element itself. The parsed document is a temporary
    // that lives until the end of this statement, which is long enough for the call to use its
    // element.
    config->replace_section("/windows/tessarowindowsetup2",
                            *parse_setup(setup_text(window_text(1920, 0, 1920, 1080, 1))).FirstChildElement());
    window_setup.create_output_windows();
    EXPECT_FALSE(any_contains(infos(), "S004: "));
    EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(1920, 0, 1920, 1080)});
    EXPECT_EQ(render_size(), wxSize(640, 360));
}

TEST_F(WindowSetup, StartUpAsksTheMonitorQuestionOnlyOnceTheMainFrameIsUp) {
    config->replace_section(
        "/windows/tessarowindowsetup2",
        *parse_setup(setup_text(window_text(100, 50, 800, 600, 1) + monitor_text("DP-1", 3840, 0, 1280, 720)))
             .FirstChildElement());
    // Queued before start-up on purpose: a box that came too early would be answered Yes, and both
    // the list of boxes and the desktop changes would show it.
    dialogs.answer_box(wxID_YES);
    window_setup.create_output_windows();
    EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(100, 50, 800, 600)});
    EXPECT_TRUE(dialogs.boxes().empty()) << "no question while the program starts";
    EXPECT_TRUE(desktop.changes.empty());

    // The monitors of the set-up applied at start-up were held back until this call, which asks
    // the usual question and applies them after Yes.
    window_setup.apply_startup_monitors();
    ASSERT_EQ(dialogs.boxes().size(), 1u);
    EXPECT_EQ(dialogs.boxes().back().caption, "Monitor configuration");
    ASSERT_EQ(desktop.changes.size(), 1u);
    EXPECT_EQ(desktop.changes[0].settings, wxRect(3840, 0, 1280, 720));
}

TEST_F(WindowSetup, WindowGeometryThatIsNotAWholeNumberOnTheDesktopMakesNoWindow) {
    // The desktop covers (0, 0) to (3840, 1080).
    struct row {
        const char* what;
        // Kept as raw text, so that odd spellings such as "1e3" or " 5" reach the check as a file
        // would hold them.
        std::string attributes;
        const char* problem;  // the S030 detail, or null: the window is made
    };
    // A value has to be digits with at most a sign, which is stricter than kvn_setup_read_int,
    // where "12abc" gives 12. The corner must lie on the desktop: x 3839 is the last column and
    // 3840 is already outside. A width of 3840 still fits, 3841 does not. When several attributes
    // are bad the first one is named: the second row reports px="abc" and none of the other three.
    const row rows[] = {
        {"a negative width and no height", R"(px="0" py="0" sx="-200" sy="0")", R"(sx="-200")"},
        {"text, too large, exponent, fraction", R"(px="abc" py="99999999999999" sx="1e3" sy="12.7")", R"(px="abc")"},
        {"too large for the desktop", R"(px="0" py="99999999999999" sx="10" sy="10")", R"(py="99999999999999")"},
        {"an exponent", R"(px="0" py="0" sx="1e3" sy="10")", R"(sx="1e3")"},
        {"a fraction", R"(px="0" py="0" sx="10" sy="12.7")", R"(sy="12.7")"},
        {"a space before the digits", R"(px=" 5" py="0" sx="10" sy="10")", R"(px=" 5")"},
        {"no attribute", R"(py="0" sx="10" sy="10")", "px is missing"},
        {"the corner right of the desktop", R"(px="3840" py="0" sx="10" sy="10")", R"(px="3840")"},
        {"the corner above the desktop", R"(px="0" py="-1" sx="10" sy="10")", R"(py="-1")"},
        {"wider than the desktop", R"(px="0" py="0" sx="3841" sy="10")", R"(sx="3841")"},
        {"the whole desktop", R"(px="0" py="0" sx="3840" sy="1080")", nullptr},
        {"the last pixel, with a plus sign", R"(px="+3839" py="1079" sx="1" sy="1")", nullptr},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        log.clear();
        window_setup.apply_window_setup(parse_setup(setup_text("<TSOWindow " + r.attributes + R"( mode="1" />)")));
        if (r.problem) {
            EXPECT_TRUE(host.list.empty());
            // One report for each refused window, however many of its attributes are bad.
            ASSERT_EQ(errors().size(), 1u);
            EXPECT_TRUE(any_contains(errors(), "S030: Output window 1 of the window set-up is not made: "))
                << errors()[0];
            EXPECT_TRUE(any_contains(errors(), r.problem)) << errors()[0];
        } else {
            EXPECT_EQ(host.list.size(), 1u);
            EXPECT_TRUE(errors().empty());
        }
        // Clears away the window of an accepted row, so that the next row starts with an empty
        // host.
        host.set_windows_aside();
        host.destroy_windows_set_aside();
    }

    // A refused window lets the next one be made.
    log.clear();
    // A refused window does not count as the one window a set-up may make: the entry after it is
    // still tried. The number in the message is its place in the set-up, starting at 1.
    window_setup.apply_window_setup(parse_setup(
        setup_text(R"(<TSOWindow px="0" py="0" sx="-200" sy="0" mode="1" />)" + window_text(100, 50, 800, 600, 1))));
    EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(100, 50, 800, 600)});
    EXPECT_TRUE(any_contains(errors(), "S030: Output window 1 "));
}

TEST_F(WindowSetup, StoreThenRestoreRecreatesTheFirstWindow) {
    // Each call adds a window and leaves the earlier one open, with the number of the window in
    // its title.
    window_setup.single_output_window_geometry();
    window_setup.single_output_window_geometry();
    ASSERT_EQ(host.list.size(), 2u);
    EXPECT_EQ(host.list[0].title, "Scenwright Output Window 1");
    EXPECT_EQ(host.list[1].title, "Scenwright Output Window 2");
    // After each creation the main canvas is made current before the rebuild.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"create 1", "main current", "rebuild", "create 2", "main current", "rebuild"}));
    // Moves and resizes the first window after it was made, so the stored set-up can only be right
    // if it is taken from the window itself and not from the settings.
    host.list[0].geometry.position = wxPoint(1920, 10);
    host.list[0].geometry.client_size = wxSize(1280, 720);
    // The host keeps the render size apart from the window sizes, so it is set separately.
    host.render = wxSize(1280, 720);

    // With false no monitors are stored, which the missing TSOMonitor below confirms.
    window_setup.store_window_setup(false);
    const TiXmlElement* stored = stored_setup();
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->Value(), "TSOGeneralInfo");
    EXPECT_EQ(kvn_setup_read_int(*stored, "rendersize_x"), 1280);
    // Stays 0 with two windows open, so the windows have to be found through their TSOWindow
    // elements and not through this count.
    EXPECT_EQ(kvn_setup_read_int(*stored, "wincount"), 0);
    EXPECT_EQ(stored->FirstChildElement("TSOMonitor"), nullptr);
    EXPECT_FALSE(window_setup.current().FirstChild()) << "storing leaves the current set-up alone";

    // Drops the two creations, so that the list below shows the restoring alone.
    host.calls.clear();
    window_setup.restore_window_setup();
    EXPECT_EQ(host.rects(), std::vector<wxRect>{wxRect(1920, 10, 1280, 720)});
    // Both old windows go, but just the first stored one comes back, as a set-up makes at most one
    // window.
    EXPECT_EQ(host.destroyed, (std::vector<int>{1, 2}));
    // The old windows are set aside first, then the new one is created, and only then are they
    // destroyed. The main canvas is made current again before the last rebuild.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"aside", "rebuild", "create 3", "destroy", "main current", "rebuild"}))
        << "the new window exists before the old ones go";
    EXPECT_EQ(render_size(), wxSize(1280, 720));
    // Restoring makes the stored set-up the current one, while storing before it left the current
    // one empty.
    ASSERT_NE(window_setup.current().FirstChildElement("TSOGeneralInfo"), nullptr);
}

TEST_F(WindowSetup, RestoreWithoutStoredSetUpDoesNothing) {
    // Unlike start-up, restoring does not turn to the default when nothing is stored.
    window_setup.restore_window_setup();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(WindowSetup, WrittenSetUpsNeverHoldThePrimaryMonitor) {
    // Stands to the left of the primary monitor, so its negative position has to survive the
    // writing.
    desktop.add("HDMI-1", wxRect(-1280, 0, 1280, 1024));
    window_setup.single_output_window_geometry();
    // Half the width, set directly on the fake window, so that the written section differs from
    // the full one.
    host.list[0].geometry.section = {0.0f, 0.0f, 0.5f, 1.0f};

    const TiXmlElement with = window_setup.window_setup_to_xml(true);
    std::vector<std::string> names;
    for (const TiXmlElement* m = with.FirstChildElement("TSOMonitor"); m; m = m->NextSiblingElement("TSOMonitor"))
        names.push_back(m->Attribute("name"));
    // The primary monitor is on the desktop too but missing here; the others come in the desktop's
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"DP-1", "HDMI-1"}));
    // The second monitor element is HDMI-1, by the order just checked.
    const TiXmlElement* hdmi = with.FirstChildElement("TSOMonitor")->NextSiblingElement();
    EXPECT_EQ(kvn_read_setup_monitor(*hdmi).px, -1280);
    EXPECT_EQ(kvn_read_setup_monitor(*hdmi).sx, 1280);
    const kvn_setup_window window = kvn_read_setup_window(*with.FirstChildElement("TSOWindow"));
    EXPECT_FLOAT_EQ(window.section[2], 0.5f) << "a window's section is written as it has it";
    EXPECT_EQ(window.mode, 1);

    const TiXmlElement without = window_setup.window_setup_to_xml(false);
    EXPECT_EQ(without.FirstChildElement("TSOMonitor"), nullptr);
}

TEST_F(WindowSetup, ProblemTextsAgainstTheDesktop) {
    // The desktop covers (0, 0) to (3840, 1080).
    const std::string windows = window_text(100, 100, 800, 600, 1) + window_text(3500, 0, 800, 600, 1) +
                                window_text(100, 800, 800, 600, 1) + window_text(5000, 0, 100, 100, 1) +
                                window_text(3500, 800, 800, 600, 1) + window_text(-900, -700, 800, 600, 1);
    EXPECT_EQ(window_setup.check_window_setup(parse_setup(setup_text(windows))),
              "Warning: Output 2 will be clipped in width by screen area\n"
              "Warning: Output 3 will be clipped in height by screen area\n"
              "Warning: Output 4 will be completely outside screen\n"
              "Warning: Output 5 will be clipped in width by screen area\n"
              "Warning: Output 6 will be completely outside screen\n");
    // A window that ends exactly at the desktop's edge is not clipped, and no problem means an
    // empty text.
    EXPECT_EQ(window_setup.check_window_setup(parse_setup(setup_text(window_text(0, 0, 3840, 1080, 1)))), "");
    // A set-up without TSOGeneralInfo gives a text of its own, so it cannot be mistaken for one
    // without problems.
    EXPECT_EQ(window_setup.check_window_setup(parse_setup(window_text(0, 0, 10, 10, 1))), "No globals in setup");
}

}  // namespace
