// kvn_io_map_facet: one key of a device picture on the IO programming map
// ("Trigger" panel). It stands for a key pair of a receiver and:
//   - turns a widget dropped on it into a mapping line of that key pair
//     (kvn_io_key_connector: defaults by device and widget kind; a patch
//     becomes a line to its set);
//   - lights for a second when its key pair is applied (show_io_value) or
//     while it is hovered;
//   - simulates its key: a click posts 1.0 on press and 0.0 on release
//     (push-button shapes), a moved control posts its value, each as an IO
//     event with mode 1 and source 1 (the map's keys);
//   - dragged onto the status field, removes every mapping line of its key
//     pair.
// It enters its receiver's key entry when made and leaves it when it goes,
// so that the receiver never hands a value to a deleted facet; a receiver
// that goes first tells it (receiver_gone), and from then on the facet does
// nothing.
//
// GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "io/kvn_io_skin.h"
#include "widgets/pivots/kvn_mapfacet.h"

class kvn_iobase;

class kvn_io_map_facet : public kvn_mapfacet {
public:
    // The status field's widget kind.
    static constexpr int status_field_kind = 3;
    // Previews are asked for again every this many frames.
    static constexpr int preview_frames = 52;

    // rectangle: left, top, right, bottom as fractions of the picture.
    struct fractions {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    };

    kvn_io_map_facet(kvn_io_skin::device_type device, std::int32_t shape, kvn_iobase& receiver, std::int32_t keyA,
                     std::int32_t keyB, fractions rectangle);
    ~kvn_io_map_facet() override;
    kvn_io_map_facet(const kvn_io_map_facet&) = delete;
    kvn_io_map_facet& operator=(const kvn_io_map_facet&) = delete;

    // ---- kvn_mapfacet
    void connect_widget(const kvn_wptr<kvn_widget>& widget) override;
    void connect_patch(const wxString& set_address, std::int32_t patch_index) override;
    // The key pair was applied: the value is kept and the facet lights.
    void show_io_value(float value) override;
    void receiver_gone() override { receiver_ = nullptr; }

    // ---- kvn_widget
    void handle_mouseevent(const t_widget_mouse_event& event) override;
    // Onto the status field: the key pair's lines go; anything else refuses.
    bool dropped_on(const kvn_wptr<kvn_widget>& onto, std::uint32_t value) override;
    void draw() override {}

    // Posts value for the facet's key pair as the map's key event.
    void post(float value);
    // The opacity of the red flash at engine time now (ms): fades from the
    // shape's strength to 0 within a second of the last trigger or hover.
    float flash_opacity(std::int64_t now) const;
    // Lights the facet now (hovered).
    void light(std::int64_t now) { flash_time_ = now; }
    // Every preview_frames frames the previews of the key pair's targets
    // are asked for again.
    void refresh_previews(int frame_counter);

    kvn_io_skin::device_type device() const { return device_; }
    std::int32_t shape() const { return shape_; }
    std::int32_t keyA() const { return keyA_; }
    std::int32_t keyB() const { return keyB_; }
    // Null once the receiver has gone.
    kvn_iobase* receiver() const { return receiver_; }
    const fractions& rectangle() const { return rectangle_; }
    float value() const { return value_; }
    std::int64_t flash_time() const { return flash_time_; }
    const std::vector<std::uint32_t>& previews() const { return previews_; }
    // Shapes 0, 4 and 5 press and release.
    bool presses() const;

private:
    kvn_io_skin::device_type device_;
    std::int32_t shape_;
    kvn_iobase* receiver_;
    std::int32_t keyA_;
    std::int32_t keyB_;
    fractions rectangle_;
    std::int64_t flash_time_ = 0;
    float value_ = 0.0f;
    std::vector<std::uint32_t> previews_;
};
