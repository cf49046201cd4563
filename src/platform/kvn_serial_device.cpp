/*
 * Translates between a portable block of serial settings and the termios flags and modem lines of
 * one terminal, held through fd_. The small helpers convert rate, byte size and parity both ways,
 * and possible_on_termios turns down a block before write_control_block has touched the terminal.
 * A negative fd_ means closed, and the public calls check for it first. The time-outs stay in this
 * object and are not given to the terminal; write turns them into one deadline for its whole call.
 */
#include "platform/kvn_serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace {

// Links a plain rate to its termios code. The B constants are codes that need not equal the rate,
// so both directions go through the table.
struct baud_entry {
    std::uint32_t rate;
    speed_t speed;
};

constexpr baud_entry baud_table[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Leaves speed untouched when the rate has no entry: 115200 gives B115200, while 12345 or 0 gives
// false.
bool speed_for_rate(std::uint32_t rate, speed_t& speed) {
    for (const auto& entry : baud_table) {
        if (entry.rate != rate) continue;
        speed = entry.speed;
        return true;
    }
    return false;
}

// Gives 0 for a code without an entry, B0 among them. A block holding that 0 is refused by
// write_control_block.
std::uint32_t rate_for_speed(speed_t speed) {
    for (const auto& entry : baud_table)
        if (entry.speed == speed) return entry.rate;
    return 0;
}

tcflag_t size_flag(std::uint8_t byte_size) {
    switch (byte_size) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

// CSIZE is a field of several bits, so the masked value is compared as a whole instead of testing
// single bits.
std::uint8_t byte_size_of(tcflag_t cflag) {
    switch (cflag & CSIZE) {
        case CS5: return 5;
        case CS6: return 6;
        case CS7: return 7;
        default: return 8;
    }
}

// PARODD counts only with PARENB set, and CMSPAR changes its meaning from odd or even to mark or
// space. parity_flags is the inverse.
std::uint8_t parity_of(tcflag_t cflag) {
    if (!(cflag & PARENB)) return kvn_serial_parity_none;
    if (cflag & CMSPAR) return (cflag & PARODD) ? kvn_serial_parity_mark : kvn_serial_parity_space;
    return (cflag & PARODD) ? kvn_serial_parity_odd : kvn_serial_parity_even;
}

tcflag_t parity_flags(std::uint8_t parity) {
    switch (parity) {
        case kvn_serial_parity_odd: return PARENB | PARODD;
        case kvn_serial_parity_even: return PARENB;
        case kvn_serial_parity_mark: return PARENB | CMSPAR | PARODD;
        case kvn_serial_parity_space: return PARENB | CMSPAR;
        default: return 0;
    }
}

// What termios cannot do is refused rather than quietly ignored.
bool possible_on_termios(const kvn_serial_control_block& block) {
    speed_t speed = B0;
    if (!speed_for_rate(block.baud_rate, speed)) return false;
    if (block.byte_size < 5 || block.byte_size > 8) return false;
    if (block.parity > kvn_serial_parity_space) return false;
    if (block.stop_bits > kvn_serial_two_stop_bits) return false;
    // A single flag, CSTOPB, stands for both longer stop lengths and the byte size decides which:
    // 1.5 with 5 data bits, 2 with 6 to 8. So 8 bits with 1.5 is refused here, and 5 bits with 2
    // just below.
    if (block.stop_bits == kvn_serial_one_and_a_half_stop_bits && block.byte_size != 5) return false;
    if (block.stop_bits == kvn_serial_two_stop_bits && block.byte_size == 5) return false;
    if (!block.fBinary || block.fOutxDsrFlow || block.fDsrSensitivity || block.fErrorChar || block.fNull) return false;
    // drive_modem_lines can set or clear DTR but not use it for flow control.
    if (block.fDtrControl > DTR_CONTROL_ENABLE) return false;
    if (block.fRtsControl > RTS_CONTROL_HANDSHAKE) return false;
    // RTS/CTS flow control on termios always covers both directions.
    if (block.fOutxCtsFlow != (block.fRtsControl == RTS_CONTROL_HANDSHAKE)) return false;
    if (block.fInX && !block.fTXContinueOnXoff) return false;
    return true;
}

// Terminals without modem lines (pseudo terminals) refuse the modem
// ioctls; for them there is nothing to drive.
bool lacks_modem_lines(int error) { return error == ENOTTY || error == EINVAL; }

}  // namespace

kvn_serial_device::~kvn_serial_device() { close(); }

bool kvn_serial_device::open(const std::string& node) {
    // A port already open is given up first, even if the new node then fails to open.
    close();
    // O_NONBLOCK keeps the open from waiting for a carrier and makes a full output queue show up
    // as EAGAIN, which write depends on. O_NOCTTY keeps the terminal from becoming the controlling
    // one of this process.
    const int fd = ::open(node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // The order matters: TIOCEXCL comes last, once the lock is held, so a failure leaves no mark
    // on a terminal that someone else is using. Closing the descriptor drops the lock.
    if (!::isatty(fd) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    // Time-outs set for an earlier port do not carry over.
    timeouts_ = {};
    return true;
}

void kvn_serial_device::close() {
    if (fd_ < 0) return;
    // The exclusive mark belongs to the terminal, not to this descriptor:
    // take it back so that the next user can open the port.
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    // Makes a second close harmless; the descriptor number may by then belong to something else.
    fd_ = -1;
}

bool kvn_serial_device::read_control_block(kvn_serial_control_block& block) const {
    termios tio{};
    if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0) return false;

    // The output speed stands for both directions, as write_control_block sets them alike.
    block.baud_rate = rate_for_speed(::cfgetospeed(&tio));
    block.byte_size = byte_size_of(tio.c_cflag);
    block.parity = parity_of(tio.c_cflag);
    // Needs the byte size read just above: CSTOPB means 1.5 stop bits with 5 data bits and 2
    // otherwise.
    if (!(tio.c_cflag & CSTOPB))
        block.stop_bits = kvn_serial_one_stop_bit;
    else
        block.stop_bits = block.byte_size == 5 ? kvn_serial_one_and_a_half_stop_bits : kvn_serial_two_stop_bits;

    block.fBinary = !(tio.c_lflag & ICANON) && !(tio.c_oflag & OPOST);
    block.fParity = (tio.c_iflag & INPCK) != 0;
    block.fOutxCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    // Settings without a termios counterpart get the fixed values that possible_on_termios
    // accepts.
    block.fOutxDsrFlow = false;
    block.fDsrSensitivity = false;
    block.fTXContinueOnXoff = true;
    block.fOutX = (tio.c_iflag & IXON) != 0;
    block.fInX = (tio.c_iflag & IXOFF) != 0;
    block.fErrorChar = false;
    block.fNull = false;
    block.fAbortOnError = false;
    block.xon_char = static_cast<char>(tio.c_cc[VSTART]);
    block.xoff_char = static_cast<char>(tio.c_cc[VSTOP]);

    int lines = TIOCM_DTR | TIOCM_RTS;  // without modem lines: as if both were high
    // A refused query leaves lines at its preset value, so a pseudo terminal reports DTR and RTS
    // as enabled.
    if (::ioctl(fd_, TIOCMGET, &lines) != 0 && !lacks_modem_lines(errno)) return false;
    block.fDtrControl = (lines & TIOCM_DTR) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    if (block.fOutxCtsFlow)
        block.fRtsControl = RTS_CONTROL_HANDSHAKE;
    else
        block.fRtsControl = (lines & TIOCM_RTS) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    return true;
}

// Starts from the terminal's present settings, so whatever is not changed below is kept. A false
// result after tcsetattr can leave the new settings partly in force.
bool kvn_serial_device::write_control_block(const kvn_serial_control_block& block) {
    termios tio{};
    if (fd_ < 0 || !possible_on_termios(block) || ::tcgetattr(fd_, &tio) != 0) return false;

    ::cfmakeraw(&tio);
    // The old bits must go first: cfmakeraw sets CS8, and adding CS6 to that size field would
    // still read as 8 bits.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL makes the port ignore the carrier line, and CREAD turns the receiver on.
    tio.c_cflag |= CLOCAL | CREAD | size_flag(block.byte_size) | parity_flags(block.parity);
    if (block.stop_bits != kvn_serial_one_stop_bit) tio.c_cflag |= CSTOPB;
    if (block.fOutxCtsFlow) tio.c_cflag |= CRTSCTS;
    // With IXANY left on, any received byte would restart stopped output, not just xon_char.
    tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
    if (block.fParity) tio.c_iflag |= INPCK;
    if (block.fOutX) tio.c_iflag |= IXON;
    if (block.fInX) tio.c_iflag |= IXOFF;
    tio.c_cc[VSTART] = static_cast<cc_t>(block.xon_char);
    tio.c_cc[VSTOP] = static_cast<cc_t>(block.xoff_char);
    // With both at zero a read returns at once with whatever is queued.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t speed = B0;
    speed_for_rate(block.baud_rate, speed);  // known to succeed: checked above
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) return false;

    // tcsetattr succeeds when any part was taken: check the speed took.
    termios applied{};
    if (::tcgetattr(fd_, &applied) != 0 || ::cfgetospeed(&applied) != speed) return false;
    // Comes after the termios change, because RTS may be left to the driver only once CRTSCTS is
    // in force.
    return drive_modem_lines(block);
}

bool kvn_serial_device::drive_modem_lines(const kvn_serial_control_block& block) const {
    // TIOCMBIS and TIOCMBIC touch only the line passed in, so DTR and RTS can be driven one after
    // the other.
    auto drive = [this](int line, bool high) {
        if (::ioctl(fd_, high ? TIOCMBIS : TIOCMBIC, &line) == 0) return true;
        return lacks_modem_lines(errno);
    };
    if (!drive(TIOCM_DTR, block.fDtrControl == DTR_CONTROL_ENABLE)) return false;
    if (block.fRtsControl == RTS_CONTROL_HANDSHAKE) return true;  // the driver drives RTS
    return drive(TIOCM_RTS, block.fRtsControl == RTS_CONTROL_ENABLE);
}

bool kvn_serial_device::read_timeouts(kvn_serial_timeouts& timeouts) const {
    if (fd_ < 0) return false;
    timeouts = timeouts_;
    return true;
}

bool kvn_serial_device::write_timeouts(const kvn_serial_timeouts& timeouts) {
    if (fd_ < 0) return false;
    timeouts_ = timeouts;
    return true;
}

int kvn_serial_device::bytes_waiting() const {
    int count = 0;
    if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0) return -1;
    return count;
}

