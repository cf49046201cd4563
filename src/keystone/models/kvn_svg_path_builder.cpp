/*
 * Turns SVG drawing commands and basic shapes into runs of cubic segments. Lines, quadratics and
 * arcs are converted and handed to cubic_to, which extends the one open path and moves the current
 * point. Finishing a path moves it to the finished list, or drops it when it has no segment. The
 * last command and last control point are kept between calls, because the smooth curve commands
 * depend on what was drawn just before.
 */
#include "keystone/models/kvn_svg_path_builder.h"

#include <cmath>
#include <numbers>

#include "keystone/models/kvn_svg_numbers.h"

namespace {

// The length of a quarter circle's control arms, as a fraction of the radius.
constexpr float svg_path_kappa = 0.5522847493f;

kvn_point2f svg_path_plus(kvn_point2f a, kvn_point2f b) { return {a.x + b.x, a.y + b.y}; }

// Point reflection: control (1, 2) around (3, 3) gives (5, 4), which continues a curve without a
// kink.
kvn_point2f svg_path_mirror(kvn_point2f control, kvn_point2f around) {
    return {2.0f * around.x - control.x, 2.0f * around.y - control.y};
}

// Angle from u to v, signed.
double svg_path_angle(double ux, double uy, double vx, double vy) {
    // The cross product over the dot product gives a result from -pi to pi, and the vectors need
    // not have unit length.
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

// Reads count points (pairs of numbers) into out; false when one is missing.
bool svg_path_points(kvn_svg_numbers& scan, kvn_point2f* out, int count, kvn_point2f base) {
    // Each point is offset by the same base, the current point before the command, and not by the
    // point read before it. After a failure out may be partly filled, so callers drop it.
    for (int i = 0; i < count; ++i) {
        if (!scan.number(out[i].x) || !scan.number(out[i].y)) return false;
        out[i] = svg_path_plus(out[i], base);
    }
    return true;
}

}  // namespace

void kvn_svg_path_builder::move_to(kvn_point2f p) {
    finish_path(false);
    open_.points.push_back(p);
    current_ = p;
    last_command_ = 'M';
}

void kvn_svg_path_builder::cubic_to(kvn_point2f c1, kvn_point2f c2, kvn_point2f p) {
    // After a close no path is open; a segment drawn without a new move starts at the current
    // point, which close has set to the start of the closed path.
    if (open_.points.empty()) open_.points.push_back(current_);
    open_.points.insert(open_.points.end(), {c1, c2, p});
    current_ = p;
    last_control_ = c2;
    // The methods that call this one set their own letter afterwards, so that only a true cubic
    // leaves 'C' behind for a following S.
    last_command_ = 'C';
}

void kvn_svg_path_builder::line_to(kvn_point2f p) {
    const float dx = p.x - current_.x;
    const float dy = p.y - current_.y;
    // Control points at one and two thirds keep the line straight and evenly paced: from (0, 0) to
    // (3, 0) they are (1, 0) and (2, 0).
    cubic_to({current_.x + dx / 3.0f, current_.y + dy / 3.0f}, {p.x - dx / 3.0f, p.y - dy / 3.0f}, p);
    last_command_ = 'L';
}

void kvn_svg_path_builder::quad_to(kvn_point2f q, kvn_point2f p) {
    const kvn_point2f from = current_;
    // Raises the quadratic to an identical cubic: from (0, 0) over q (3, 3) to (6, 0) the controls
    // become (2, 2) and (4, 2).
    cubic_to({from.x + 2.0f / 3.0f * (q.x - from.x), from.y + 2.0f / 3.0f * (q.y - from.y)},
             {p.x + 2.0f / 3.0f * (q.x - p.x), p.y + 2.0f / 3.0f * (q.y - p.y)}, p);
    // Must follow cubic_to, which stored the cubic's second control; T has to mirror the
    // quadratic's own control q.
    last_control_ = q;
    last_command_ = 'Q';
}

void kvn_svg_path_builder::arc_to(float rx_in, float ry_in, float rotation_degrees, bool large_arc, bool sweep,
                                  kvn_point2f p) {
    const kvn_point2f from = current_;
    if (from.x == p.x && from.y == p.y) return;
    double rx = std::fabs(static_cast<double>(rx_in));
    double ry = std::fabs(static_cast<double>(ry_in));
    if (rx == 0.0 || ry == 0.0) {
        line_to(p);
        return;
    }
    // The centre form of the arc (SVG's endpoint-to-centre conversion).
    const double phi = rotation_degrees * std::numbers::pi / 180.0;
    const double cs = std::cos(phi), sn = std::sin(phi);
    const double dx2 = (from.x - p.x) / 2.0, dy2 = (from.y - p.y) / 2.0;
    // Half the chord, turned into the frame where the ellipse's axes lie along x and y.
    const double x1 = cs * dx2 + sn * dy2, y1 = -sn * dx2 + cs * dy2;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Radii too small to span the two points are enlarged until they just do: radius 1 over a
    // distance of 4 gives lambda 4, so both radii become 2.
    if (lambda > 1.0) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double sq = denominator > 0.0 ? (rx * rx * ry * ry - denominator) / denominator : 0.0;
    // When the radii only just reach, rounding can push the value slightly below zero, and its
    // square root would not be a number.
    sq = sq < 0.0 ? 0.0 : std::sqrt(sq);
    // Two ellipses pass through both points; the sign picks the centre that fits the pair of
    // flags.
    if (large_arc == sweep) sq = -sq;
    const double cxp = sq * rx * y1 / ry, cyp = -sq * ry * x1 / rx;
    const double cx = cs * cxp - sn * cyp + (from.x + p.x) / 2.0;
    const double cy = sn * cxp + cs * cyp + (from.y + p.y) / 2.0;
    const double theta = svg_path_angle(1.0, 0.0, (x1 - cxp) / rx, (y1 - cyp) / ry);
    double delta = svg_path_angle((x1 - cxp) / rx, (y1 - cyp) / ry, (-x1 - cxp) / rx, (-y1 - cyp) / ry);
    // The angle comes back as the shorter way round, so a full turn is added or taken to match the
    // sweep direction: -90 degrees with sweep set becomes 270.
    if (!sweep && delta > 0.0) delta -= 2.0 * std::numbers::pi;
    if (sweep && delta < 0.0) delta += 2.0 * std::numbers::pi;
    // One cubic segment per quarter turn or less.
    const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2.0) - 1e-9)));
    // A half turn gives two steps of 90 degrees. The tiny amount subtracted in the count stops
    // rounding from adding a segment to an exact quarter.
    const double step = delta / segments;
    // Control arm length on the unit circle, about 0.5523 for a quarter turn; it carries the sign
    // of the step, so arcs in either direction use the same formulas.
    const double arm = 4.0 / 3.0 * std::tan(step / 4.0);
    // Maps a point of the unit circle onto the ellipse: scaled by the radii, rotated, then moved
    // to the centre.
    auto map = [&](double ux, double uy) {
        return kvn_point2f{static_cast<float>(cx + rx * cs * ux - ry * sn * uy),
                           static_cast<float>(cy + rx * sn * ux + ry * cs * uy)};
    };
    for (int i = 0; i < segments; ++i) {
        const double a1 = theta + i * step, a2 = a1 + step;
        const kvn_point2f c1 = map(std::cos(a1) - arm * std::sin(a1), std::sin(a1) + arm * std::cos(a1));
        const kvn_point2f c2 = map(std::cos(a2) + arm * std::sin(a2), std::sin(a2) - arm * std::cos(a2));
        // The last segment ends on p itself rather than on a computed point, so rounding leaves no
        // gap before the next command.
        cubic_to(c1, c2, i + 1 == segments ? p : map(std::cos(a2), std::sin(a2)));
    }
    last_command_ = 'A';
}

