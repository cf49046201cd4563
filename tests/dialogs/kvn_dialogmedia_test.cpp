// The "Media Settings" dialog and its command: what opening records on an
// empty configuration, what OK writes and in which order, what the boxes
// and text controls write at once and keep after Cancel, the capture size
// in the KVNBase store, the virtual sender rows, and the text preview's
// placement and sample text.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/kvn_dialogmedia.h"
#include "dialogs/kvn_media_settings_command.h"
#include "dialogs/kvn_preview_text_wxpanel.h"
#include "dialogs/kvn_text_style_choosers.h"
#include "foundation/config/kvn_config.h"
#include "foundation/config/kvn_settings.h"
#include "kvn_answering_dialogs.h"
#include "media/cache/kvn_cachedtext.h"
#include "platform/kvn_registry_config.h"
#include "support/kvn_scratch_config.h"
#include "support/kvn_test_env.h"
#include "tinyxml.h"

namespace {

namespace s = kvn_settings;

// Choosers answered by the test: each answer is given once, then the
// chooser is cancelled.
class answered_choosers : public kvn_text_style_choosers {
public:
    // Records the font and colour the chooser was opened with, so a test can check its starting
    // point, and then hands out the prepared answer.
    std::optional<kvn_font_choice> choose_font(wxWindow*, const wxFont& font, const wxColour& colour) override {
        ++font_asks;
        asked_font = font;
        asked_colour = colour;
        // std::exchange returns the answer and clears it in one step. A second request without a
        // new answer therefore gets nullopt, which means cancelled.
        return std::exchange(font_answer, std::nullopt);
    }
    // Shares asked_colour with choose_font, so a test has to check that field before it opens the
    // next chooser.
    std::optional<wxColour> choose_colour(wxWindow*, const wxColour& colour) override {
        ++colour_asks;
        asked_colour = colour;
        return std::exchange(colour_answer, std::nullopt);
    }

    // Empty by default, so a chooser for which the test prepares nothing acts as cancelled.
    std::optional<kvn_font_choice> font_answer;
    std::optional<wxColour> colour_answer;
    int font_asks = 0;
    int colour_asks = 0;
    wxFont asked_font;
    wxColour asked_colour;
};

// Every stored value below element as "section/key=value", depth first,
// attributes in their stored order.
void collect_media_values(const TiXmlElement& element, const std::string& path, std::vector<std::string>& values) {
    // path has to end in "/", since the name is appended directly. For the element avi below
    // "/media/" the attribute open gives "/media/avi/open=1".
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
        values.push_back(path + a->Name() + "=" + a->Value());
    // The element's own values are already listed here, so its subsections follow them. A test
    // that compares the whole list therefore also checks the stored order.
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
        collect_media_values(*child, path + child->Value() + "/", values);
}

std::vector<std::string> stored_media_values(kvn_config& config, const char* section) {
    std::vector<std::string> values;
    // A section that does not exist gives no copy and thus an empty list. section also serves as
    // the prefix of each entry and so needs its closing "/".
    if (const std::unique_ptr<TiXmlElement> copy = config.get_section_copy(section))
        collect_media_values(*copy, section, values);
    return values;
}

// The KVNBase store's virtual camera values (-1: missing).
std::map<std::string, long> stored_camera_values() {
    // Opens the store anew on each call, so the result is what has been saved and not what an
    // earlier object held in memory.
    kvn_registry_config registry;
    std::map<std::string, long> values;
    for (const char* key : {"width", "height", "fps"}) {
        // The -1 stays when there is no store to read from, and Read also falls back to it for a
        // missing key. A missing value thus cannot pass for a real size or rate.
        long value = -1;
        if (registry.store()) registry.store()->Read(wxString("/media/virtual/") + key, &value, -1L);
        values[key] = value;
    }
    return values;
}

// Returns void because the ASSERT macros return from the function without a value. The values have
// to be saved before the object goes, as the command and stored_camera_values use objects of their
// own.
void store_camera_values(long width, long height, long fps) {
    kvn_registry_config registry;
    ASSERT_TRUE(registry.store());
    registry.store()->Write("/media/virtual/width", width);
    registry.store()->Write("/media/virtual/height", height);
    registry.store()->Write("/media/virtual/fps", fps);
    ASSERT_TRUE(registry.save());
}

// A user's change of a control: the control's own event, which reaches the
// dialog's handler as a click or an edit would.
void user_edit(wxWindow* control, wxEventType type) {
    // Spin controls report through their own event class, which carries the new position. The cast
    // below is unchecked, so this type may be passed only with a wxSpinCtrl.
    if (type == wxEVT_SPINCTRL) {
        wxSpinEvent event(type, control->GetId());
        event.SetEventObject(control);
        event.SetPosition(static_cast<wxSpinCtrl*>(control)->GetValue());
        control->GetEventHandler()->ProcessEvent(event);
        return;
    }
    // Setting a value from code does not send the event of a user's change. Tests therefore set
    // the control first and then call this function, which reads the new value from the control.
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // Check boxes and radio boxes carry their state in the event's integer. A button matches
    // neither cast and sends its click without one.
    if (auto* box = dynamic_cast<wxCheckBox*>(control)) event.SetInt(box->GetValue());
    if (auto* radio = dynamic_cast<wxRadioBox*>(control)) event.SetInt(radio->GetSelection());
    // ProcessEvent handles the event before it returns, so a test can check the store on the next
    // line. Command events also travel up to the parent windows, which is how the dialog receives
    // them.
    control->GetEventHandler()->ProcessEvent(event);
}

// Finds the button by its id anywhere below parent. If it is missing, the ASSERT leaves this
// helper and not the calling test.
void user_click(wxWindow* parent, int id) {
    wxWindow* button = parent->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    user_edit(button, wxEVT_BUTTON);
}

class MediaSettings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!kvn_test::require_gui()) GTEST_SKIP() << "no display";
    }
    kvn_test::temp_home home;
    kvn_test::scratch_config config;
    answered_choosers choosers;
    // For dialogs that a test builds itself. Tests that run the command pass an answering_dialogs
    // of their own instead.
    kvn_test::fake_modal_dialogs modal;
};

