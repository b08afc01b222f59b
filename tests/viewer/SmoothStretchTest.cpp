/*
 * Checks a smooth image scaler three ways: its integer weights on their own, its pictures against
 * a slow floating-point reference built here, and its runs on helper threads, which can be
 * finished or cancelled. Noise pictures come from fixed seeds, so a failure repeats with the same
 * input. Smooth makes a whole picture in one call, and its result without helpers is the yardstick
 * for the later tests of rectangles and threads. Targets start filled with one marker value, which
 * tells pixels nobody wrote from written ones.
 */
#include "viewer/SmoothStretch.h"

#include "kit/BandWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The top byte is 0x5A while Bgr leaves it 0, so no colour built from channels of 0 to 255 can
// equal this marker.
constexpr uint32_t kUntouched = 0x5A3C7E11;

// Channels must lie in 0 to 255: nothing is masked here, so a larger value would spill into the
// next channel.
uint32_t Bgr(int blue, int green, int red) { return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16; }
int Channel(uint32_t pixel, int c) { return static_cast<int>((pixel >> (8 * c)) & 0xFF); }

// Rows follow each other without padding, so the stride handed to the scaler is the width itself.
// View points into pixels: the image must stay alive and keep its size while a stretch runs on it.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    Image(int width, int height, uint32_t fill = kUntouched)
        : width(width), height(height), pixels(static_cast<size_t>(width) * height, fill)
    {
    }
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    viewer::PixelView View() { return viewer::PixelView{pixels.data(), width, height, width}; }
};

Image Noise(int width, int height, uint32_t seed)
{
    Image image(width, height);
    for (uint32_t& value : image.pixels) {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, so the sequence is the same on each run.
        seed = seed * 1664525u + 1013904223u;
        value = seed; // the fourth byte too: it must not leak into the picture
    }
    return image;
}

// The picture of a whole `source` stretched onto a `width` x `height` target.
Image Smooth(Image& source, int width, int height, kit::BandWorkers* workers = nullptr)
{
    Image target(width, height);
    viewer::StretchSmooth(target.View(), RECT{0, 0, width, height}, source.pixels.data(), source.width, POINT{0, 0},
        SIZE{source.width, source.height}, workers);
    return target;
}

// The weights of one axis the plain way, in floating point: the covered share of each source pixel
// when reducing, the two nearest centres when enlarging.
std::vector<std::vector<double>> ReferenceWeights(int s, int d)
{
    // One row per target pixel and one column per source pixel. Unused source pixels keep weight
    // 0, so the reference can simply sum over the whole source.
    std::vector<std::vector<double>> weights(static_cast<size_t>(d), std::vector<double>(static_cast<size_t>(s), 0.0));
    for (int i = 0; i < d; ++i) {
        auto& w = weights[static_cast<size_t>(i)];
        if (d >= s) {
            // Pixel centres are mapped back to the source. For 2 onto 4 the positions are -0.25,
            // 0.25, 0.75 and 1.25: the outer two are held to the edge pixels, and 0.25 gives the
            // weights 0.75 and 0.25. With equal sizes the position is i itself, so each pixel is
            // copied.
            const double position = (i + 0.5) * s / d - 0.5;
            if (position <= 0) {
                w[0] = 1;
            } else if (position >= s - 1) {
                w[static_cast<size_t>(s) - 1] = 1;
            } else {
                const int left = static_cast<int>(std::floor(position));
                w[static_cast<size_t>(left)] = 1 - (position - left);
                w[static_cast<size_t>(left) + 1] = position - left;
            }
        } else {
            // Target pixel i covers the source span from low to high. For 3 onto 2, pixel 0 covers
            // 0 to 1.5: overlaps of 1, 0.5 and 0, times 2/3, give weights of 2/3, 1/3 and 0.
            const double low = static_cast<double>(i) * s / d, high = static_cast<double>(i + 1) * s / d;
            for (int j = 0; j < s; ++j) w[static_cast<size_t>(j)] = std::max(0.0, std::min(j + 1.0, high) - std::max<double>(j, low)) * d / s;
        }
    }
    return weights;
}

Image Reference(const Image& source, int width, int height)
{
    const auto across = ReferenceWeights(source.width, width);
    const auto down = ReferenceWeights(source.height, height);
    Image target(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int value[3];
            for (int c = 0; c < 3; ++c) {
                // Both axes are summed before the single rounding below, so the reference carries
                // no rounding error from one axis into the other.
                double sum = 0;
                for (int sy = 0; sy < source.height; ++sy)
                    for (int sx = 0; sx < source.width; ++sx)
                        sum += down[y][sy] * across[x][sx] *
                            Channel(source.pixels[static_cast<size_t>(sy) * source.width + sx], c);
                value[c] = static_cast<int>(std::floor(sum + 0.5));
            }
            target.At(x, y) = Bgr(value[0], value[1], value[2]);
        }
    return target;
}