void kvn_svg_path_builder::close() {
    // Four points are the start and one whole segment, the least that can be closed.
    if (open_.points.size() >= 4) {
        const kvn_point2f start = open_.points.front();
        if (current_.x != start.x || current_.y != start.y) line_to(start);
        current_ = start;
        finish_path(true);
    } else if (!open_.points.empty()) {
        // A move with nothing drawn after it leaves no path, but the current point still returns
        // to it.
        current_ = open_.points.front();
        open_ = {};
    }
    last_command_ = 'Z';
}

void kvn_svg_path_builder::finish_path(bool closed) {
    if (open_.points.size() >= 4) {
        open_.closed = closed;
        // Counted before the move, which empties the vector.
        finished_points_ += open_.points.size();
        paths_.push_back(std::move(open_));
    }
    // Resets the closed mark as well as the points, so the next path starts fresh.
    open_ = {};
}

// Reads one full set of arguments for the command, and draws only once all of them were read; an
// incomplete set adds nothing.
bool kvn_svg_path_builder::path_command(char command, kvn_svg_numbers& scan) {
    const bool relative = command >= 'a' && command <= 'z';
    const kvn_point2f base = relative ? current_ : kvn_point2f{};
    const char upper = static_cast<char>(relative ? command - ('a' - 'A') : command);
    const char previous = last_command_;
    kvn_point2f pt[3]{};
    float v = 0.0f;
    switch (upper) {
        case 'M':
            if (!svg_path_points(scan, pt, 1, base)) return false;
            move_to(pt[0]);
            return true;
        case 'L':
            if (!svg_path_points(scan, pt, 1, base)) return false;
            line_to(pt[0]);
            return true;
        case 'H':
            if (!scan.number(v)) return false;
            line_to({relative ? current_.x + v : v, current_.y});
            return true;
        case 'V':
            if (!scan.number(v)) return false;
            line_to({current_.x, relative ? current_.y + v : v});
            return true;
        case 'C':
            if (!svg_path_points(scan, pt, 3, base)) return false;
            cubic_to(pt[0], pt[1], pt[2]);
            return true;
        case 'S': {
            if (!svg_path_points(scan, pt, 2, base)) return false;
            // Without a cubic just before, the first control is the current point. S itself leaves
            // 'C' behind, so a chain of S commands keeps mirroring.
            const kvn_point2f c1 = previous == 'C' ? svg_path_mirror(last_control_, current_) : current_;
            cubic_to(c1, pt[0], pt[1]);
            return true;
        }
        case 'Q':
            if (!svg_path_points(scan, pt, 2, base)) return false;
            quad_to(pt[0], pt[1]);
            return true;
        case 'T': {
            if (!svg_path_points(scan, pt, 1, base)) return false;
            // quad_to stores the mirrored control, so each T in a row mirrors the one before it.
            quad_to(previous == 'Q' ? svg_path_mirror(last_control_, current_) : current_, pt[0]);
            return true;
        }
        case 'A': {
            float rx = 0.0f, ry = 0.0f, rotation = 0.0f;
            bool large = false, sweep = false;
            if (!scan.number(rx) || !scan.number(ry) || !scan.number(rotation) || !scan.flag(large) ||
                !scan.flag(sweep) || !svg_path_points(scan, pt, 1, base))
                return false;
            arc_to(rx, ry, rotation, large, sweep, pt[0]);
            return true;
        }
        case 'Z': close(); return true;
        default: return false;
    }
}

