#pragma once
// A raw 4:2:0 frame as the converter writes it (planes Y, U, V one after the
// other) turned into 0xffRRGGBB pixels, row by row, for the view to paint.

#include <cstdint>

namespace calm {

// Limited-range BT.601, the converter's default for frames it scales down.
// `out` holds width * height pixels.
void yuv420_to_rgb32(const unsigned char* frame, int width, int height, std::uint32_t* out);

} // namespace calm
