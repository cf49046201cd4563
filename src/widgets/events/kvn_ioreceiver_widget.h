// kvn_ioreceiver_widget: an invisible widget that gives its owner one more
// value remote control can address (pivot positions, trigger inputs of
// clips, keystone editors, presets and sets). The IO map, OSC, routes and
// scripts set its value like any widget's; it waits `delay` milliseconds
// of engine time and then, in the registry's frame update, takes the value
// and hands the requested number to its target as a value notification
// (kind 4). A newer request before that replaces the waiting one.
//
// It draws nothing and records no screen rectangle, so the pointer never
// reaches it. Kind kvn_widget_kind::io_receiver.
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "widgets/kvn_widget.h"

class kvn_ioreceiver_widget : public kvn_widget {
public:
    static constexpr int kind = kvn_widget_kind::io_receiver;
    static constexpr float kind_value_set = 4.0f;  // the notification it sends

    // Registers for the per-frame update; throws "No strong pointer yet"
    // when no widget registry holds the widget.
    explicit kvn_ioreceiver_widget(std::int32_t delay_ms);
    ~kvn_ioreceiver_widget() override = default;

    int get_type_id() const override { return kind; }
    void draw() override {}
    void update() override;
    // Does not change the value: requests it (see the class comment).
    void setValue(float value) override;

    bool is_pending() const { return pending; }
    float get_pending_value() const { return pending_value; }

protected:
    void request(float value);

    std::int32_t delay;
    std::int32_t request_time = no_index;
    float pending_value = 0.0f;
    bool pending = false;
};

// The indexed kind keeps the whole IO event, so its owner can use the
// event's raw value as an item number, and passes the raw value on. Its
// value answers no_index (-33) to every query.
class kvn_ioreceiver_widget_indexed : public kvn_ioreceiver_widget {
public:
    explicit kvn_ioreceiver_widget_indexed(std::int32_t delay_ms);

    float get_value() const override { return static_cast<float>(no_index); }
    // Keeps the event and requests its raw value.
    void set_value_from(const kvn_io_event& event) override;
    void setValue(float value) override { request(value); }

    const kvn_io_event& get_last_event() const { return last_event; }

private:
    kvn_io_event last_event{};
};
