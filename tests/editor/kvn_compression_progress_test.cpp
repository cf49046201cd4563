// The Capture tab's compression progress rows: one per media of the
// compression work with ids from 100, their texts as frames are written,
// a click suspending and resuming its media, work handed in off the GUI
// thread, and the rows drawn under Xvfb with their red buttons.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <wx/filename.h>

#include "editor/kvn_compressionprogress.h"
#include "media/cache/kvn_cached_media.h"
#include "media/compression/kvn_compression_suspender.h"
#include "support/kvn_fake_media_store.h"
#include "widgets/kvn_widget_drawing_fixture.h"

namespace {

// The size matches the box given in SetUp: 340 / 20 = 17 units wide and 140 / 20 = 7 units high.
// The pixel positions in the drawing test rest on this scale.
constexpr int width = 340;   // 20 pixels per layout unit
constexpr int height = 140;  // 7 layout units: the scroll bar is too short for its arrows

// The store has to stay the first base: bases are constructed in this order, and the constructor
// of kvn_cached_media is given the store by reference.
class named_media : private kvn_test::fake_media_store, public kvn_cached_media {
public:
    explicit named_media(const wxString& path) : kvn_cached_media(*fake_store_) { set_filename(wxFileName(path)); }
    int get_media_kind() const override { return kvn_media_kind::picture_folder; }
    bool openVerifyInit(const wxString& /*name*/) override { return true; }
    void loadFrameIntoTexture(unsigned& frame, clip_ref /*clip*/, int /*offset*/) override { frame = 0; }
};

// Nothing is really suspended here. The list keeps order and repeats, so two clicks on one row
// show up as the same media twice.
struct recording_suspender : kvn_compression_suspender {
    void toggle_compression_suspended(kvn_cached_media& media) override { toggled.push_back(&media); }
    std::vector<kvn_cached_media*> toggled;
};

class CompressionProgress : public kvn_test::widget_drawing_test<width, height> {
protected:
    void SetUp() override {
        widget_drawing_test::SetUp();
        // A skipped or failed base setup leaves progress empty. TearDown still runs then, and its
        // reset of an empty pointer does nothing.
        if (IsSkipped() || HasFatalFailure()) return;
        progress = std::make_unique<kvn_compressionprogress>(suspender);
        progress->set_bbox(kvn_rect(0.0f, 0.0f, 17.0f, 7.0f));
        // The work is keyed by the address of the media, so both media have to stay where they are
        // while rows refer to them. The different totals tell the two rows apart in the count
        // texts.
        work[&first].total = 50;
        work[&second].total = 120;
    }
    void TearDown() override {
        progress.reset();
        // The recorded GUI thread is shared state outside the fixture. Forgetting it here keeps
        // the record made by one test from deciding what set_work does in the next.
        kvn_shell::forget_gui_thread();
        widget_drawing_test::TearDown();
    }
    // The row id travels as a float in the first field and the kind in the last. Kind 1 makes the
    // row act, while kind 0 passes without effect.
    static t_widget_notification click(std::int32_t id, float kind = 1.0f) {
        return t_widget_notification{static_cast<float>(id), 0.0f, 0.0f, kind};
    }