TEST_F(MediaSettings, CancelOnAnEmptyConfigurationRecordsOnlyWhatItReads) {
    // These checks run while the command shows its dialog, so they see the controls as loaded from
    // an empty store.
    kvn_test::answering_dialogs dialogs([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialogmedia&>(shown);
        EXPECT_EQ(dialog.GetTitle(), "Media Settings");
        EXPECT_EQ(dialog.notebook()->GetSelection(), 0);
        EXPECT_EQ(dialog.notebook()->GetPageCount(), 8u);
        EXPECT_EQ(dialog.notebook()->GetPageText(4), "Live Devices");
        EXPECT_EQ(dialog.notebook()->GetPageText(6), "Supertitle Text");
        EXPECT_TRUE(dialog.prefer_external()->GetValue());
        EXPECT_EQ(dialog.preloaded_decoders()->GetValue(), 1);
        EXPECT_EQ(dialog.preloaded_decoders()->GetMax(), 2);
        EXPECT_EQ(dialog.as_limit()->GetValue(), 10);
        EXPECT_EQ(dialog.capture_width()->GetValue(), 1280);
        EXPECT_EQ(dialog.capture_height()->GetValue(), 720);
        EXPECT_TRUE(dialog.capture_width()->IsEnabled());
        // The alignments are shown by name but stored by number. "Center" and "Bottom" both appear
        // as 1 in the list below.
        EXPECT_EQ(dialog.horizontal_alignment()->GetStringSelection(), "Center");
        EXPECT_EQ(dialog.vertical_alignment()->GetStringSelection(), "Bottom");
        // Layer and track count from one in the dialog and from zero in the store. The 8 and 1
        // shown here are stored as 7 and 0.
        EXPECT_EQ(dialog.layer_position()->GetValue(), 8);
        EXPECT_EQ(dialog.track_position()->GetValue(), 1);
        EXPECT_EQ(dialog.standard_time()->GetValue(), 10000);
        EXPECT_EQ(dialog.line_spacing()->GetValue(), 110);
        EXPECT_EQ(dialog.outline_width()->GetValue(), 1);
        EXPECT_EQ(dialog.background_alpha()->GetValue(), 0);
        EXPECT_TRUE(dialog.cut_out_text()->GetValue());
        EXPECT_EQ(dialog.pdf_resolution()->GetValue(), 96);
        EXPECT_FALSE(dialog.font_colour_button()->IsShown());
        EXPECT_EQ(dialog.sender_row_count(), 0);
        return wxID_CANCEL;
    });
    EXPECT_EQ(kvn_media_settings_command(*config, dialogs, choosers, nullptr).run(nullptr), wxID_CANCEL);
    // Reading a setting that is missing stores its default, so even a cancelled dialog leaves this
    // list behind. The dialog's position is not among "/media/", and the list fails on any extra
    // or reordered value.
    EXPECT_EQ(stored_media_values(*config, "/media/"), (std::vector<std::string>{
                                                           "/media/avi/open=1",
                                                           "/media/swf/open=1",
                                                           "/media/swf/ASlimit=10",
                                                           "/media/imagesequences/open=1",
                                                           "/media/images/open=1",
                                                           "/media/live/open=1",
                                                           "/media/live/virtual_width=1280",
                                                           "/media/live/virtual_height=720",
                                                           "/media/live/liveframe_quick_redraw=0",
                                                           "/media/live/ndi_try_receive=0",
                                                           "/media/live/ndi_receive_audio=0",
                                                           "/media/live/spout_try_receive=0",
                                                           "/media/live/allow_yuv=0",
                                                           "/media/live/try_visionrgb_dma=0",
                                                           "/media/virtual/open=1",
                                                           "/media/virtual/pure_internal=1",
                                                           "/media/ffmpeg/prefer_external=1",
                                                           "/media/ffmpeg/preloaded_decoders=1",
                                                           "/media/ffmpeg/use_hardware_acceleration=1",
                                                           "/media/text/text_Halignment=1",
                                                           "/media/text/text_Valignment=1",
                                                           "/media/text/text_bg_alpha=0",
                                                           "/media/text/text_anchorH=0",
                                                           "/media/text/text_anchorV=0",
                                                           "/media/text/line_spacing=110",
                                                           "/media/text/outline_width=1",
                                                           "/media/text/text_layer_pos=7",
                                                           "/media/text/text_track_pos=0",
                                                           "/media/text/text_standard_time=10000",
                                                           "/media/text/text_cut_out_text=1",
                                                           "/media/pdf/pdf_render_resolution_dpi=96",
                                                       }));
    // The camera store gets defaults of its own on opening. They differ from the 1280 by 720 of
    // the settings, which shows that Cancel did not copy the dialog's size over.
    EXPECT_EQ(stored_camera_values(), (std::map<std::string, long>{{"width", 320}, {"height", 240}, {"fps", 30}}));
}