bool kvn_serial_device::read_byte(unsigned char& byte) const {
    // Covers both an empty queue (0) and a closed device or failed query (-1).
    if (bytes_waiting() <= 0) return false;
    return ::read(fd_, &byte, 1) == 1;
}

std::size_t kvn_serial_device::write(const void* data, std::size_t count) const {
    if (fd_ < 0) return 0;
    using clock = std::chrono::steady_clock;
    // For 100 bytes with multiplier 2 and constant 50 the limit is 2 * 100 + 50 = 250 ms. A result
    // of 0 means no limit.
    const std::uint64_t limit_ms =
        std::uint64_t{timeouts_.write_total_multiplier} * count + timeouts_.write_total_constant;
    const auto deadline = clock::now() + std::chrono::milliseconds(limit_ms);

    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd_, bytes + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            // Progress does not extend the deadline, which is looked at only when the terminal
            // takes no more.
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        int wait_ms = -1;  // no limit
        if (limit_ms != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            // The time left is cut to whole milliseconds, so a remainder of 0.6 ms counts as
            // expired.
            if (left.count() <= 0) break;
            // The cap keeps the value within int; a longer wait takes more rounds, so 150000 ms is
            // waited as 60000, 60000 and 30000.
            wait_ms = static_cast<int>(std::min<std::int64_t>(left.count(), 60000));
        }
        pollfd ready{fd_, POLLOUT, 0};
        if (::poll(&ready, 1, wait_ms) < 0 && errno != EINTR) break;
    }
    return written;
}