    named_media first{wxS("/shows/a/shot_0001.png")};
    named_media second{wxS("/shows/b/shot_0001.png")};
    compression_work_map work;
    recording_suspender suspender;
    std::unique_ptr<kvn_compressionprogress> progress;
};

TEST_F(CompressionProgress, EachMediaGetsARowAndItsButtonSuspendsAndResumesOnlyThatMedia) {
    progress->set_work(work);
    ASSERT_EQ(progress->row_count(), 2u);
    const auto one = progress->texts_of(100);
    const auto two = progress->texts_of(101);
    EXPECT_EQ(one.path, first.get_filename().GetFullPath());
    EXPECT_EQ(two.path, second.get_filename().GetFullPath());
    for (const auto& texts : {one, two}) {
        EXPECT_EQ(texts.status, wxS("Suspend"));
        EXPECT_TRUE(texts.count.empty());
    }
    // Asking for an id after the last row gives empty texts and is no error, so a test can probe
    // for a row that should not exist.
    EXPECT_TRUE(progress->texts_of(102).path.empty());

    progress->receive_notification(click(101, 0.0f));  // a press: nothing yet
    EXPECT_TRUE(suspender.toggled.empty());
    progress->receive_notification(click(101));
    EXPECT_EQ(progress->texts_of(101).status, wxS("(Suspended)"));
    EXPECT_EQ(progress->texts_of(100).status, wxS("Suspend"));
    progress->receive_notification(click(101));
    // The status does not return to its first text: it goes from "Suspend" to "(Suspended)" and
    // then to "Running". Both clicks make the same toggle call, so the suspender sees the second
    // media twice and keeps the state itself.
    EXPECT_EQ(progress->texts_of(101).status, wxS("Running"));
    EXPECT_EQ(suspender.toggled, (std::vector<kvn_cached_media*>{&second, &second}));
    progress->receive_notification(click(7));
    EXPECT_EQ(suspender.toggled.size(), 2u) << "no row has id 7";
}

TEST_F(CompressionProgress, CountsFollowTheWrittenFramesAndAFullCountReadsDone) {
    progress->set_work(work);
    // The arguments are the media, the total and the frames written, shown the other way round: 50
    // and 12 give " 12/50", with a leading space. The status turns to "Done" when both numbers are
    // equal.
    progress->update_progress(&first, 50, 12);
    EXPECT_EQ(progress->texts_of(100).count, wxS(" 12/50"));
    EXPECT_EQ(progress->texts_of(100).status, wxS("Suspend"));
    progress->update_progress(&first, 50, 50);
    EXPECT_EQ(progress->texts_of(100).count, wxS(" 50/50"));
    EXPECT_EQ(progress->texts_of(100).status, wxS("Done"));

    named_media stranger(wxS("/shows/c/shot_0001.png"));
    progress->update_progress(&stranger, 50, 10);
    EXPECT_EQ(progress->texts_of(101).count, wxS("")) << "a media without a row changes nothing";
    EXPECT_EQ(progress->row_count(), 2u);

    // From the compression thread, as the thread reports.
    std::thread writer([&] { progress->update_progress(&second, 120, 7); });
    // Joining before the text is read means the update has finished, so the check neither races
    // with the writer nor depends on timing.
    writer.join();
    EXPECT_EQ(progress->texts_of(101).count, wxS(" 7/120"));
}

TEST_F(CompressionProgress, WorkHandedInOffTheGuiThreadChangesNothing) {
    // From here on this thread counts as the GUI thread, and set_work can tell the other thread
    // from it.
    kvn_shell::record_gui_thread();
    progress->set_work(work);
    compression_work_map more = work;
    named_media third(wxS("/shows/c/shot_0001.png"));
    more[&third].total = 10;
    std::thread other([&] { progress->set_work(more); });
    other.join();
    // The refused work had three media, so a count of 2 shows that the old rows stayed. The empty
    // work that follows comes from the GUI thread and does clear them.
    EXPECT_EQ(progress->row_count(), 2u);
    progress->set_work({});
    EXPECT_EQ(progress->row_count(), 0u);
}

TEST_F(CompressionProgress, ARebuildShowsASuspendedMediaAsSuspended) {
    progress->set_work(work);
    progress->receive_notification(click(100));
    // The recording suspender notes the click but leaves the work alone, so the flag is set by
    // hand. The rebuilt row takes its status from this flag.
    work[&first].suspended = true;  // as the thread's work now holds it
    progress->set_work(work);
    EXPECT_EQ(progress->texts_of(100).status, wxS("(Suspended)"));
    progress->receive_notification(click(100));
    EXPECT_EQ(progress->texts_of(100).status, wxS("Running")) << "the next click resumes";
}

TEST_F(CompressionProgress, RowsDrawRedButtonsFromTheTopAndAReleaseOnOneSuspendsItsMedia) {
    progress->set_work(work);
    prepare_frame();
    progress->draw();
    const auto p = pixels();
    // Rows are one unit (20 pixels) high from the top; the buttons are 8
    // units wide.
    const kvn_rect top = progress->status_button_rect(100);
    const kvn_rect next = progress->status_button_rect(101);
    // Pixel rows count from the bottom of the window. The top row therefore spans 140 - 20 = 120
    // to 140 and the next one 100 to 120, and 8 units of 20 pixels put the right edge at 160.
    const auto expect_rect = [](const kvn_rect& got, float y1) {
        EXPECT_NEAR(got.x1, 0.0f, 0.01f);
        EXPECT_NEAR(got.x2, 160.0f, 0.01f);
        EXPECT_NEAR(got.y1, y1, 0.01f);
        EXPECT_NEAR(got.y2, y1 + 20.0f, 0.01f);
    };
    expect_rect(top, 120.0f);
    expect_rect(next, 100.0f);
    // Both points lie inside the buttons, 10 pixels from the right edge and at half the height of
    // their rows. Red 0.6 becomes 0.6 * 255 = 153.
    for (const auto& [x, y] : {std::pair{150, 130}, std::pair{150, 110}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_NEAR(at(p, x, y)[0], 153, 1) << "red 0.6";
        EXPECT_EQ(at(p, x, y)[1], 0);
        EXPECT_EQ(at(p, x, y)[2], 0);
    }
    // Below the rows: the dark background.
    EXPECT_NEAR(at(p, 100, 50)[0], 38, 1);
    EXPECT_NEAR(at(p, 100, 50)[2], 38, 1);

    // The centre of the second button is x (0 + 160) / 2 = 80 and y (100 + 120) / 2 = 110.
    const auto [cx, cy] = next.center();
    kvn_test::point_at(static_cast<int>(cx), static_cast<int>(cy));
    // A press and then a release at the same point. The pair must give one toggle, so the press
    // alone may not count as a click.
    dispatch_mouse_event(0, 0);
    dispatch_mouse_event(0, 1);
    EXPECT_EQ(suspender.toggled, (std::vector<kvn_cached_media*>{&second}));
    EXPECT_EQ(progress->texts_of(101).status, wxS("(Suspended)"));
}

}  // namespace
