// kvn_wii_kit: what the Wii remote receiver needs of a remote: connect to
// the first one available, light its player LEDs, choose its input report,
// and refresh the state it reports (the core button word and the four
// infrared dots of its camera, raw positions on a 1024 x 768 grid). The
// object disconnects the remote when it goes.
//
// Threads: made, connected and set up on the owner's thread; refreshed and
// read on one polling thread after that.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class kvn_wii_kit {
public:
    // Change flags of refresh.
    static constexpr std::uint32_t buttons_changed = 0x08;
    static constexpr std::uint32_t ir_changed = 0x40;
    // Input reports: buttons, accelerometer and infrared (with the
    // extension bytes for 0x37).
    static constexpr std::uint8_t report_buttons_accel_ir = 0x33;
    static constexpr std::uint8_t report_buttons_accel_ir_extension = 0x37;

    struct ir_dot {
        bool visible = false;
        int raw_x = 0;
        int raw_y = 0;
    };

    virtual ~kvn_wii_kit() = default;

    // Connects to the first remote found; false when there is none.
    virtual bool connect() = 0;
    virtual bool is_connected() const = 0;
    // The four player LEDs, bit 0 the first.
    virtual void set_leds(std::uint8_t leds) = 0;
    // True when an extension controller is plugged into the remote.
    virtual bool has_extension() const = 0;
    // Reports only on change (not continuous).
    virtual void set_report_type(std::uint8_t report) = 0;
    // Reads what the remote sent since the last refresh; the change flags.
    virtual std::uint32_t refresh() = 0;
    virtual std::uint16_t buttons() const = 0;
    virtual std::array<ir_dot, 4> ir_dots() const = 0;
};

// Makes a kit object (nothing connected yet).
using kvn_wii_kit_factory = std::function<std::unique_ptr<kvn_wii_kit>()>;