TEST_F(MediaSettings, OkOnTheDefaultsWritesInOrderWithPositionsCountedFromZero) {
    kvn_test::answering_dialogs dialogs([](wxDialog&) { return wxID_OK; });
    // The command reads one store and writes another, so that only its
    // writes show in the second.
    kvn_test::scratch_config written;
    kvn_dialogmedia dialog(nullptr, *config, choosers, modal, nullptr);
    kvn_media_settings_command(*config, dialogs, choosers, nullptr).load_controls(dialog);
    // The dialog is moved to a known place, as its position is the first thing written on OK.
    dialog.Move(60, 70);
    // Showing the dialog matters only for its result here. Loading and storing are called by hand
    // around it, so that each can use a different store.
    ASSERT_EQ(dialogs.show_modal_dialog(dialog), wxID_OK);
    kvn_media_settings_command(*written, dialogs, choosers, nullptr).store_controls(dialog);
    // Taken from "/", so writes outside "/media/" count too. The "open" flags are absent because
    // their boxes write at once and OK does not repeat them. The layer shown as 8 is written as 7.
    EXPECT_EQ(stored_media_values(*written, "/"), (std::vector<std::string>{
                                                      "/dialogMedia/posx=60",
                                                      "/dialogMedia/posy=70",
                                                      "/media/ffmpeg/prefer_external=1",
                                                      "/media/ffmpeg/preloaded_decoders=1",
                                                      "/media/ffmpeg/use_hardware_acceleration=1",
                                                      "/media/swf/ASlimit=10",
                                                      "/media/live/ndi_try_receive=0",
                                                      "/media/live/ndi_receive_audio=0",
                                                      "/media/live/spout_try_receive=0",
                                                      "/media/live/allow_yuv=0",
                                                      "/media/live/try_visionrgb_dma=0",
                                                      "/media/live/liveframe_quick_redraw=0",
                                                      "/media/live/virtual_width=1280",
                                                      "/media/live/virtual_height=720",
                                                      "/media/virtual/pure_internal=1",
                                                      "/media/text/text_Halignment=1",
                                                      "/media/text/text_Valignment=1",
                                                      "/media/text/text_bg_alpha=0",
                                                      "/media/text/text_anchorH=0",
                                                      "/media/text/text_anchorV=0",
                                                      "/media/text/line_spacing=110",
                                                      "/media/text/outline_width=1",
                                                      "/media/text/text_layer_pos=7",
                                                      "/media/text/text_track_pos=0",
                                                      "/media/text/text_standard_time=10000",
                                                      "/media/text/text_cut_out_text=1",
                                                      "/media/pdf/pdf_render_resolution_dpi=96",
                                                  }));
    // The sender rows go to the dialog's own store.
    EXPECT_TRUE(config->get(s::media_live_virtual_senders).empty());
    // Width and height come from the dialog's fields on OK. The rate of 30 matches the default
    // that opening records in an empty camera store.
    EXPECT_EQ(stored_camera_values(), (std::map<std::string, long>{{"width", 1280}, {"height", 720}, {"fps", 30}}));
}

TEST_F(MediaSettings, CaptureSizeGoesToTheSettingsAndTheCameraStoreButNeverTheRate) {
    // A rate of 25 differs from the default of 30, so a rate written by the dialog would be
    // noticed.
    store_camera_values(640, 480, 25);
    kvn_test::answering_dialogs dialogs([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialogmedia&>(shown);
        dialog.capture_width()->SetValue(1920);
        dialog.capture_height()->SetValue(1080);
        return wxID_OK;
    });
    kvn_media_settings_command(*config, dialogs, choosers, nullptr).run(nullptr);
    EXPECT_EQ(config->get(s::media_live_virtual_width), 1920);
    EXPECT_EQ(config->get(s::media_live_virtual_height), 1080);
    // The new size replaces 640 by 480 while the 25 stays, as the dialog has no say in the rate.
    EXPECT_EQ(stored_camera_values(), (std::map<std::string, long>{{"width", 1920}, {"height", 1080}, {"fps", 25}}));

    // The settings win over a camera store changed meanwhile.
    store_camera_values(320, 240, 25);
    kvn_test::answering_dialogs looking([](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialogmedia&>(shown);
        EXPECT_EQ(dialog.capture_width()->GetValue(), 1920);
        EXPECT_EQ(dialog.capture_height()->GetValue(), 1080);
        return wxID_CANCEL;
    });
    kvn_media_settings_command(*config, looking, choosers, nullptr).run(nullptr);
    // Cancel leaves the changed camera store alone. The settings' 1920 by 1080 was shown in the
    // dialog but is not written back to it.
    EXPECT_EQ(stored_camera_values(), (std::map<std::string, long>{{"width", 320}, {"height", 240}, {"fps", 25}}));
}

