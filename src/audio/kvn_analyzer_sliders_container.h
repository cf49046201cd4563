// kvn_analyzer_sliders_container: the band sliders of the audio analyzer,
// in creation order (the order of analysis, drawing and saving), and the
// local id the next new slider gets.
//
// Local ids grow by one with every add_slider and restart at 0 after
// clear_sliders; an id is kept for the slider's life, and with it its
// address "/kvn/audiochannel<id>". Ids run from 0 to max_local_id: an id
// outside is refused (A004), and the next id never wraps.
//
// Threads: every change of the list runs on the GUI thread under the list
// lock; the analysis on the audio callback walks the list under the same
// lock (for_each_slider), so no slider is used after it was deleted.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TiXmlNode;
class kvn_analyzer_slider;

class kvn_analyzer_sliders_container {
public:
    static constexpr std::int32_t max_local_id = 999999999;
    static constexpr std::int32_t no_index = -33;

    kvn_analyzer_sliders_container();
    ~kvn_analyzer_sliders_container();
    kvn_analyzer_sliders_container(const kvn_analyzer_sliders_container&) = delete;
    kvn_analyzer_sliders_container& operator=(const kvn_analyzer_sliders_container&) = delete;

    // The index of the slider with that id after setting its position,
    // width and sensitivity; a slider of a new id is made and appended.
    // no_index (and an A004 line) for an id outside 0..max_local_id.
    std::int32_t get_or_create_slider(std::int32_t local_id, float position, float width, float sensitivity);
    // A new slider with the next local id; no_index when the ids are used up.
    std::int32_t add_slider(float position, float width, float sensitivity);
    std::int32_t index_of_local_id(std::int32_t local_id) const;
    // Takes the slider out of the list and deletes it; others are ignored.
    void remove_slider(const kvn_analyzer_slider* slider);
    // Next local id 0; every slider deleted, the last first.
    void clear_sliders();
    // Deletes every slider whose local id is not listed.
    void keep_only(const std::vector<std::int32_t>& local_ids);

    void draw_sliders();
    static float handle_width();
    void store_sliders(TiXmlNode* parent) const;

    std::size_t slider_count() const;
    kvn_analyzer_slider* slider_at(std::size_t index) const;
    std::int32_t next_local_id() const { return next_local_id_; }
    void set_next_local_id(std::int32_t id) { next_local_id_ = id; }

    // Any thread: visits the sliders in list order under the list lock.
    template <typename Visit>
    void for_each_slider(Visit&& visit) const {
        const std::lock_guard<std::mutex> guard(list_lock_);
        for (const auto& slider : sliders_) visit(*slider);
    }
    // GUI thread: every slider takes its measured level as its value.
    void apply_levels();

    // Where the horizontal drag of a slider began: one value for all, as
    // only one slider is dragged at a time.
    float drag_start = 0.0f;

private:
    std::int32_t next_local_id_ = 0;
    mutable std::mutex list_lock_;
    std::vector<std::unique_ptr<kvn_analyzer_slider>> sliders_;
    // A deletion asked for by a slider's own menu while the sliders draw.
    const kvn_analyzer_slider* pending_removal_ = nullptr;
    bool drawing_ = false;
};
