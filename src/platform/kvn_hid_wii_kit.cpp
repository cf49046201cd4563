/*
 * Drives the remote through hidapi: commands leave through write, and input reports go through
 * read_report, fed by both refresh and request_status. read_report keeps the last buttons, dots
 * and extension bit and returns flags only for buttons and dots that differ from the kept ones. A
 * null device_ means not connected, in which case write and refresh do nothing, so connect has to
 * come before the LEDs and the report type are set. The camera format chosen in set_report_type
 * must match the decoder read_report uses for that report.
 */
#include "platform/kvn_hid_wii_kit.h"

#include <hidapi/hidapi.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

constexpr std::uint8_t report_leds = 0x11;
constexpr std::uint8_t report_mode = 0x12;
constexpr std::uint8_t report_ir_clock = 0x13;
constexpr std::uint8_t report_status_request = 0x15;
constexpr std::uint8_t report_write_memory = 0x16;
constexpr std::uint8_t report_ir_logic = 0x1a;
constexpr std::uint8_t report_status = 0x20;
constexpr std::uint8_t ir_enable = 0x04;
constexpr std::uint8_t register_space = 0x04;
constexpr std::uint8_t status_extension_bit = 0x02;
// Coordinates have ten bits, so this is the value with all of them set.
constexpr int ir_invisible = 1023;
constexpr int write_pause_ms = 50;
constexpr int status_wait_ms = 200;

bool same_dots(const std::array<kvn_wii_kit::ir_dot, 4>& a, const std::array<kvn_wii_kit::ir_dot, 4>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].visible != b[i].visible) return false;
        // A hidden dot has no place.
        if (a[i].visible && (a[i].raw_x != b[i].raw_x || a[i].raw_y != b[i].raw_y)) return false;
    }
    return true;
}

// The extended format: three bytes a dot.
std::array<kvn_wii_kit::ir_dot, 4> extended_dots(const std::uint8_t* bytes) {
    std::array<kvn_wii_kit::ir_dot, 4> dots{};
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const std::uint8_t* dot = bytes + 3 * i;
        // The third byte holds the two high bits of each coordinate, x in bits 4-5 and y in bits
        // 6-7. Bytes 0x34 0x12 0x90 give x = 0x134 = 308 and y = 0x212 = 530.
        const int x = dot[0] | ((dot[2] >> 4) & 0x03) << 8;
        const int y = dot[1] | ((dot[2] >> 6) & 0x03) << 8;
        dots[i] = {!(dot[0] == 0xff && dot[1] == 0xff && dot[2] == 0xff), x, y};
    }
    return dots;
}

// The basic format: five bytes for two dots.
std::array<kvn_wii_kit::ir_dot, 4> basic_dots(const std::uint8_t* bytes) {
    std::array<kvn_wii_kit::ir_dot, 4> dots{};
    for (std::size_t pair = 0; pair < 2; ++pair) {
        const std::uint8_t* b = bytes + 5 * pair;
        // The middle byte is shared by both dots: from bit 0 up it holds the high bits of x2, y2,
        // x1 and y1, two bits each. 0x4b gives them 3, 2, 0 and 1.
        const int x1 = b[0] | ((b[2] >> 4) & 0x03) << 8;
        const int y1 = b[1] | ((b[2] >> 6) & 0x03) << 8;
        const int x2 = b[3] | (b[2] & 0x03) << 8;
        const int y2 = b[4] | ((b[2] >> 2) & 0x03) << 8;
        dots[2 * pair] = {!(x1 == ir_invisible && y1 == ir_invisible), x1, y1};
        dots[2 * pair + 1] = {!(x2 == ir_invisible && y2 == ir_invisible), x2, y2};
    }
    return dots;
}

}  // namespace

kvn_hid_wii_kit::kvn_hid_wii_kit() {
    if (hid_init() != 0) throw std::runtime_error("the HID library cannot start");
}

kvn_hid_wii_kit::~kvn_hid_wii_kit() {
    if (device_) hid_close(device_);
    // Comes after hid_close, since the library must outlive the open handle.
    hid_exit();
}

bool kvn_hid_wii_kit::connect() {
    if (device_) return true;
    for (unsigned short product : {remote_product, remote_plus_product}) {
        device_ = hid_open(nintendo_vendor, product, nullptr);
        if (device_) break;
    }
    if (!device_) return false;
    // Fills the buttons and the extension bit before the first refresh. connect still succeeds
    // when no status arrives in time.
    request_status();
    return true;
}

// Takes the report by value because byte 1 may be altered before sending. The pause follows a
// failed write too, so successive commands are spaced either way.
bool kvn_hid_wii_kit::write(std::vector<std::uint8_t> report) {
    if (!device_) return false;
    // Bit 0 of every output report is the rumble motor: kept off.
    if (report.size() > 1) report[1] &= 0xfe;
    const bool written = hid_write(device_, report.data(), report.size()) == static_cast<int>(report.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(write_pause_ms));
    return written;
}