TEST_F(MediaSettings, ADamagedCameraStoreIsReportedAndLeftAsItIs) {
    const std::filesystem::path file = kvn_registry_config::user_file();
    std::filesystem::create_directories(file.parent_path());
    // The last line has no "=", so the file as a whole cannot be read, although the width before
    // it is well formed.
    const std::string damaged = "[media/virtual]\nwidth=640\nthis line is no setting\n";
    kvn_test::write_file(file, damaged);
    // Has to exist before the command runs, because the reports are taken from the messages it
    // recorded.
    kvn_test::log_recorder log;
    kvn_test::answering_dialogs dialogs([](wxDialog&) { return wxID_OK; });
    EXPECT_EQ(kvn_media_settings_command(*config, dialogs, choosers, nullptr).run(nullptr), wxID_OK);
    std::vector<std::string> reports;
    // Keeps only messages with this code and cuts each to 40 characters from the code on. That is
    // enough to tell reading from writing, without depending on the rest of the text. It is also
    // why the expected strings end in "set" and "se".
    for (const std::string& text : log.texts(wxLOG_Error))
        if (const std::size_t at = text.find("C008: "); at != std::string::npos) reports.push_back(text.substr(at, 40));
    EXPECT_EQ(reports, (std::vector<std::string>{"C008: Cannot read the virtual camera set",
                                                 "C008: Cannot write the virtual camera se"}));
    // Writing over an unreadable file would lose whatever else it holds. The file must therefore
    // stay the same byte for byte, even after OK.
    EXPECT_EQ(kvn_test::read_file(file), damaged);
    // The settings keep the size all the same.
    EXPECT_EQ(config->get(s::media_live_virtual_width), 1280);
}

TEST_F(MediaSettings, WritesAtOnceSurviveCancel) {
    const wxFont chosen_font(wxFontInfo(31).FaceName("DejaVu Serif"));
    // One answer carries both the font and the text colour, because the font chooser returns the
    // two together.
    choosers.font_answer = kvn_font_choice{chosen_font, wxColour(10, 20, 30)};
    kvn_test::answering_dialogs dialogs([&](wxDialog& shown) {
        auto& dialog = dynamic_cast<kvn_dialogmedia&>(shown);
        // The pattern for each control below is to change its value and then send the event.
        // Without the event the handler would not run and nothing would be stored.
        dialog.open_images()->SetValue(false);
        user_edit(dialog.open_images(), wxEVT_CHECKBOX);
        dialog.open_flash()->SetValue(false);
        user_edit(dialog.open_flash(), wxEVT_CHECKBOX);
        dialog.virtual_capture()->SetValue(false);
        user_edit(dialog.virtual_capture(), wxEVT_CHECKBOX);
        // The size fields belong to the virtual capture. Switching it off must disable them at
        // once, not just when the dialog is next opened.
        EXPECT_FALSE(dialog.capture_width()->IsEnabled());
        EXPECT_FALSE(dialog.capture_height()->IsEnabled());
        dialog.horizontal_alignment()->SetStringSelection("Right");
        user_edit(dialog.horizontal_alignment(), wxEVT_RADIOBOX);
        dialog.vertical_alignment()->SetStringSelection("Top");
        user_edit(dialog.vertical_alignment(), wxEVT_RADIOBOX);
        // Offsets may be negative. This one has to come back from the store with its sign.
        dialog.horizontal_offset()->SetValue(-200);
        user_edit(dialog.horizontal_offset(), wxEVT_SPINCTRL);
        dialog.vertical_offset()->SetValue(12);
        user_edit(dialog.vertical_offset(), wxEVT_SPINCTRL);
        dialog.outline_width()->SetValue(3);
        user_edit(dialog.outline_width(), wxEVT_SPINCTRL);
        user_click(&dialog, kvn_dialogmedia::font_id);
        // Each colour answer is good for one request, so it is set again right before the click
        // that uses it.
        choosers.colour_answer = wxColour(1, 2, 3);
        user_click(&dialog, kvn_dialogmedia::background_colour_id);
        choosers.colour_answer = wxColour(4, 5, 6);
        user_click(&dialog, kvn_dialogmedia::outline_colour_id);
        // Stored only on OK.
        dialog.as_limit()->SetValue(55);
        // No event is sent for this value, nor for the limit and the layer around it. After Cancel
        // the store must still hold the defaults 110, 10 and 7.
        dialog.line_spacing()->SetValue(300);
        dialog.layer_position()->SetValue(1);
        return wxID_CANCEL;
    });
    kvn_media_settings_command(*config, dialogs, choosers, nullptr).run(nullptr);
    EXPECT_FALSE(config->get(s::media_images_open));
    EXPECT_FALSE(config->get(s::media_swf_open));
    // The counterpart to the two boxes that were cleared: a box nobody touched keeps its default.
    EXPECT_TRUE(config->get(s::media_avi_open));
    EXPECT_FALSE(config->get(s::media_virtual_open));
    // The alignments are stored by number: "Right" is 2 and "Top" is 0. In both cases this differs
    // from the default of 1.
    EXPECT_EQ(config->get(s::media_text_text_halignment), 2);
    EXPECT_EQ(config->get(s::media_text_text_valignment), 0);
    EXPECT_EQ(config->get(s::media_text_text_anchorh), -200);
    EXPECT_EQ(config->get(s::media_text_text_anchorv), 12);
    EXPECT_EQ(config->get(s::media_text_outline_width), 3);
    EXPECT_EQ(config->get(s::media_swf_aslimit), 10);
    EXPECT_EQ(config->get(s::media_text_line_spacing), 110);
    EXPECT_EQ(config->get(s::media_text_text_layer_pos), 7);
    EXPECT_EQ(kvn_cachedtext::get_default_font(*config), chosen_font.GetNativeFontInfoDesc());
    EXPECT_EQ(kvn_cachedtext::get_default_foreground(*config), wxColour(10, 20, 30));
    EXPECT_EQ(kvn_cachedtext::get_default_background(*config), wxColour(1, 2, 3));
    EXPECT_EQ(kvn_cachedtext::get_default_outline(*config), wxColour(4, 5, 6));
    // The font chooser started at the stored font and text colour.
    EXPECT_EQ(choosers.font_asks, 1);
    // Two requests, for the background and the outline. The text colour came with the font and did
    // not open the colour chooser.
    EXPECT_EQ(choosers.colour_asks, 2);
}

