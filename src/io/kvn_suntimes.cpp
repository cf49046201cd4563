/*
 * Computes sunrise, sunset and day length from closed formulas in degrees. The date becomes a day
 * number, sun_position turns that into ecliptic longitude and distance, and sun_rise_set and
 * sun_day_length derive from these the hour angle at which the sun crosses the altitude. No state
 * is kept between calls.
 */
#include "io/kvn_suntimes.h"

#include <cmath>

namespace {

constexpr double rad_per_degree = 0.017453292519943295;
constexpr double degree_per_rad = 57.29577951308232;
// The sun's apparent radius at one astronomical unit, in degrees.
constexpr double sun_radius = 0.2666;

double sind(double x) { return std::sin(x * rad_per_degree); }
double cosd(double x) { return std::cos(x * rad_per_degree); }
double acosd(double x) { return degree_per_rad * std::acos(x); }
double atan2d(double y, double x) { return degree_per_rad * std::atan2(y, x); }

double obliquity(double d) { return 23.4393 - 3.563e-7 * d; }

}  // namespace

double sun_day_number(int year, int month, int day) {
    const long y = year;
    const long m = month;
    // The divisions are integer ones and must truncate after the multiplications: 2000-03-01 gives
    // 734000 - 3501 + 91 + 1 - 730530 = 61.
    return static_cast<double>(367 * y - 7 * (y + (m + 9) / 12) / 4 + 275 * m / 9 + day - 730530);
}

double normalize_degrees(double x) { return x - 360.0 * std::floor(x / 360.0); }

// The result lies in [-180, 180): 190 gives -170, and 180 gives -180.
double normalize_degrees_180(double x) { return x - 360.0 * std::floor(x / 360.0 + 0.5); }

void sun_position(double d, double& longitude, double& distance) {
    const double M = normalize_degrees(356.047 + 0.9856002585 * d);
    const double w = 282.9404 + 4.70935e-5 * d;
    const double e = 0.016709 - 1.151e-9 * d;
    // A single correction step approximates Kepler's equation, enough for so small an
    // eccentricity; degree_per_rad is there because M and E are in degrees.
    const double E = M + e * degree_per_rad * sind(M) * (1.0 + e * cosd(M));
    const double x = cosd(E) - e;
    const double y = std::sqrt(1.0 - e * e) * sind(E);
    distance = std::sqrt(x * x + y * y);
    longitude = atan2d(y, x) + w;
    if (longitude >= 360.0) longitude -= 360.0;
}

double sun_ra_dec(double d, double& right_ascension, double& declination, double& distance) {
    double longitude = 0.0;
    sun_position(d, longitude, distance);
    const double x = distance * cosd(longitude);
    double y = distance * sind(longitude);
    const double eps = obliquity(d);
    // z needs the ecliptic y, so it is taken before y is overwritten with its equatorial value.
    const double z = y * sind(eps);
    y = y * cosd(eps);
    right_ascension = atan2d(y, x);
    declination = atan2d(z, std::sqrt(x * x + y * y));
    return declination;
}

int sun_rise_set(int year, int month, int day, double longitude, double latitude, double altitude, bool upper_limb,
                 double& rise, double& set) {
    // Mean local noon of the date: at 90 degrees east the day number grows by 0.25, which is 06:00
    // UT.
    const double d = sun_day_number(year, month, day) + 0.5 - longitude / 360.0;
    const double L = 818.9874 + 0.985647352 * d;
    const double sidereal = normalize_degrees(L - 360.0 * std::floor(L / 360.0) + 180.0 + longitude);
    double ra = 0.0;
    double dec = 0.0;
    double r = 0.0;
    sun_ra_dec(d, ra, dec, r);
    // The wrap keeps noon within 12 hours of 12: sidereal 359 and ra -2 differ by 361, wrapped to
    // 1, so noon is about 11.93.
    const double noon = 12.0 - normalize_degrees_180(sidereal - ra) / 15.0;
    if (upper_limb) altitude -= sun_radius / r;
    // Cosine of the hour angle at the crossing: 0 means 90 degrees, a half arc of 6 hours. At 1 or
    // above the sun stays below, at -1 or below it stays above, and acosd is skipped.
    const double c = (sind(altitude) - sind(latitude) * sind(dec)) / (cosd(latitude) * cosd(dec));
    int result = 0;
    double half_arc = 0.0;
    if (c >= 1.0) {
        result = -1;
    } else if (c <= -1.0) {
        result = 1;
        half_arc = 12.0;
    } else {
        half_arc = acosd(c) / 15.0;
    }
    rise = noon - half_arc;
    set = noon + half_arc;
    return result;
}

double sun_day_length(int year, int month, int day, double longitude, double latitude, double altitude,
                      bool upper_limb) {
    const double d = sun_day_number(year, month, day) + 0.5 - longitude / 360.0;
    const double eps = obliquity(d);
    double lambda = 0.0;
    double r = 0.0;
    sun_position(d, lambda, r);
    const double sin_dec = sind(eps) * sind(lambda);
    const double cos_dec = std::sqrt(1.0 - sin_dec * sin_dec);
    if (upper_limb) altitude -= sun_radius / r;
    const double c = (sind(altitude) - sind(latitude) * sin_dec) / (cosd(latitude) * cos_dec);
    if (c >= 1.0) return 0.0;
    if (c <= -1.0) return 24.0;
    // The factor is 2/15, both halves of the arc at 15 degrees an hour: c = 0 gives 12 hours.
    return 0.13333333333333333 * acosd(c);
}
