// kvn_dshow::IBaseFilter: the base of the filters of a capture graph: its
// pins in enumeration order, its state (stopped, paused, running) and what
// each kind decides: the types a pin offers and accepts, what a connection
// sets up, what a sample arriving on an input pin does, and the device
// settings its property pages show.
//
// Threads: the graph owner's thread, except receive (a streaming thread).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/kvn_capture_device.h"
#include "platform/capture/kvn_dshow_pin.h"

namespace kvn_dshow {

class IBaseFilter {
public:
    virtual ~IBaseFilter() = default;
    IBaseFilter(const IBaseFilter&) = delete;
    IBaseFilter& operator=(const IBaseFilter&) = delete;

    // The pins, in the filter's order.
    const std::vector<std::shared_ptr<IPin>>& EnumPins() const { return pins_; }
    FILTER_STATE GetState() const { return state_; }
    // The name the graph knows the filter by (empty outside a graph).
    const std::wstring& graph_name() const { return graph_name_; }
    void JoinFilterGraph(const std::wstring& name) { graph_name_ = name; }

    virtual HRESULT Run();
    virtual HRESULT Pause();
    virtual HRESULT Stop();

    virtual std::vector<AM_MEDIA_TYPE> offered_types(const IPin& pin) const;
    virtual bool accepts(const IPin& pin, const AM_MEDIA_TYPE& type) const;
    // A connection of pin with type was made (or is being made).
    virtual void on_connected(IPin& pin, const AM_MEDIA_TYPE& type);
    // A sample reached the input pin (streaming thread).
    virtual void receive(const IPin& pin, const std::uint8_t* data, std::size_t length, REFERENCE_TIME time);

    // The settings the property pages show; none by default.
    virtual std::vector<kvn_capture_control> property_controls() const;
    virtual int set_property_control(std::uint32_t id, std::int32_t value);

protected:
    IBaseFilter() = default;
    IPin& add_pin(PIN_DIRECTION direction, const std::wstring& name);

private:
    std::vector<std::shared_ptr<IPin>> pins_;
    FILTER_STATE state_ = State_Stopped;
    std::wstring graph_name_;
};

}  // namespace kvn_dshow
