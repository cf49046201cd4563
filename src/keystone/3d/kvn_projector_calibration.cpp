/*
 * Finds the pose and lens of a projector from scene points and the places they take in its image.
 * positioned_points reduces a selection to the usable vertices, solve runs OpenCV's
 * calibrateCamera on such points as one single view and converts the answer to OpenGL terms, and
 * projection builds a matrix from a field of view and aspect like those solve returns. solve
 * reports failures in its result instead of throwing OpenCV's exceptions, so check solved before
 * using the pose.
 */
#include "keystone/3d/kvn_projector_calibration.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>
#include <set>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include "foundation/math/kvn_mat4.h"
#include "foundation/report/kvn_report.h"
#include "foundation/report/kvn_translation.h"

namespace {

bool finite(const vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// OpenCV's scene-to-camera transform (camera looking down +z, y down) as an
// OpenGL view matrix (looking down -z, y up), column-major.
kvn_mat4 gl_view_from(const cv::Mat& rvec, const cv::Mat& tvec) {
    // at<float> below reads the raw elements, so the vectors must be CV_32F; Rodrigues then gives
    // a rotation of the same type.
    cv::Mat rvec_f;
    cv::Mat tvec_f;
    rvec.convertTo(rvec_f, CV_32F);
    tvec.convertTo(tvec_f, CV_32F);
    cv::Mat rotation;
    cv::Rodrigues(rvec_f, rotation);
    kvn_mat4 view = mat4_identity();
    // Negating the y and z rows turns the camera axes over: a point at (0, 1, 5) for OpenCV lies
    // at (0, -1, -5) for OpenGL.
    const float flip[3] = {1.0f, -1.0f, -1.0f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            view[column * 4 + row] = flip[row] * rotation.at<float>(row, column);
        }
        view[12 + row] = flip[row] * tvec_f.at<float>(row);
    }
    return view;
}

}  // namespace

std::vector<kvn_projector_calibration::t_point> kvn_projector_calibration::positioned_points(
    const t_selection& selection) {
    std::vector<t_point> points;
    for (const auto& [index, vertex] : selection) {
        if (vertex.is_positioned != 0) points.push_back({vertex.p2D_x, vertex.p2D_y, vertex.position});
    }
    return points;
}

int kvn_projector_calibration::count_positioned(const t_selection& selection) {
    return static_cast<int>(positioned_points(selection).size());
}

// The z values are compared exactly, so 0 and 0.001 together are not planar. A shared z of 0.05 is
// planar, 0.5 is not, and an empty list counts as planar.
bool kvn_projector_calibration::is_planar(const std::vector<t_point>& points) {
    std::set<float> z_values;
    for (const t_point& point : points) z_values.insert(point.position.z);
    if (z_values.size() > 1) return false;
    return z_values.empty() || !(static_cast<double>(*z_values.begin()) > 0.1);
}

