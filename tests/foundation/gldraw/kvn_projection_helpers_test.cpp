// Reading perspective parameters back from a projection matrix.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/gldraw/kvn_projection_helpers.h"

namespace {

// The perspective matrix of a vertical field of view (radians), aspect and
// clip planes, as OpenGL's perspective set-up builds it.
void perspective(float m[16], double fovy, double aspect, double n, double f) {
    for (int i = 0; i < 16; ++i) m[i] = 0;
    const double cot = 1.0 / std::tan(fovy / 2);
    m[0] = static_cast<float>(cot / aspect);
    m[5] = static_cast<float>(cot);
    m[10] = static_cast<float>((f + n) / (n - f));
    m[11] = -1;
    m[14] = static_cast<float>(2 * f * n / (n - f));
}

}  // namespace

TEST(ProjectionHelpers, PerspectiveParametersReadBack) {
    struct row {
        double fovy, aspect, n, f;
    };
    const double pi = std::acos(-1.0);
    const row rows[] = {{pi / 3, 1.5, 0.1, 100}, {pi / 2, 1.0, 1, 10}, {0.3, 16.0 / 9, 0.2, 0.8}};
    for (const auto& r : rows) {
        float m[16];
        perspective(m, r.fovy, r.aspect, r.n, r.f);
        float fov = 0, aspect = 0, n = 0, f = 0;
        get_perspective_parameters(fov, aspect, n, f, m);
        // Tolerances: the matrix is stored in floats; near and far come from
        // (m[10] + 1), which loses about four digits when far / near is 1000.
        EXPECT_NEAR(fov, r.fovy, 1e-5);
        EXPECT_NEAR(aspect, r.aspect, 1e-5);
        EXPECT_NEAR(n, r.n, r.n * 1e-3);
        EXPECT_NEAR(f, r.f, r.f * 1e-3);
    }
    float m[16];
    perspective(m, pi / 3, 1.5, 0.1, 100);
    float fov = 0, aspect = 0, n = 0, f = 0;
    get_perspective_parameters(fov, aspect, n, f, m);
    EXPECT_NEAR(fov, 1.0472, 1e-4);  // radians, not degrees
}