TEST_F(MediaSettings, CancelledChoosersChangeNothing) {
    // The colours are set before the dialog is built and differ from each other, so the checks
    // below can tell which one a chooser was opened with.
    kvn_cachedtext::set_default_foreground(*config, wxColour(7, 8, 9));
    kvn_cachedtext::set_default_background(*config, wxColour(1, 1, 1));
    // Taken before any click, as the value to compare with after the cancelled chooser.
    const wxString font = kvn_cachedtext::get_default_font(*config);
    kvn_dialogmedia dialog(nullptr, *config, choosers, modal, nullptr);
    // No answer has been prepared, so the chooser is cancelled. This leaves the two stored values
    // it could change, the font and the text colour.
    user_click(&dialog, kvn_dialogmedia::font_id);
    EXPECT_EQ(choosers.asked_colour, wxColour(7, 8, 9));
    EXPECT_EQ(choosers.asked_font.GetNativeFontInfoDesc(),
              kvn_cachedtext::default_font(*config).GetNativeFontInfoDesc());
    user_click(&dialog, kvn_dialogmedia::background_colour_id);
    // The field now holds the colour of the second request, which started from the stored
    // background.
    EXPECT_EQ(choosers.asked_colour, wxColour(1, 1, 1));
    EXPECT_EQ(kvn_cachedtext::get_default_font(*config), font);
    EXPECT_EQ(kvn_cachedtext::get_default_foreground(*config), wxColour(7, 8, 9));
    EXPECT_EQ(kvn_cachedtext::get_default_background(*config), wxColour(1, 1, 1));
}

// The rows as a table: address, NDI box, Spout box, close button id.
struct sender_row {
    std::string address;
    bool ndi;
    bool spout;
    int close_id;
    // EXPECT_EQ on whole lists of rows needs this comparison. A test thus checks all four columns
    // of each row together with the number of rows.
    bool operator==(const sender_row&) const = default;
};

// Reads the live controls and not the store, so the tests can tell what is shown from what is
// saved.
std::vector<sender_row> sender_rows(const kvn_dialogmedia& dialog) {
    std::vector<sender_row> rows;
    for (int row = 0; row < dialog.sender_row_count(); ++row)
        rows.push_back({dialog.sender_label(row)->GetLabel().utf8_string(), dialog.sender_ndi(row)->GetValue(),
                        dialog.sender_spout(row)->GetValue(), dialog.sender_close(row)->GetId()});
    return rows;
}

// GoogleTest finds this function through the type's namespace and uses it in failure messages.
// Without it a row would be printed as raw bytes.
void PrintTo(const sender_row& row, std::ostream* out) {
    *out << "{" << row.address << " ndi " << row.ndi << " spout " << row.spout << " id " << row.close_id << "}";
}