// The largest difference of any channel; -1 where a fourth byte is set.
int LargestDifference(const Image& a, const Image& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if ((a.pixels[i] >> 24) != 0 || (b.pixels[i] >> 24) != 0) return -1;
        for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(Channel(a.pixels[i], c) - Channel(b.pixels[i], c)));
    }
    return largest;
}

TEST(SmoothStretch, EveryPixelsWeightsAddUpToOneOverSourcePixelsInRange)
{
    for (int s : {1, 2, 3, 7, 100, 1913}) {
        for (int d : {1, 2, 5, 64, 99, 101, 300, 1912}) {
            const viewer::SmoothTaps taps = viewer::MakeSmoothTaps(s, d);
            for (int i = 0; i < d; ++i) {
                int sum = 0;
                // The weights of target pixel i start at offset[i]; the k-th belongs to source
                // pixel first[i] + k.
                for (int k = 0; k < taps.Count(i); ++k) sum += taps.weights[static_cast<size_t>(taps.offset[i] + k)];
                // The sum is compared as an integer, without tolerance: one unit too few or too
                // many fails.
                ASSERT_EQ(viewer::kSmoothWeightOne, sum) << s << " onto " << d << " at " << i;
                ASSERT_GE(taps.first[i], 0);
                ASSERT_LE(taps.first[i] + taps.Count(i), s) << s << " onto " << d << " at " << i;
                if (i > 0) {
                    ASSERT_GE(taps.first[i], taps.first[i - 1]);
                }
            }
        }
    }
}

TEST(SmoothStretch, GivesTheAreaMeansAndTheLinearValuesOfTheReference)
{
    struct Case {
        const char* name;
        int sourceWidth, sourceHeight, width, height;
        int tolerance; // 0: exactly the reference, rounded half up
    };
    const Case cases[] = {
        {"identity", 13, 9, 13, 9, 0},
        {"2:1 reduction: the mean of each 2 x 2", 16, 10, 8, 5, 0},
        {"3:1 reduction: the mean of each 3 x 3", 18, 12, 6, 4, 0},
        {"2:1 across only", 16, 5, 8, 5, 0},
        {"1:2 enlargement: quarters between centres", 4, 3, 8, 6, 0},
        {"to one pixel: the mean of all", 7, 5, 1, 1, 1},
        {"from one pixel", 1, 1, 9, 4, 0},
        {"from one row", 6, 1, 11, 3, 1},
        {"odd reduction", 37, 29, 11, 7, 1},
        {"odd enlargement", 7, 5, 23, 17, 1},
        {"reduced across, enlarged down", 31, 4, 9, 13, 1},
        {"near 1:1, reduced", 101, 67, 95, 63, 1},
        {"near 1:1, enlarged", 95, 63, 101, 67, 1},
    };
    // Each case gets noise of its own, yet the same noise on each run.
    uint32_t seed = 7;
    for (const Case& c : cases) {
        Image source = Noise(c.sourceWidth, c.sourceHeight, seed++);
        const Image made = Smooth(source, c.width, c.height);
        EXPECT_GE(c.tolerance, LargestDifference(Reference(source, c.width, c.height), made)) << c.name;
    }

    // Known values: 0 and 255 enlarged four times across: 0, then a quarter, three quarters, 255.
    Image pair(2, 1);
    pair.At(0, 0) = Bgr(0, 0, 0);
    pair.At(1, 0) = Bgr(255, 100, 4);
    // The inner pixels take 1/4 and 3/4 of the right one: 63.75 and 191.25 become 64 and 191, 100
    // gives 25 and 75, and 4 gives 1 and 3.
    const Image four = Smooth(pair, 4, 1);
    EXPECT_EQ((std::vector<uint32_t>{Bgr(0, 0, 0), Bgr(64, 25, 1), Bgr(191, 75, 3), Bgr(255, 100, 4)}), four.pixels);
    // And halved: the mean, .5 rounded up.
    EXPECT_EQ(Bgr(128, 50, 2), Smooth(pair, 1, 1).pixels[0]);
    // A third of 1 + 2 + 4 is 2.33: 2.
    Image three(3, 1);
    // Green is 34 / 3 = 11.33 and red 604 / 3 = 201.33, so both round down to 11 and 201.
    three.At(0, 0) = Bgr(1, 10, 200);
    three.At(1, 0) = Bgr(2, 11, 201);
    three.At(2, 0) = Bgr(4, 13, 203);
    EXPECT_EQ(Bgr(2, 11, 201), Smooth(three, 1, 1).pixels[0]);
}

TEST(SmoothStretch, AConstantImageStaysConstantAtEverySize)
{
    Image grey(37, 23, Bgr(17, 130, 254));
    // Sizes one below and one above the source give the most uneven weights, where a rounding slip
    // would show as a changed shade.
    for (SIZE size : {SIZE{1, 1}, SIZE{5, 3}, SIZE{36, 22}, SIZE{37, 23}, SIZE{38, 24}, SIZE{200, 91}}) {
        const Image made = Smooth(grey, size.cx, size.cy);
        for (uint32_t pixel : made.pixels) ASSERT_EQ(Bgr(17, 130, 254), pixel) << size.cx << "x" << size.cy;
    }
}