kvn_projector_calibration::t_result kvn_projector_calibration::solve(const std::vector<t_point>& points, int width,
                                                                     int height) {
    t_result result;
    result.planar = is_planar(points);
    std::vector<cv::Point2f> image_points;
    std::vector<cv::Point3f> object_points;
    for (const t_point& point : points) {
        // p2D is a fraction of the image with y up, while OpenCV counts pixels from the top: at
        // 1920 x 1080, (0.5, 0.25) becomes (960, 810).
        image_points.emplace_back(static_cast<float>(width) * point.p2D_x,
                                  (1.0f - point.p2D_y) * static_cast<float>(height));
        // Without a starting camera matrix calibrateCamera accepts only a flat target at z 0, so
        // the small shared z that is_planar lets through is flattened.
        object_points.emplace_back(point.position.x, point.position.y, result.planar ? 0.0f : point.position.z);
    }
    try {
        cv::Mat camera = cv::Mat::zeros(3, 3, CV_64F);
        int flags = 0;
        if (!result.planar) {
            KVN_INFO(
                "M005: Positioned vertices are not planar. Use planar points at '0' in the z-axis for a better "
                "calibration result.");
            // Points with depth need a starting camera matrix. At 1920 x 1080 it has focal length
            // 1920 and centre (960, 540); the halves are integer divisions. Equal focal lengths
            // with CALIB_FIX_ASPECT_RATIO keep the pixels square.
            const double focal = static_cast<float>(std::max(width, height));
            camera.at<double>(0, 0) = focal;
            camera.at<double>(0, 2) = width / 2;
            camera.at<double>(1, 1) = focal;
            camera.at<double>(1, 2) = height / 2;
            camera.at<double>(2, 2) = 1.0;
            flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_ASPECT_RATIO;
        }
        cv::Mat distortion = cv::Mat::zeros(1, 4, CV_32F);
        std::vector<cv::Mat> rvecs;
        std::vector<cv::Mat> tvecs;
        const cv::TermCriteria criteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 30, DBL_EPSILON);
        cv::calibrateCamera(std::vector<std::vector<cv::Point3f>>{object_points},
                            std::vector<std::vector<cv::Point2f>>{image_points}, cv::Size(width, height), camera,
                            distortion, rvecs, tvecs, flags, criteria);

        // One view went in, so the pose is entry 0.
        const kvn_mat4 view = gl_view_from(rvecs.at(0), tvecs.at(0));
        // The x and y scales of the projection (P[0] and P[5]).
        const float scale_x = static_cast<float>(camera.at<double>(0, 0)) / static_cast<float>(camera.at<double>(0, 2));
        const float scale_y = static_cast<float>(camera.at<double>(1, 1)) / static_cast<float>(camera.at<double>(1, 2));
        // Focal length over centre gives the scales: 1920 with centre (960, 540) makes 2 and about
        // 3.556, thus an aspect of about 1.778 and a vertical field of view of about 31.4 degrees.
        result.aspect = scale_y / scale_x;
        result.fov = static_cast<float>(2.0 * std::atan(1.0f / scale_y) * 180.0 / 3.141592653589793);

        // The inverse view maps camera space to the scene, so its translation column is the eye,
        // and the point three units down the viewing axis becomes the target.
        const kvn_mat4 inverse = mat4_inverse(view);
        result.eye = {inverse[12], inverse[13], inverse[14]};
        result.target = {0.0f, 0.0f, -3.0f};
        result.target.transform(inverse.data());
        // The second row of the view's rotation is the camera's up direction in the scene, at
        // indices 1, 5 and 9 in column-major order.
        const float up_length = std::sqrt(view[1] * view[1] + view[5] * view[5] + view[9] * view[9]);
        result.up = {view[1] / up_length, view[5] / up_length, view[9] / up_length};
    } catch (const cv::Exception& e) {
        result.error = e.what();
        return result;
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    // calibrateCamera can return without an exception and still yield NaN or infinite numbers, so
    // solved is set only after this test.
    if (!finite(result.eye) || !finite(result.target) || !finite(result.up) || !std::isfinite(result.fov) ||
        !std::isfinite(result.aspect) || !(result.fov > 0.0f) || !(result.aspect > 0.0f)) {
        result.error = "the calibration gave no finite projector pose";
        return result;
    }
    result.solved = true;
    return result;
}

kvn_mat4 kvn_projector_calibration::projection(float fov, float aspect) {
    // fov is in degrees and must be above 0, or the divisions below have a zero divisor. With fov
    // 90 and aspect 2, t is 1, m[0] is 0.5 and m[5] is 1.
    const float t = std::tan(fov * 0.017453292f * 0.5f);
    kvn_mat4 m{};
    m[0] = 1.0f / (t * aspect);
    m[5] = 1.0f / t;
    m[10] = -1.0004f;  // -(500 + 0.1) / (500 - 0.1)
    m[11] = -1.0f;
    m[14] = -0.20004f;  // -(2 x 500 x 0.1) / (500 - 0.1)
    return m;
}

wxString kvn_projector_calibration::not_enough_caption() { return translate("Not enough vertices selected"); }

wxString kvn_projector_calibration::not_enough_text(std::size_t selected, int positioned) {
    // The type behind size_t differs between platforms, so the count is cast to match %llu.
    return translate("For calibration you need to select and position at least four vertices\n\n") +
           translate("Selected") + ": " + wxString::Format("%llu", static_cast<unsigned long long>(selected)) + "\n" +
           translate("Positioned (green)") + ": " + wxString::Format("%d", positioned) + "\n";
}