TEST_F(MediaSettings, SenderRowsAddRemoveAndStore) {
    // An entry is the address followed by the NDI and the Spout field, each ended by ";" and empty
    // when off. The last two entries are shorter than that and must load as rows with both boxes
    // off.
    config->set(s::media_live_virtual_senders,
                std::vector<std::string>{"/kvn/render;ndi;spout;", "/kvn/indicator;;spout;", "/kvn/track/1;ndi;;",
                                         "/kvn/track/2;;", "plain"});
    kvn_dialogmedia dialog(nullptr, *config, choosers, modal, nullptr);
    // The close buttons' ids count up from 7999 by row, so the fifth row has 7999 + 4 = 8003.
    EXPECT_EQ(sender_rows(dialog), (std::vector<sender_row>{{"/kvn/render", true, true, 7999},
                                                            {"/kvn/indicator", false, true, 8000},
                                                            {"/kvn/track/1", true, false, 8001},
                                                            {"/kvn/track/2", false, false, 8002},
                                                            {"plain", false, false, 8003}}));

    // Add stores the rows first, so a changed box survives, and appends
    // the address with two ";".
    dialog.sender_ndi(0)->SetValue(false);
    dialog.sender_address()->SetValue("/kvn/track/active");
    user_click(&dialog, wxID_ADD);
    // Storing writes each row in its full form, so "plain" becomes "plain;;;" and "/kvn/track/2;;"
    // gains a separator. The new entry is appended after that step and keeps its shorter form
    // until the next store.
    EXPECT_EQ(config->get(s::media_live_virtual_senders),
              (std::vector<std::string>{"/kvn/render;;spout;", "/kvn/indicator;;spout;", "/kvn/track/1;ndi;;",
                                        "/kvn/track/2;;;", "plain;;;", "/kvn/track/active;;"}));
    ASSERT_EQ(dialog.sender_row_count(), 6);
    // The new row is there as soon as the click returns, with the next id, 7999 + 5 = 8004.
    EXPECT_EQ(sender_rows(dialog).back(), (sender_row{"/kvn/track/active", false, false, 8004}));

    // A click on the second row's close button removes its entry at once;
    // the rows are replaced once the click has been handled.
    dialog.sender_spout(3)->SetValue(true);
    // The Spout box set just before belongs to "/kvn/track/2". It must survive the removal of
    // another row, so the close handler also has to save the remaining boxes.
    user_edit(dialog.sender_close(1), wxEVT_BUTTON);
    // Only the entry for "/kvn/indicator" is gone. The address added last now has its full form,
    // because the remaining rows were stored along with the removal.
    EXPECT_EQ(config->get(s::media_live_virtual_senders),
              (std::vector<std::string>{"/kvn/render;;spout;", "/kvn/track/1;ndi;;", "/kvn/track/2;;spout;", "plain;;;",
                                        "/kvn/track/active;;;"}));
    // The old six rows still stand, since the clicked button must not be destroyed while its own
    // event is being handled. Until they are replaced, rows and stored list do not match.
    EXPECT_EQ(dialog.sender_row_count(), 6);
    // Storing meanwhile keeps the list as it is.
    dialog.store_virtual_sender_rows();
    // Six rows are on the dialog but five entries in the store. Writing the rows now would bring
    // the removed address back.
    EXPECT_EQ(config->get(s::media_live_virtual_senders).size(), 5u);
    // Runs the postponed replacement that the main loop would otherwise carry out. The check of
    // the new rows has to come after it.
    wxTheApp->ProcessPendingEvents();
    // The new rows are built from the stored list and the ids are counted from 7999 again. An id
    // therefore belongs to a position and not to an address.
    EXPECT_EQ(sender_rows(dialog), (std::vector<sender_row>{{"/kvn/render", false, true, 7999},
                                                            {"/kvn/track/1", true, false, 8000},
                                                            {"/kvn/track/2", false, true, 8001},
                                                            {"plain", false, false, 8002},
                                                            {"/kvn/track/active", false, false, 8003}}));

    // An empty address adds a row with an empty label.
    dialog.sender_address()->SetValue("");
    // The empty address is accepted like any other. After the explicit store its entry is ";;;",
    // with no text in front of the separators.
    user_click(&dialog, wxID_ADD);
    dialog.store_virtual_sender_rows();
    EXPECT_EQ(config->get(s::media_live_virtual_senders).back(), ";;;");
    EXPECT_EQ(sender_rows(dialog).back(), (sender_row{"", false, false, 8004}));
}