TEST(SmoothStretch, WritesTheDestinationFromTheSourceRectangleAndNothingElse)
{
    // Part of a source onto part of a larger target, on helpers: the same pixels as the part on its
    // own, and the target untouched around the destination.
    Image source = Noise(300, 200, 11);
    // The part ends at 250, 180 inside the 300 x 200 source, so there are foreign pixels on all
    // four sides. Reading across its edge would change the result against the cut-out copy.
    const POINT origin{40, 30};
    const SIZE part{210, 150};
    Image alone(part.cx, part.cy);
    for (int y = 0; y < part.cy; ++y)
        for (int x = 0; x < part.cx; ++x) alone.At(x, y) = source.At(origin.x + x, origin.y + y);
    kit::BandWorkers workers(3);
    // The first size reduces the part on both axes, the second enlarges it.
    for (SIZE size : {SIZE{97, 71}, SIZE{400, 290}}) {
        // With the destination at 10, 5 this leaves a border of 10 left, 20 right, 5 above and 15
        // below.
        Image target(size.cx + 30, size.cy + 20);
        const RECT destination{10, 5, 10 + size.cx, 5 + size.cy};
        viewer::StretchSmooth(target.View(), destination, source.pixels.data(), source.width, origin, part, &workers);
        const Image expected = Smooth(alone, size.cx, size.cy);
        int wrong = 0;
        for (int y = 0; y < target.height; ++y)
            for (int x = 0; x < target.width; ++x) {
                const bool inside = x >= destination.left && x < destination.right && y >= destination.top &&
                    y < destination.bottom;
                const uint32_t want = inside ? expected.pixels[static_cast<size_t>(y - 5) * size.cx + (x - 10)] : kUntouched;
                wrong += target.At(x, y) != want;
            }
        EXPECT_EQ(0, wrong) << size.cx << "x" << size.cy;
    }
}

TEST(SmoothStretch, HelpersMakeTheSameBytesAsOneThreadAndTellWhenTheyAreDone)
{
    Image source = Noise(1600, 900, 3);
    const Image alone = Smooth(source, 1700, 950);
    kit::BandWorkers workers(3);
    EXPECT_EQ(alone.pixels, Smooth(source, 1700, 950, &workers).pixels);

    Image target(1700, 950);
    // Atomic because the helpers raise it while this thread polls it.
    std::atomic<int> told{0};
    viewer::SmoothStretch stretch;
    stretch.Start(target.View(), RECT{0, 0, 1700, 950}, source.pixels.data(), source.width, POINT{0, 0},
        SIZE{1600, 900}, &workers, [&told] { ++told; });
    // The helpers may be through already, so this relies on Running staying true until Finish is
    // called.
    EXPECT_TRUE(stretch.Running());
    while (told == 0) ::Sleep(1); // made by the helpers alone
    stretch.Finish();
    EXPECT_FALSE(stretch.Running());
    // Still one: Finish must not report the end a second time.
    EXPECT_EQ(1, told.load());
    EXPECT_EQ(alone.pixels, target.pixels);
}

TEST(SmoothStretch, ACancelledPictureIsNoLongerWrittenOnceCancelReturns)
{
    Image source = Noise(1920, 1080, 5);
    // The complete picture, needed to tell a run that was cut short from one that ended before
    // Cancel.
    const Image whole = Smooth(source, 3000, 1700);
    kit::BandWorkers workers(2);
    viewer::SmoothStretch stretch;
    Image target(3000, 1700);
    int cutShort = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Clears the last attempt's pixels, which could otherwise make a cut-short picture look
        // complete.
        std::fill(target.pixels.begin(), target.pixels.end(), kUntouched);
        // This counter dies with each round while stretch lives on, so Cancel must also have ended
        // any use of the callback.
        std::atomic<int> told{0};
        stretch.Start(target.View(), RECT{0, 0, 3000, 1700}, source.pixels.data(), source.width, POINT{0, 0},
            SIZE{1920, 1080}, &workers, [&told] { ++told; });
        stretch.Cancel();
        EXPECT_FALSE(stretch.Running());
        // A helper still at work would change the target during the sleep and so differ from this
        // copy.
        const std::vector<uint32_t> atCancel = target.pixels;
        ::Sleep(30);
        EXPECT_EQ(atCancel, target.pixels) << "written after Cancel returned";
        // Counts only when the end was not reported and pixels are missing; a Cancel that came too
        // late proves nothing.
        if (told == 0 && target.pixels != whole.pixels) ++cutShort;
    }
    // Timing decides how far each run gets, so one cut-short run in five is enough.
    EXPECT_GT(cutShort, 0) << "no cancellation came before the end";
    // The same object makes the next picture whole.
    stretch.Start(target.View(), RECT{0, 0, 3000, 1700}, source.pixels.data(), source.width, POINT{0, 0},
        SIZE{1920, 1080}, &workers, nullptr);
    // Without a callback, Finish is the only sign that the picture is complete.
    stretch.Finish();
    EXPECT_EQ(whole.pixels, target.pixels);
}

} // namespace
