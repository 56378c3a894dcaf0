// The launcher's icon: a road running to the setting sun, drawn pixel by
// pixel into an image with alpha so it looks the same at every size.
#include "art.h"

#include <algorithm>
#include <cmath>

#include <wx/icon.h>
#include <wx/image.h>

namespace {

struct Rgb {
    unsigned char r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
    auto m = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(std::lround(x + (y - x) * t));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

}  // namespace

wxBitmap AppIconBitmap(int size) {
    wxImage image(size, size);
    image.InitAlpha();
    const double n = size;
    const double radius = 0.18 * n;
    const double horizon = 0.40;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            // Rounded corners: the distance past the corner circle fades out.
            const double cx = std::clamp(px, radius, n - radius);
            const double cy = std::clamp(py, radius, n - radius);
            const double outside = std::hypot(px - cx, py - cy) - radius;
            const double alpha = std::clamp(0.5 - outside, 0.0, 1.0);

            const double u = px / n, v = py / n;
            Rgb c;
            // The sun sits on the horizon, as in the installed icon.
            const double sun = std::hypot(u - 0.5, v - horizon) / 0.16;
            if (v < horizon && sun < 1.0) {
                c = sun < 0.75 ? Rgb{255, 240, 160} : Rgb{255, 216, 74};
            } else if (v < horizon) {
                c = Mix({58, 32, 96}, {250, 150, 60}, v / horizon);  // dusk to sunset
            } else {
                const double t = (v - horizon) / (1.0 - horizon);  // 0 at the horizon
                const double half = 0.03 + 0.44 * t;
                const double d = std::fabs(u - 0.5);
                if (d < half) {
                    c = {64, 68, 74};  // tarmac
                    if (d > half * 0.86) c = {235, 235, 235};  // edge lines
                    // Centre dashes, shorter towards the horizon.
                    const double along = 1.0 / (t + 0.12);
                    if (d < half * 0.07 && std::fmod(along, 1.6) < 0.8) c = {250, 210, 40};
                } else {
                    c = Mix({40, 110, 50}, {70, 150, 70}, t);  // verge
                }
            }
            image.SetRGB(x, y, c.r, c.g, c.b);
            image.SetAlpha(x, y, static_cast<unsigned char>(std::lround(alpha * 255)));
        }
    }
    return wxBitmap(image);
}

wxIconBundle AppIcons() {
    wxIconBundle bundle;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        wxIcon icon;
        icon.CopyFromBitmap(AppIconBitmap(size));
        bundle.AddIcon(icon);
    }
    return bundle;
}
