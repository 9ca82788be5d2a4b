// make-texture: draws the background photograph, a fine pale green speckled texture.
//
//   make-texture WIDTH HEIGHT OUT.ppm
//
// The texture is a soft mottle at two scales, a fine grain on every pixel and scattered small
// speckles, darker and a few lighter ones, all as changes of lightness of one pale green. Its mean
// colour is then set to exactly (192, 240, 192). The same arguments always give the same pixels:
// the random numbers come from a fixed seed and are turned into numbers here, not by the library's
// distributions, whose results differ between libraries.

#include "files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::array<double, 3> mean_colour{192.0, 240.0, 192.0};
// How much one step of lightness moves each channel: green, near its top, moves less.
constexpr std::array<double, 3> lightness_weight{1.0, 0.55, 1.0};

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}
    double uniform() { return static_cast<double>(engine_()) / 4294967296.0; }  // [0, 1)
    double centred() { return uniform() * 2.0 - 1.0; }                            // [-1, 1)

private:
    std::mt19937 engine_;
};

// Smooth noise of one scale: random values on a grid, blended with a smoothstep.
class ValueNoise {
public:
    ValueNoise(int width, int height, double cell, Random& random)
        : cell_(cell), columns_(static_cast<int>(width / cell) + 2), rows_(static_cast<int>(height / cell) + 2) {
        grid_.resize(static_cast<std::size_t>(columns_ * rows_));
        for (double& v : grid_) v = random.centred();
    }
    double at(double x, double y) const {
        const double gx = x / cell_, gy = y / cell_;
        const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
        const double fx = smooth(gx - ix), fy = smooth(gy - iy);
        const double top = lerp(node(ix, iy), node(ix + 1, iy), fx);
        const double bottom = lerp(node(ix, iy + 1), node(ix + 1, iy + 1), fx);
        return lerp(top, bottom, fy);
    }

private:
    static double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
    static double lerp(double a, double b, double t) { return a + (b - a) * t; }
    double node(int x, int y) const { return grid_[static_cast<std::size_t>(y * columns_ + x)]; }

    double cell_;
    int columns_, rows_;
    std::vector<double> grid_;
};

std::vector<double> lightness(int width, int height) {
    Random random(20240611);
    const ValueNoise mottle(width, height, 48.0, random);
    const ValueNoise cloud(width, height, 9.0, random);
    std::vector<double> d(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            d[static_cast<std::size_t>(y * width + x)] =
                5.0 * mottle.at(x, y) + 3.5 * cloud.at(x, y) + 7.0 * random.centred();

    // Speckles: small soft dots, most of them darker.
    const int speckles = width * height / 28;
    for (int i = 0; i < speckles; ++i) {
        const double cx = random.uniform() * width, cy = random.uniform() * height;
        const double radius = 0.6 + 1.1 * random.uniform() * random.uniform();
        const double depth = random.uniform() < 0.8 ? -(18.0 + 26.0 * random.uniform()) : 10.0 + 8.0 * random.uniform();
        const int x0 = std::max(0, static_cast<int>(cx - radius - 1)), x1 = std::min(width - 1, static_cast<int>(cx + radius + 1));
        const int y0 = std::max(0, static_cast<int>(cy - radius - 1)), y1 = std::min(height - 1, static_cast<int>(cy + radius + 1));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double cover = std::clamp(radius + 0.5 - r, 0.0, 1.0);
                d[static_cast<std::size_t>(y * width + x)] += depth * cover;
            }
    }
    return d;
}

std::vector<std::uint8_t> texture(int width, int height) {
    const std::vector<double> d = lightness(width, height);
    std::vector<std::uint8_t> rgb(d.size() * 3);
    // Clamping at 255 pulls the mean down a little; a few rounds of shifting put it back.
    std::array<double, 3> shift{0.0, 0.0, 0.0};
    for (int round = 0; round < 4; ++round) {
        std::array<double, 3> sum{0.0, 0.0, 0.0};
        for (std::size_t i = 0; i < d.size(); ++i)
            for (std::size_t c = 0; c < 3; ++c) {
                const double v = std::clamp(mean_colour[c] + shift[c] + lightness_weight[c] * d[i], 0.0, 255.0);
                rgb[3 * i + c] = static_cast<std::uint8_t>(std::lround(v));
                sum[c] += rgb[3 * i + c];
            }
        for (std::size_t c = 0; c < 3; ++c) shift[c] += mean_colour[c] - sum[c] / static_cast<double>(d.size());
    }
    return rgb;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make-texture WIDTH HEIGHT OUT.ppm\n");
        return 2;
    }
    try {
        const int width = std::stoi(argv[1]), height = std::stoi(argv[2]);
        if (width <= 0 || height <= 0) throw std::runtime_error("the size must be positive");
        const std::string header = "P6\n" + std::to_string(width) + ' ' + std::to_string(height) + "\n255\n";
        tools::Bytes ppm(header.begin(), header.end());
        const std::vector<std::uint8_t> rgb = texture(width, height);
        ppm.insert(ppm.end(), rgb.begin(), rgb.end());
        tools::write_file(argv[3], ppm);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-texture: %s\n", e.what());
        return 1;
    }
}