bool kvn_hid_wii_kit::write_register(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> report(22, 0);
    report[0] = report_write_memory;
    report[1] = register_space;
    // The address goes out high byte first: 0xb00030 becomes b0 00 30. Sixteen data bytes fit
    // behind it, and unused ones stay zero.
    report[2] = static_cast<std::uint8_t>(address >> 16);
    report[3] = static_cast<std::uint8_t>(address >> 8);
    report[4] = static_cast<std::uint8_t>(address);
    report[5] = static_cast<std::uint8_t>(data.size());
    for (std::size_t i = 0; i < data.size() && i < 16; ++i) report[6 + i] = data[i];
    return write(report);
}

// Reads in slices of 20 ms until a status report comes or the wait is over; other reports arriving
// meanwhile are dropped undecoded. The change flags are not passed on, so a button state first
// seen here is not reported as a change by the next refresh.
void kvn_hid_wii_kit::request_status() {
    write({report_status_request, 0x00});
    std::uint8_t report[32];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(status_wait_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        const int size = hid_read_timeout(device_, report, sizeof report, 20);
        if (size < 0) return;
        if (size > 0 && report[0] == report_status) {
            read_report(report, static_cast<std::size_t>(size));
            return;
        }
    }
}

void kvn_hid_wii_kit::set_leds(std::uint8_t leds) {
    // The LEDs sit in the high four bits, so 0x01 becomes 0x10 and the rumble bit stays clear.
    leds_ = static_cast<std::uint8_t>((leds & 0x0f) << 4);
    write({report_leds, leds_});
}

// Makes eight writes, each with its 50 ms pause, so with a remote connected the call blocks for at
// least 400 ms.
void kvn_hid_wii_kit::set_report_type(std::uint8_t report) {
    // The camera: pixel clock and logic on, then its registers: enable,
    // the default sensitivity blocks, the format, enable again.
    write({report_ir_clock, ir_enable});
    write({report_ir_logic, ir_enable});
    write_register(0xb00030, {0x08});
    write_register(0xb00000, {0x02, 0x00, 0x00, 0x71, 0x01, 0x00, 0xaa, 0x00, 0x64});
    write_register(0xb0001a, {0x63, 0x03});
    const std::uint8_t format = report == report_buttons_accel_ir ? 3 : 1;  // extended or basic
    write_register(0xb00033, {format});
    write_register(0xb00030, {0x08});
    // Sent last, so the report type is chosen after the camera has been given its format.
    write({report_mode, 0x00, report});
}

// Drains the waiting reports with a zero time-out and merges their flags. A press and release
// drained in one call sets buttons_changed although buttons() ends as it began.
std::uint32_t kvn_hid_wii_kit::refresh() {
    if (!device_) return 0;
    std::uint32_t flags = 0;
    std::uint8_t report[32];
    for (;;) {
        const int size = hid_read_timeout(device_, report, sizeof report, 0);
        if (size < 0) {
            // The remote is gone: no reconnection, no further reports.
            hid_close(device_);
            device_ = nullptr;
            // Changes decoded before the error are still returned, and the last buttons and dots
            // stay readable.
            return flags;
        }
        if (size == 0) return flags;
        flags |= read_report(report, static_cast<std::size_t>(size));
    }
}

std::uint32_t kvn_hid_wii_kit::read_buttons(const std::uint8_t* bytes) {
    // The first byte becomes the low one: 0x01 0x08 gives 0x0801.
    const auto word = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    if (word == buttons_) return 0;
    buttons_ = word;
    return buttons_changed;
}

std::uint32_t kvn_hid_wii_kit::read_dots(std::array<ir_dot, 4> dots) {
    if (same_dots(dots, dots_)) return 0;
    dots_ = dots;
    return ir_changed;
}

std::uint32_t kvn_hid_wii_kit::read_report(const std::uint8_t* report, std::size_t size) {
    // The report id and two button bytes are the least that read_buttons needs.
    if (size < 3) return 0;
    std::uint32_t flags = 0;
    switch (report[0]) {
        case report_status:
            flags |= read_buttons(report + 1);
            if (size > 3) extension_ = (report[3] & status_extension_bit) != 0;
            break;
        case report_buttons_accel_ir:
            flags |= read_buttons(report + 1);
            // The dots start at byte 6, after the id, two button bytes and three of acceleration;
            // four dots of three bytes end at 18. A shorter report still updates the buttons.
            if (size >= 18) flags |= read_dots(extended_dots(report + 6));
            break;
        case report_buttons_accel_ir_extension:
            flags |= read_buttons(report + 1);
            // Two pairs of five bytes from byte 6 end at 16.
            if (size >= 16) flags |= read_dots(basic_dots(report + 6));
            break;
        default:
            // Every report from 0x30 on starts with the buttons.
            if (report[0] >= 0x30 && report[0] <= 0x37) flags |= read_buttons(report + 1);
            break;
    }
    return flags;
}
