// The solar computation under sunrise and sunset, checked against a
// separate computation of the same published formulas (written here in
// radians throughout) and the values the method gives for Berlin.
#include <gtest/gtest.h>

#include <cmath>

#include "io/kvn_suntimes.h"

namespace {

// Recomputes sunrise, sunset and day length in reference_sun, whose constructor does all the work,
// and compares the program's functions with it to within 1e-4 hours. Fixed numbers for one place
// and two polar days guard against both computations going wrong in the same way. Angles are kept
// in degrees and turned into radians only for the trigonometric calls; times are hours UT.
constexpr double pi = 3.14159265358979323846;
double rad(double degrees) { return degrees * pi / 180.0; }
double deg(double radians) { return radians * 180.0 / pi; }
// The second fmod is for negative input: -30 stays -30 in the first, becomes 330 with the added
// turn and is kept, while 370 gives 10, 370 and again 10.
double wrap360(double x) { return std::fmod(std::fmod(x, 360.0) + 360.0, 360.0); }

// The same method, step by step, for one date and place.
struct reference_sun {
    double rise = 0.0;
    double set = 0.0;
    double length = 0.0;
    // 0 when the sun rises and sets, 1 when it stays above the altitude all day, -1 when it stays
    // below.
    int result = 0;

    reference_sun(int y, int m, int day, double lon, double lat, double alt) {
        // The inner truncations matter. For 21 June 2024: 742808 - 3543 + 183 + 21 - 730530 =
        // 8939.
        const double n = 367.0 * y - std::trunc(7.0 * (y + std::trunc((m + 9) / 12.0)) / 4.0) +
                         std::trunc(275.0 * m / 9.0) + day - 730530.0;
        // Moves the day number to noon at the given longitude, east positive: 13.5 degrees takes
        // 0.0375 off.
        const double d = n + 0.5 - lon / 360.0;
        const double M = wrap360(356.047 + 0.9856002585 * d);
        const double w = 282.9404 + 4.70935e-5 * d;
        const double e = 0.016709 - 1.151e-9 * d;
        // One correction step in place of solving Kepler's equation by iteration, which suffices
        // for so small an eccentricity. The sine term is in radians, hence deg() before it is
        // added to M.
        const double E = M + deg(e * std::sin(rad(M)) * (1.0 + e * std::cos(rad(M))));
        const double x = std::cos(rad(E)) - e;
        const double yy = std::sqrt(1.0 - e * e) * std::sin(rad(E));
        const double r = std::hypot(x, yy);
        const double lambda = deg(std::atan2(yy, x)) + w;
        const double eps = rad(23.4393 - 3.563e-7 * d);
        const double xe = r * std::cos(rad(lambda));
        const double ye = r * std::sin(rad(lambda)) * std::cos(eps);
        const double ze = r * std::sin(rad(lambda)) * std::sin(eps);
        const double ra = deg(std::atan2(ye, xe));
        const double dec = std::atan2(ze, std::hypot(xe, ye));
        const double sidereal = wrap360(818.9874 + 0.985647352 * d + 180.0 + lon);
        double diff = wrap360(sidereal - ra);
        // Keeps the difference within half a turn, so that noon stays near 12: 350 degrees becomes
        // -10, which gives 12.67 and not -11.33.
        if (diff >= 180.0) diff -= 360.0;
        const double noon = 12.0 - diff / 15.0;
        // Lowers the altitude by the sun's apparent radius, so the upper edge counts and not the
        // centre. The calls under test pass true to match this.
        const double altitude = rad(alt - 0.2666 / r);
        // Cosine of the hour angle at which the sun reaches the altitude. Outside -1 to 1 it never
        // does, and acos would give NaN, so those cases branch off first.
        const double c =
            (std::sin(altitude) - std::sin(rad(lat)) * std::sin(dec)) / (std::cos(rad(lat)) * std::cos(dec));
        double half = 0.0;
        if (c >= 1.0) {
            result = -1;
        } else if (c <= -1.0) {
            result = 1;
            half = 12.0;
        } else {
            half = deg(std::acos(c)) / 15.0;
        }
        // With half at 0, rise and set both fall on noon; with 12 they lie a full day apart.
        rise = noon - half;
        set = noon + half;
        length = 2.0 * half;
    }
};

TEST(SunTimes, DayNumberCountsFromTheLastDayOf1999) {
    EXPECT_DOUBLE_EQ(sun_day_number(2000, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(sun_day_number(2024, 6, 21), 8939.0);
    EXPECT_DOUBLE_EQ(normalize_degrees(-30.0), 330.0);
    EXPECT_DOUBLE_EQ(normalize_degrees_180(190.0), -170.0);
}

TEST(SunTimes, RiseSetAndDayLengthMatchTheSeparateComputation) {
    struct place_case {
        int month;
        double latitude;
        int result;
    };
    // In degrees, 35 arc minutes below the horizon, the usual allowance for refraction.
    const double altitude = -35.0 / 60.0;
    for (const place_case& one :
         {place_case{6, 52.5, 0}, place_case{12, 52.5, 0}, place_case{6, 80.0, 1}, place_case{12, 80.0, -1}}) {
        SCOPED_TRACE(std::to_string(one.month) + " at " + std::to_string(one.latitude));
        double rise = 0.0;
        double set = 0.0;
        const int result = sun_rise_set(2024, one.month, 21, 13.5, one.latitude, altitude, true, rise, set);
        const reference_sun expected(2024, one.month, 21, 13.5, one.latitude, altitude);
        EXPECT_EQ(result, one.result);
        EXPECT_EQ(expected.result, one.result);
        EXPECT_NEAR(rise, expected.rise, 1e-4);
        EXPECT_NEAR(set, expected.set, 1e-4);
        EXPECT_NEAR(sun_day_length(2024, one.month, 21, 13.5, one.latitude, altitude, true), expected.length, 1e-4);
    }
}

TEST(SunTimes, BerlinAtMidsummerAndThePolarDays) {
    double rise = 0.0;
    double set = 0.0;
    const double altitude = -35.0 / 60.0;
    EXPECT_EQ(sun_rise_set(2024, 6, 21, 13.5, 52.5, altitude, true, rise, set), 0);
    EXPECT_NEAR(rise, 2.7153, 1e-3);
    EXPECT_NEAR(set, 19.5487, 1e-3);
    EXPECT_NEAR(sun_day_length(2024, 6, 21, 13.5, 52.5, altitude, true), 16.8335, 1e-3);
    EXPECT_EQ(sun_rise_set(2024, 6, 21, 13.5, 80.0, altitude, true, rise, set), 1);
    // Times are not wrapped into 0 to 24: noon is at 11.132, and twelve hours earlier falls on the
    // day before.
    EXPECT_NEAR(rise, -0.868, 1e-3);
    EXPECT_NEAR(set, 23.132, 1e-3);
    EXPECT_DOUBLE_EQ(sun_day_length(2024, 6, 21, 13.5, 80.0, altitude, true), 24.0);
    EXPECT_EQ(sun_rise_set(2024, 12, 21, 13.5, 80.0, altitude, true, rise, set), -1);
    EXPECT_NEAR(rise, 11.0715, 1e-3);
    EXPECT_DOUBLE_EQ(rise, set);
    EXPECT_DOUBLE_EQ(sun_day_length(2024, 12, 21, 13.5, 80.0, altitude, true), 0.0);
}

}  // namespace
