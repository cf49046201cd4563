// kvn_hid_wii_kit: a Wii remote reached through hidapi over hidraw. It
// connects to the first device with Nintendo's vendor id (0x057e) and the
// remote's product id (0x0306, or 0x0330 for the later model), sets the
// player LEDs (output report 0x11), asks for reports on change (0x12),
// switches the infrared camera on with the sensitivity of the default
// level (0x13, 0x1a and register writes 0x16) in the extended format for
// report 0x33 or the basic one for 0x37, and reads the buttons and dots of
// the reports that arrived on each refresh without waiting. A remote that
// cannot be read any more is closed and reports no changes from then on.
//
// Threads: see kvn_wii_kit.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/kvn_wii_kit.h"

typedef struct hid_device_ hid_device;

class kvn_hid_wii_kit : public kvn_wii_kit {
public:
    static constexpr unsigned short nintendo_vendor = 0x057e;
    static constexpr unsigned short remote_product = 0x0306;
    static constexpr unsigned short remote_plus_product = 0x0330;

    // Starts the HID library; throws std::runtime_error when it cannot.
    kvn_hid_wii_kit();
    ~kvn_hid_wii_kit() override;
    kvn_hid_wii_kit(const kvn_hid_wii_kit&) = delete;
    kvn_hid_wii_kit& operator=(const kvn_hid_wii_kit&) = delete;

    bool connect() override;
    bool is_connected() const override { return device_ != nullptr; }
    void set_leds(std::uint8_t leds) override;
    bool has_extension() const override { return extension_; }
    void set_report_type(std::uint8_t report) override;
    std::uint32_t refresh() override;
    std::uint16_t buttons() const override { return buttons_; }
    std::array<ir_dot, 4> ir_dots() const override { return dots_; }

    // Reads one input report into the state; the change flags (exposed for
    // the report decoding's tests, which need no device).
    std::uint32_t read_report(const std::uint8_t* report, std::size_t size);

private:
    bool write(std::vector<std::uint8_t> report);
    bool write_register(std::uint32_t address, const std::vector<std::uint8_t>& data);
    void request_status();
    std::uint32_t read_buttons(const std::uint8_t* bytes);
    std::uint32_t read_dots(std::array<ir_dot, 4> dots);

    hid_device* device_ = nullptr;
    std::uint8_t leds_ = 0;
    bool extension_ = false;
    std::uint16_t buttons_ = 0;
    std::array<ir_dot, 4> dots_{};
};