// The columns of a drawn preview that hold anything but the background.
std::pair<int, int> drawn_columns(kvn_dialogmedia& dialog, const wxSize& size) {
    wxBitmap canvas(size, 24);
    {
        // The inner scope ends the device context, and with it the bitmap's selection, before the
        // pixels are read.
        wxMemoryDC dc(canvas);
        dialog.text_preview()->draw(dc, size);
    }
    const wxImage image = canvas.ConvertToImage();
    // Compared with the panel's own colour, so the text's coloured background counts as drawn.
    const wxColour background = dialog.text_preview()->GetBackgroundColour();
    int first = size.GetWidth();
    int last = -1;
    // Looks at each pixel, as the columns are wanted for the full height and the sample's rows are
    // not known here.
    for (int y = 0; y < size.GetHeight(); ++y)
        for (int x = 0; x < size.GetWidth(); ++x)
            if (image.GetRed(x, y) != background.Red() || image.GetGreen(x, y) != background.Green() ||
                image.GetBlue(x, y) != background.Blue()) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(MediaSettings, PreviewDrawsTheSampleWhereTheAlignmentPutsIt) {
    // A solid red behind the text makes the sample's whole rectangle visible. Its edges can then
    // be compared exactly, without depending on the shape of the letters.
    kvn_cachedtext::set_default_background(*config, wxColour(255, 0, 0));
    kvn_dialogmedia dialog(nullptr, *config, choosers, modal, nullptr);
    const wxSize size(600, 90);
    dialog.horizontal_alignment()->SetStringSelection("Left");
    user_edit(dialog.horizontal_alignment(), wxEVT_RADIOBOX);
    // The alignment event has already been handled, so the drawing uses the new value without any
    // reload of the dialog.
    const auto [left_first, left_last] = drawn_columns(dialog, size);
    EXPECT_EQ(left_first, 0);
    // Makes sure that something was drawn. The comparison of widths below would mean nothing if
    // both drawings were empty.
    ASSERT_GT(left_last, 10);
    dialog.horizontal_alignment()->SetStringSelection("Right");
    user_edit(dialog.horizontal_alignment(), wxEVT_RADIOBOX);
    const auto [right_first, right_last] = drawn_columns(dialog, size);
    EXPECT_EQ(right_last, size.GetWidth() - 1);
    // The sample keeps its width when it moves, so nothing was cut off or scaled at the right
    // edge.
    EXPECT_EQ(right_last - right_first, left_last - left_first);
    dialog.horizontal_offset()->SetValue(-20);
    user_edit(dialog.horizontal_offset(), wxEVT_SPINCTRL);
    // Right aligned, the last column is 599. The offset of -20 moves it to 579, which is 600 - 21.
    EXPECT_EQ(drawn_columns(dialog, size).second, size.GetWidth() - 21);
}

// sample_position works on plain numbers and is called without a dialog, so this test needs
// neither the fixture nor a display.
TEST(MediaSettingsPreview, PlacementFollowsAlignmentAndOffset) {
    struct placement_case {
        const char* name;
        wxSize panel;
        wxSize bitmap;
        // 0 is left, 1 centre and 2 right. Any other number acts as left.
        int horizontal;
        // 0 is top, 1 bottom and 2 middle, so the order differs from the horizontal one. Any other
        // number acts as top.
        int vertical;
        wxPoint offset;
        wxPoint expected;
    };
    // Centring halves the free space: (400 - 101) / 2 gives 149, and an offset of -200 turns it
    // into -51. A bitmap that is too wide gets a negative place: (50 - 101) / 2 gives -25, rounded
    // towards zero, and right alignment gives 50 - 101 = -51. Nothing is clamped to the panel.
    const placement_case cases[] = {
        {"centre bottom", {400, 100}, {101, 20}, 1, 1, {0, 0}, {149, 80}},
        {"centre with a negative offset", {400, 100}, {101, 20}, 1, 1, {-200, 0}, {-51, 80}},
        {"right top", {400, 100}, {101, 20}, 2, 0, {0, 0}, {299, 0}},
        {"left middle", {400, 100}, {101, 21}, 0, 2, {0, 0}, {0, 39}},
        {"offsets add", {400, 100}, {101, 20}, 0, 0, {7, -3}, {7, -3}},
        {"unknown alignments: left top", {400, 100}, {101, 20}, 3, -1, {0, 0}, {0, 0}},
        {"bitmap wider than the panel", {50, 10}, {101, 20}, 1, 2, {0, 0}, {-25, -5}},
        {"right of a wider bitmap", {50, 10}, {101, 20}, 2, 1, {0, 0}, {-51, -10}},
    };
    for (const placement_case& c : cases) {
        // Adds the case's name to a failure, since the compared points alone would not tell which
        // row of the table failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kvn_preview_text_wxpanel::sample_position(c.panel, c.bitmap, c.horizontal, c.vertical, c.offset),
                  c.expected);
    }
}

// Uses the fixture although no dialog is built, so that the test is skipped where there is no
// display for creating a font.
TEST_F(MediaSettings, SampleTextNamesFaceAndSize) {
    EXPECT_EQ(kvn_preview_text_wxpanel::sample_text(wxFont(wxFontInfo(24).FaceName("DejaVu Sans"))),
              "DejaVu Sans 24pt");
}

}  // namespace

#include <wx/listctrl.h>

#include "dialogs/kvn_dialog_livedevice_settings.h"
#include "dialogs/kvn_live_devices_page.h"
#include "media/live/kvn_live_fixture.h"

namespace {

// The page "Live Devices" inside the media settings, over a media cache
// with fake capture devices.
class MediaSettingsLive : public kvn_live_test::live_test {
protected:
    // The command run once: device_edit answers each "Live Devices"
    // dialog, settings_action the media settings themselves.
    int run(const std::function<int(kvn_dialog_livedevice_settings&)>& device_edit,
            const std::function<int(kvn_dialogmedia&)>& settings_action) {
        // Both kinds of dialog arrive here, as the device dialog is opened while settings_action
        // is still running. The pointer cast gives null for anything but a device dialog, and the
        // reference cast then throws if it is not the media settings either.
        kvn_test::answering_dialogs modal([&](wxDialog& shown) {
            if (auto* device = dynamic_cast<kvn_dialog_livedevice_settings*>(&shown)) return device_edit(*device);
            return settings_action(dynamic_cast<kvn_dialogmedia&>(shown));
        });
        // Gives the command the fixture's cache, so make_cache() has to be called before this if
        // the page is to show devices.
        return kvn_media_settings_command(**config, modal, choosers, cache.get()).run(nullptr);
    }
    // The five columns are the device's name, its opening state, width, height and frame rate, all
    // as shown text.
    std::vector<wxString> row(const kvn_dialogmedia& dialog, long index) {
        std::vector<wxString> cells;
        for (int column = 0; column < 5; ++column) cells.push_back(dialog.live_page()->cell(index, column));
        return cells;
    }
    // Finds a check box by its visible label, which also pins the wording. The result is null if
    // there is no such box. The failure is then reported, but the function still returns, because
    // ASSERT cannot be used where a value is returned.
    wxCheckBox* box(const kvn_dialogmedia& dialog, const char* label) {
        auto* found = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByLabel(label, dialog.live_page()));
        EXPECT_NE(found, nullptr) << label;
        return found;
    }
    // The fallback "none" is not a state these tests expect. It tells a value that was never
    // stored from a stored "unknown".
    std::string opening_state(const char* section) { return (*config)->get_string(section, "opening_state", "none"); }

    answered_choosers choosers;
};

