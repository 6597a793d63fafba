/*
 * Converts a planar 4:2:0 frame into opaque 32-bit pixels. The U and V planes follow the luma
 * plane, each a quarter of its size rounded up. Each output row reads one luma row and the chroma
 * row it shares with its neighbour row.
 */
#include "yuv_frame.h"

#include <algorithm>
#include <cstddef>

namespace calm {

namespace {

std::uint32_t clamp_byte(int v)
{
    return static_cast<std::uint32_t>(std::clamp(v, 0, 255));
}

} // namespace

void yuv420_to_rgb32(const unsigned char* frame, int width, int height, std::uint32_t* out)
{
    // Rounded up, so an odd width of 5 still has 3 chroma columns, and pixel x=4 reads column 2.
    const int chroma_width = (width + 1) / 2;
    const int chroma_height = (height + 1) / 2;
    const unsigned char* luma = frame;
    const unsigned char* u_plane = luma + static_cast<std::size_t>(width) * height;
    const unsigned char* v_plane = u_plane + static_cast<std::size_t>(chroma_width) * chroma_height;
    // Fixed point with 16 fractional bits.
    for (int y = 0; y < height; ++y) {
        const unsigned char* u_row = u_plane + static_cast<std::size_t>(y / 2) * chroma_width;
        const unsigned char* v_row = v_plane + static_cast<std::size_t>(y / 2) * chroma_width;
        const unsigned char* y_row = luma + static_cast<std::size_t>(y) * width;
        std::uint32_t* o = out + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Coefficients are scaled by 65536, and 32768 rounds to nearest before the shift. Y=16
            // with U=V=128 gives 0 for all three channels, and Y=235 gives 255.
            const int c = 76309 * (y_row[x] - 16);
            const int d = u_row[x / 2] - 128;
            const int e = v_row[x / 2] - 128;
            const int r = (c + 104597 * e + 32768) >> 16;
            const int g = (c - 25675 * d - 53279 * e + 32768) >> 16;
            const int b = (c + 132201 * d + 32768) >> 16;
            o[x] = 0xff000000u | clamp_byte(r) << 16 | clamp_byte(g) << 8 | clamp_byte(b);
        }
    }
}

} // namespace calm
