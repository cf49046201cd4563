// The editor's tabs as values, remote-control numbers, notifications and
// the stored last tab choose them, and kiosk mode with its dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <wx/window.h>

#include "editor/kvn_compressionprogress.h"
#include "foundation/desktop/kvn_main_frame.h"
#include "kvn_editor_fixture.h"
#include "media/cache/kvn_cached_media.h"
#include "support/kvn_fake_media_store.h"

using kvn_editor_test::editor_test;

namespace {

// No tab has a negative position, so this cannot be mistaken for one.
constexpr std::int32_t unchanged = -1;

struct value_case {
    float value;
    std::int32_t tab;  // unchanged: the tab stays
};

// The sender's index travels in the first field as a float and the kind in the last: index 105 and
// kind 1 become {105, 0, 0, 1}.
t_widget_notification notification(std::int32_t index, float kind) {
    return t_widget_notification{static_cast<float>(index), 0.0f, 0.0f, kind};
}

class EditorTabs : public editor_test {};

TEST_F(EditorTabs, APlainValueChoosesATabThroughItsIndexRange) {
    kvn_editor& editor = make_editor();
    // Values beyond the range end at its nearest tab: -2 gives preload, the first, and 9 gives
    // capture, the last.
    for (const value_case c : {value_case{0.5f, kvn_editor::keystone}, value_case{0.99f, unchanged},
                               value_case{3.0f, kvn_editor::live_editor_tab}, value_case{-2.0f, kvn_editor::preload},
                               value_case{0.0f, kvn_editor::preload}, value_case{9.0f, kvn_editor::capture}}) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        // Every case starts from the same tab, so a value that leaves the tab alone is seen as
        // this one.
        editor.select_tab(kvn_editor::set);
        editor.setValue(c.value);
        EXPECT_EQ(editor.get_current_tab(), c.tab == unchanged ? kvn_editor::set : c.tab);
    }
}

TEST_F(EditorTabs, ARemoteControlNumberIsAZeroBasedTabIndex) {
    kvn_editor& editor = make_editor();
    // The fraction is dropped, so 3.7 is tab 3 and 0.5 is tab 0. Unlike a plain value, a number
    // outside 0 to 5 is ignored instead of being moved to the nearest tab, and so is NaN, which
    // has no whole number to convert to.
    for (const value_case c :
         {value_case{3.0f, kvn_editor::keystone}, value_case{3.7f, kvn_editor::keystone},
          value_case{0.5f, kvn_editor::preload}, value_case{6.0f, unchanged}, value_case{-1.0f, unchanged},
          value_case{std::numeric_limits<float>::quiet_NaN(), unchanged}}) {
        SCOPED_TRACE(testing::Message() << "number " << c.value);
        editor.select_tab(kvn_editor::set);
        kvn_io_event event{};
        // Both fields carry the number, so the result does not depend on which of them the editor
        // reads.
        event.value = c.value;
        event.raw_value = c.value;
        editor.set_value_from(event);
        EXPECT_EQ(editor.get_current_tab(), c.tab == unchanged ? kvn_editor::set : c.tab);
    }
}

TEST_F(EditorTabs, TabPressesSelectTheirTabAndOtherNotificationsDoNothing) {
    kvn_editor& editor = make_editor();
    struct notification_case {
        std::int32_t index;
        float kind;
        std::int32_t tab;
    };
    // A tab's index is 100 plus its position, so 100 to 105 are the six tabs and 99 and 106 lie
    // just outside. Only kind 1 selects: index 102 with kind 0 or 2 is a known tab and still does
    // nothing.
    for (const notification_case c :
         {notification_case{100, 1.0f, kvn_editor::preload}, notification_case{105, 1.0f, kvn_editor::capture},
          notification_case{103, 1.0f, kvn_editor::keystone}, notification_case{106, 1.0f, unchanged},
          notification_case{99, 1.0f, unchanged}, notification_case{102, 0.0f, unchanged},
          notification_case{102, 2.0f, unchanged}}) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " kind " << c.kind);
        editor.select_tab(kvn_editor::set);
        editor.receive_notification(notification(c.index, c.kind));
        EXPECT_EQ(editor.get_current_tab(), c.tab == unchanged ? kvn_editor::set : c.tab);
    }
}