TEST_F(MediaSettingsLive, OkStoresTheOpeningStatesAndOptionsCancelOnlyTheDeviceSizes) {
    const std::string file = frames_file("frames.raw", {kvn_fourcc_yuyv, 4, 2, 25}, 1);
    // Two devices, separated by ";". The second names a file that was never created, so opening it
    // has to fail.
    devices.set(entry("Desk Cam", 4, 2, 25, "YUYV", file) + ";" + entry("Broken", 4, 2, 25, "YUYV", file + ".gone"));
    (*config)->set_int("/media/live/Broken", "size_w", 0);
    (*config)->set_bool("/media/live", "allow_yuv", true);
    // The devices and their settings are in place before the cache is made and the page filled
    // from it.
    make_cache();

    // Fill: the fifth page is the device list; Desk Cam goes "known", Broken
    // cannot open and shows "fail".
    const int answer = run(
        [](kvn_dialog_livedevice_settings& device) {
            // Chosen for both rows, but only the camera that can be opened ends up in this state.
            device.select_state("known");
            return wxID_OK;
        },
        [&](kvn_dialogmedia& dialog) {
            EXPECT_EQ(dialog.notebook()->GetPage(4), dialog.live_page());
            EXPECT_EQ(dialog.notebook()->GetPageText(4), "Live Devices");
            EXPECT_EQ(dialog.live_page()->device_list()->GetItemCount(), 2);
            // No size is stored for this camera yet, so the row shows defaults and not the 4 by 2
            // at 25 that the device delivers.
            EXPECT_EQ(row(dialog, 0), (std::vector<wxString>{"Desk Cam", "unknown", "1280", "720", "30"}));
            // The stored width of 0 is shown as "-". The other columns have defaults like the
            // first row.
            EXPECT_EQ(row(dialog, 1), (std::vector<wxString>{"Broken", "unknown", "-", "720", "30"}));
            EXPECT_TRUE(dialog.live_page()->open_devices_box()->GetValue());
            EXPECT_TRUE(box(dialog, "Allow YUV Formats")->GetValue());
            EXPECT_FALSE(box(dialog, "Fast live redraw(r)")->GetValue());
            EXPECT_FALSE(box(dialog, "Windows: use DirectGMA when available(r)")->IsEnabled());
            // Opens the device dialog from inside the media settings. device_edit answers it
            // before this call returns, so the cells can be checked right away.
            dialog.live_page()->edit_row(0);
            dialog.live_page()->edit_row(1);
            EXPECT_EQ(dialog.live_page()->cell(0, 1), "known");
            EXPECT_EQ(dialog.live_page()->cell(1, 1), "fail");
            box(dialog, "Allow YUV Formats")->SetValue(false);
            box(dialog, "Fast live redraw(r)")->SetValue(true);
            return wxID_OK;
        });
    EXPECT_EQ(answer, wxID_OK);
    // Opening the device from the settings page left its media in the cache, where it can be found
    // by the device's name.
    EXPECT_NE(cache->find_media("Desk Cam"), nullptr);
    // The space in the device's name becomes "_" in its section.
    EXPECT_EQ(opening_state("/media/live/Desk_Cam"), "known");
    // "fail" is a matter of display. The store keeps "unknown" for the device that could not be
    // opened.
    EXPECT_EQ(opening_state("/media/live/Broken"), "unknown");
    // The fallback is the opposite of the expected value, here and in the next two checks, so a
    // value that was not stored would fail the test.
    EXPECT_FALSE((*config)->get_bool("/media/live", "allow_yuv", true));
    EXPECT_TRUE((*config)->get_bool("/media/live", "liveframe_quick_redraw", false));
    EXPECT_FALSE((*config)->get_bool("/media/live", "try_visionrgb_dma", true));

    // Cancel: the device's new size stays (its dialog's OK wrote it), its
    // new state and the options do not.
    run(
        [](kvn_dialog_livedevice_settings& device) {
            // Differs from the stored "known", so a state that wrongly survives Cancel would be
            // noticed.
            device.select_state("unknown");
            device.width_field()->SetValue(640);
            return wxID_OK;
        },
        [&](kvn_dialogmedia& dialog) {
            // Opening the camera recorded the size it delivers.
            EXPECT_EQ(row(dialog, 0), (std::vector<wxString>{"Desk Cam", "known", "4", "2", "30"}));
            // The width and height have changed to 4 and 2, while the rate still shows 30 although
            // the camera runs at 25. The edit below changes just the state and the width.
            dialog.live_page()->edit_row(0);
            EXPECT_EQ(row(dialog, 0), (std::vector<wxString>{"Desk Cam", "unknown", "640", "2", "30"}));
            box(dialog, "Allow YUV Formats")->SetValue(true);
            return wxID_CANCEL;
        });
    // The row showed "unknown" before Cancel, but states are written by the OK of the media
    // settings, so the stored one is still from the first run.
    EXPECT_EQ(opening_state("/media/live/Desk_Cam"), "known");
    // The width went into the store with the OK of the device dialog, and the Cancel that followed
    // does not take it back.
    EXPECT_EQ((*config)->get_int("/media/live/Desk_Cam", "size_w", 0), 640);
    // Ticked again before Cancel, so the stored value is still the false that the first run's OK
    // wrote.
    EXPECT_FALSE((*config)->get_bool("/media/live", "allow_yuv", true));
}

}  // namespace
