// kvn_suntimes: a low-precision solar position method: the sun's ecliptic
// position, right ascension and declination, the times of sunrise and
// sunset and the length of the day for a date and a place.
//
// Angles in degrees (longitude east positive, latitude north positive),
// times of day in hours of Universal Time, d the day number (days since
// 1999-12-31 00:00 UT), distances in astronomical units. Pure functions.
#pragma once

// Days since 2000 January 0.0 of the date's 0 h UT (2000-01-01 gives 1).
double sun_day_number(int year, int month, int day);

double normalize_degrees(double x);      // 0..360
double normalize_degrees_180(double x);  // -180..180

// The sun's ecliptic longitude and distance at day number d.
void sun_position(double d, double& longitude, double& distance);
// Right ascension, declination and distance at d; returns the declination.
double sun_ra_dec(double d, double& right_ascension, double& declination, double& distance);

// The times at which the sun (its upper limb when upper_limb is set)
// crosses altitude on that date: 0 when it does (rise and set are then not
// wrapped into 0..24), +1 when it stays above all day, -1 when below.
int sun_rise_set(int year, int month, int day, double longitude, double latitude, double altitude, bool upper_limb,
                 double& rise, double& set);
// Hours the sun stays above altitude on that date.
double sun_day_length(int year, int month, int day, double longitude, double latitude, double altitude,
                      bool upper_limb);
