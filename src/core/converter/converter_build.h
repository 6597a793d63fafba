#pragma once
// What the converter's banner says of how it was built, as far as the
// program's choices depend on it. ffmpeg prints its configure options with
// every run that shows the banner (the probe is one):
//
//   configuration: --prefix=/usr ... --enable-libx264 --enable-libx265 ...
//
// A build made with --disable-everything or --disable-encoders holds only the
// encoders its --enable-encoder= lists name; an encoder of an outside library
// (libx265, libvpx-vp9) needs that library's --enable-libx265, --enable-libvpx
// as well.

#include <string>
#include <string_view>

namespace calm {

// The options after "configuration:" on the banner's line; empty when the
// text holds no such line.
std::string converter_configuration(std::string_view output);

// Whether a converter built with these options has the encoder of this
// name ("libx265", "libvpx-vp9", "mpeg4"). An empty configuration says
// nothing, and then the answer is yes: the converter will tell.
bool has_encoder(std::string_view configuration, std::string_view encoder);

} // namespace calm