// The command letter stays in force for further argument sets: "M0 0 10 0 10 10" is one move and
// two lines.
bool kvn_svg_path_builder::add_path_data(std::string_view d) {
    kvn_svg_numbers scan(d);
    char command = '\0';
    bool ok = true;
    while (true) {
        scan.skip_separators();
        if (scan.at_end()) break;
        const char c = scan.peek();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
            scan.take(c);
            command = c;
        } else if (command == '\0' || command == 'Z' || command == 'z') {
            // Numbers need a command that takes them. Z reads none, so repeating it here would
            // never advance the scan.
            ok = false;
            break;
        }
        if (!path_command(command, scan)) {
            ok = false;
            break;
        }
        // Pairs after a move are lines.
        if (command == 'M') command = 'L';
        if (command == 'm') command = 'l';
    }
    // Reached after an error too, so the segments drawn before it are kept.
    finish_path(false);
    return ok;
}

void kvn_svg_path_builder::add_rectangle(float x, float y, float w, float h, float rx, float ry) {
    // Written as a negated comparison so that a size that is not a number is turned away as well.
    if (!(w > 0.0f) || !(h > 0.0f)) return;
    // A negative radius stands for one not given and takes the other's value: -1 and 3 become 3
    // and 3. With both negative, the clamp below makes them 0.
    if (rx < 0.0f) rx = ry;
    if (ry < 0.0f) ry = rx;
    rx = std::min(std::max(rx, 0.0f), w / 2.0f);
    ry = std::min(std::max(ry, 0.0f), h / 2.0f);
    if (rx == 0.0f || ry == 0.0f) {
        move_to({x, y});
        line_to({x + w, y});
        line_to({x + w, y + h});
        line_to({x, y + h});
        close();
        return;
    }
    // Distance from the rectangle's corner to the control points; a radius of 10 gives about 4.48.
    const float kx = rx * (1.0f - svg_path_kappa), ky = ry * (1.0f - svg_path_kappa);
    move_to({x + rx, y});
    line_to({x + w - rx, y});
    cubic_to({x + w - kx, y}, {x + w, y + ky}, {x + w, y + ry});
    line_to({x + w, y + h - ry});
    cubic_to({x + w, y + h - ky}, {x + w - kx, y + h}, {x + w - rx, y + h});
    line_to({x + rx, y + h});
    cubic_to({x + kx, y + h}, {x, y + h - ky}, {x, y + h - ry});
    line_to({x, y + ry});
    // Ends exactly on the start point, so close adds no further segment.
    cubic_to({x, y + ky}, {x + kx, y}, {x + rx, y});
    close();
}

void kvn_svg_path_builder::add_ellipse(float cx, float cy, float rx, float ry) {
    if (!(rx > 0.0f) || !(ry > 0.0f)) return;
    const float kx = rx * svg_path_kappa, ky = ry * svg_path_kappa;
    // Four quarter curves, beginning at the largest x and going first towards larger y, return to
    // this point.
    move_to({cx + rx, cy});
    cubic_to({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    cubic_to({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    cubic_to({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    cubic_to({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

bool kvn_svg_path_builder::add_point_list(std::string_view text, bool closed) {
    kvn_svg_numbers scan(text);
    bool first = true;
    kvn_point2f p{};
    while (scan.number(p.x)) {
        if (!scan.number(p.y)) break;
        if (first) move_to(p);
        if (!first) line_to(p);
        first = false;
    }
    // Text left behind that is not a number makes the result false, yet the points read before it
    // stay.
    scan.skip_separators();
    const bool ok = scan.at_end();
    if (closed) close();
    finish_path(false);
    return ok;
}

std::vector<kvn_svg_path> kvn_svg_path_builder::take_paths() {
    // An open path is finished first, so its segments are handed over too.
    finish_path(false);
    finished_points_ = 0;
    return std::move(paths_);
}

std::size_t kvn_svg_path_builder::point_count() const { return finished_points_ + open_.points.size(); }