TEST_F(EditorTabs, TheStoredLastTabIsSelectedAtConstructionAndKioskModeStartsOnCapture) {
    struct start_case {
        int stored;
        bool kiosk;
        std::int32_t tab;
        const char* name;
    };
    // A stored 9 is brought down to the last tab, while -1 leads to the live editor tab. Kiosk
    // mode overrides the stored value: the same 0 that opens preload otherwise gives capture.
    for (const start_case c : {start_case{9, false, kvn_editor::capture, "Capture"},
                               start_case{-1, false, kvn_editor::live_editor_tab, "Live Editor"},
                               start_case{0, false, kvn_editor::preload, "Preloads - click to open"},
                               start_case{3, false, kvn_editor::keystone, "Live Editor"},
                               start_case{0, true, kvn_editor::capture, "Capture"}}) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << (c.kiosk ? " in kiosk mode" : ""));
        // The settings have to be written before the editor is made, as its constructor reads
        // them.
        store_settings(c.stored, c.kiosk);
        kvn_editor& editor = make_editor();
        EXPECT_EQ(editor.get_current_tab(), c.tab);
        EXPECT_EQ(editor.get_name(), c.name) << "the keystone tab keeps the name";
        EXPECT_EQ(editor.is_kiosk_mode(), c.kiosk);
        // Differs from the tab of every case above, so the value found afterwards must have been
        // written by the destructor.
        editor.select_tab(kvn_editor::set);
        // Destroys the editor, so the reference from make_editor() must not be used after this.
        editor_.reset();
        EXPECT_EQ(stored_last_tab(), kvn_editor::set) << "the destructor stores the current tab";
    }
}

TEST_F(EditorTabs, TheCurrentTabIsStoredOnRequest) {
    kvn_editor& editor = make_editor();
    editor.select_tab(kvn_editor::keystone);
    // Stores while the editor lives on, so the value cannot come from the destructor; the second
    // call below replaces it.
    editor.store_last_active_tab();
    EXPECT_EQ(stored_last_tab(), kvn_editor::keystone);
    editor.show_preload_tab();
    editor.store_last_active_tab();
    EXPECT_EQ(stored_last_tab(), kvn_editor::preload);
}

TEST_F(EditorTabs, ClickingTheKioskOverlayOpensTheDialogWhichAloneEndsKioskMode) {
    std::vector<wxWindow*> parents;
    bool operator_leaves = false;
    // Stands in for the modal dialog: it notes the parent window and answers at once. True means
    // that the operator has ended kiosk mode.
    editor_shell.kiosk_dialog = [&](wxWindow* parent) {
        parents.push_back(parent);
        return operator_leaves;
    };
    kvn_editor& editor = make_editor();
    EXPECT_FALSE(editor.is_kiosk_mode());
    editor.enter_kiosk_mode();
    EXPECT_TRUE(editor.is_kiosk_mode());
    EXPECT_EQ(editor.get_current_tab(), kvn_editor::playlist) << "entering kiosk mode keeps the tab";

    editor.receive_notification(notification(kvn_editor::kiosk_overlay_index, 0.0f));
    EXPECT_TRUE(parents.empty()) << "a press alone opens nothing";
    editor.receive_notification(notification(kvn_editor::kiosk_overlay_index, 1.0f));
    // An ASSERT, because parents[0] is read next and must exist.
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0], get_main_frame());
    EXPECT_TRUE(editor.is_kiosk_mode()) << "the dialog was closed without leaving";

    // The lambda holds this flag by reference, so the next click gets the new answer without a new
    // dialog hook.
    operator_leaves = true;
    editor.receive_notification(notification(kvn_editor::kiosk_overlay_index, 1.0f));
    EXPECT_EQ(parents.size(), 2u);
    EXPECT_FALSE(editor.is_kiosk_mode());
}

}  // namespace

namespace {

// The order of the bases matters: bases are constructed in the order listed, so the fake store
// exists before kvn_cached_media is given a reference to it.
class queued_folder : private kvn_test::fake_media_store, public kvn_cached_media {
public:
    queued_folder() : kvn_cached_media(*fake_store_) { set_filename(wxFileName(wxS("/shows/shots/shot_0001.png"))); }
    int get_media_kind() const override { return kvn_media_kind::picture_folder; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    // Texture name 0 is no texture in OpenGL, so nothing is uploaded and no GL context is needed
    // here.
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
};

TEST_F(EditorTabs, TheCaptureTabShowsTheCompressionRowsWhileThereAreAny) {
    kvn_editor& editor = make_editor();
    EXPECT_EQ(editor.shown_tab_count(), kvn_editor::tab_count - 1);
    queued_folder folder;
    compression_work_map work;
    // The work is keyed by the media's address, and the progress update below names the same
    // address to reach this row.
    work[&folder].total = 50;
    editor.set_compression_work(work);
    EXPECT_EQ(editor.shown_tab_count(), kvn_editor::tab_count);
    ASSERT_EQ(editor.compression_progress().row_count(), 1u);
    // 12 of the 50 frames are done; the row shows the finished count behind a leading space.
    editor.update_compression_progress(&folder, 50, 12);
    EXPECT_EQ(editor.compression_progress().texts_of(100).count, wxS(" 12/50"));
    // An empty map takes the row away and with it the sixth tab. It also comes before folder, a
    // local, is destroyed, while the editor belongs to the fixture.
    editor.set_compression_work({});
    EXPECT_EQ(editor.shown_tab_count(), kvn_editor::tab_count - 1);
}

}  // namespace
