/*
 * Owns the sliders in a vector whose positions are the indices handed to callers; add_slider picks
 * an id and leaves the rest to get_or_create_slider. Lookups and drawing read the list without the
 * lock, as only the GUI thread changes it, while every change takes the lock to keep
 * for_each_slider out. Deleting first moves the sliders into a local vector or pointer, so their
 * destructors run after the lock is released. A removal asked for during draw_sliders waits until
 * its loop has ended.
 */
#include "audio/kvn_analyzer_sliders_container.h"

#include <imgui.h>

#include <algorithm>

#include "audio/kvn_analyzer_slider.h"
#include "foundation/report/kvn_report.h"

namespace {

bool is_valid_local_id(std::int32_t id) { return id >= 0 && id <= kvn_analyzer_sliders_container::max_local_id; }

void report_refused_id(long long id) {
    KVN_ERROR(wxString::Format("A004: Audio analyzer slider id out of range: %lld", id));
}

}  // namespace

kvn_analyzer_sliders_container::kvn_analyzer_sliders_container() = default;

kvn_analyzer_sliders_container::~kvn_analyzer_sliders_container() { clear_sliders(); }

std::int32_t kvn_analyzer_sliders_container::get_or_create_slider(std::int32_t local_id, float position, float width,
                                                                  float sensitivity) {
    if (!is_valid_local_id(local_id)) {
        report_refused_id(local_id);
        return no_index;
    }
    std::int32_t index = index_of_local_id(local_id);
    kvn_analyzer_slider* slider = nullptr;
    if (index != no_index) {
        slider = sliders_[static_cast<std::size_t>(index)].get();
    } else {
        // Built before the lock is taken, so a walk on the audio callback waits only for the
        // append.
        auto made = std::make_unique<kvn_analyzer_slider>(local_id, *this);
        slider = made.get();
        const std::lock_guard<std::mutex> guard(list_lock_);
        sliders_.push_back(std::move(made));
        index = static_cast<std::int32_t>(sliders_.size()) - 1;
    }
    slider->set_position(position);
    slider->set_sensitivity(sensitivity);
    slider->set_width(width);
    return index;
}

std::int32_t kvn_analyzer_sliders_container::add_slider(float position, float width, float sensitivity) {
    // Id 999999999 is still given out; the counter then stands at 1000000000 and every later call
    // is refused here until clear_sliders or set_next_local_id moves it back.
    if (!is_valid_local_id(next_local_id_)) {
        report_refused_id(next_local_id_);
        return no_index;
    }
    const std::int32_t id = next_local_id_;
    ++next_local_id_;
    return get_or_create_slider(id, position, width, sensitivity);
}

std::int32_t kvn_analyzer_sliders_container::index_of_local_id(std::int32_t local_id) const {
    for (std::size_t i = 0; i < sliders_.size(); ++i)
        if (sliders_[i]->local_id() == local_id) return static_cast<std::int32_t>(i);
    return no_index;
}

// The pointer is only compared with the held addresses and never followed, so null or an address
// not in the list changes nothing.
void kvn_analyzer_sliders_container::remove_slider(const kvn_analyzer_slider* slider) {
    if (drawing_) {
        // Erasing now would invalidate the iterators of the loop in draw_sliders and could delete
        // the slider whose draw call is still running.
        pending_removal_ = slider;
        return;
    }
    // Declared outside the locked block so that the slider is destroyed after the guard is gone.
    std::unique_ptr<kvn_analyzer_slider> removed;
    {
        const std::lock_guard<std::mutex> guard(list_lock_);
        const auto found =
            std::find_if(sliders_.begin(), sliders_.end(), [slider](const auto& held) { return held.get() == slider; });
        if (found == sliders_.end()) return;
        removed = std::move(*found);
        sliders_.erase(found);
    }
}

void kvn_analyzer_sliders_container::clear_sliders() {
    next_local_id_ = 0;
    // The swap empties the list in one short step under the lock. The sliders are then popped from
    // the back, because the vector's own destructor promises no order.
    std::vector<std::unique_ptr<kvn_analyzer_slider>> removed;
    {
        const std::lock_guard<std::mutex> guard(list_lock_);
        removed.swap(sliders_);
    }
    while (!removed.empty()) removed.pop_back();
}

void kvn_analyzer_sliders_container::keep_only(const std::vector<std::int32_t>& local_ids) {
    std::vector<std::unique_ptr<kvn_analyzer_slider>> removed;
    {
        const std::lock_guard<std::mutex> guard(list_lock_);
        // The stable form keeps the creation order of the sliders that stay: ids 0, 1, 2, 3 with 3
        // and 1 listed leave 1, 3. Unlike remove_slider this does not look at drawing_, so it must
        // not be called while the sliders draw.
        auto kept = std::stable_partition(sliders_.begin(), sliders_.end(), [&local_ids](const auto& slider) {
            return std::find(local_ids.begin(), local_ids.end(), slider->local_id()) != local_ids.end();
        });
        removed.insert(removed.end(), std::make_move_iterator(kept), std::make_move_iterator(sliders_.end()));
        sliders_.erase(kept, sliders_.end());
    }
}

void kvn_analyzer_sliders_container::draw_sliders() {
    const float width = handle_width();
    drawing_ = true;
    for (const auto& slider : sliders_) slider->draw_in_canvas(width);
    drawing_ = false;
    // drawing_ has to be false by now, or remove_slider would only note the request again.
    if (const kvn_analyzer_slider* removal = pending_removal_) {
        pending_removal_ = nullptr;
        remove_slider(removal);
    }
}

float kvn_analyzer_sliders_container::handle_width() { return 0.7f * ImGui::GetFrameHeight(); }

void kvn_analyzer_sliders_container::store_sliders(TiXmlNode* parent) const {
    for (const auto& slider : sliders_) slider->store_xml(parent);
}

std::size_t kvn_analyzer_sliders_container::slider_count() const { return sliders_.size(); }

// no_index turns into a huge value as std::size_t, so passing a failed lookup on gives null as
// well.
kvn_analyzer_slider* kvn_analyzer_sliders_container::slider_at(std::size_t index) const {
    return index < sliders_.size() ? sliders_[index].get() : nullptr;
}

void kvn_analyzer_sliders_container::apply_levels() {
    for (const auto& slider : sliders_) slider->apply_level();
}
