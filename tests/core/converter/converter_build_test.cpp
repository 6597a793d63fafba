/*
 * Tests two helpers that read an ffmpeg build. converter_configuration pulls the configure line
 * out of the converter's printed output, and has_encoder decides from that line whether a named
 * encoder is present. Two sample configurations feed a table of encoder queries: a distribution
 * build that enables libraries, and a lean cross-build that lists its encoders by name. A second
 * table feeds whole outputs and the configuration each should yield.
 */
#include "core/converter/converter_build.h"

#include <gtest/gtest.h>
#include <string>

namespace calm {
namespace {

// Debian 12's ffmpeg, as its banner prints it (shortened in the middle).
const std::string debian =
    "--prefix=/usr --extra-version=0+deb12u1 --toolchain=hardened --enable-gpl "
    "--enable-libaom --enable-libdav1d --enable-libmp3lame --enable-libopus --enable-libsvtav1 "
    "--enable-libvidstab --enable-libvpx --enable-libx265 --enable-libx264 --enable-shared";
// A build that names what it holds.
const std::string lean =
    "--enable-cross-compile --target-os=mingw32 --enable-gpl --disable-everything "
    "--enable-libvidstab --enable-libx264 --enable-libvpx "
    "--enable-encoder=libx264,libvpx_vp9,mpeg4,aac --enable-decoder=h264,hevc";

// The expectations are these. A library encoder needs its --enable-lib flag. A hyphen in the asked
// name matches an underscore in an --enable-encoder list. After --disable-everything only listed
// encoders count, and even then a listed library encoder needs its library. --disable-encoder=
// removes one encoder, and a later --enable-encoders undoes --disable-encoders. An empty
// configuration, as when no banner was seen, counts every encoder as present.
TEST(ConverterBuild, WhichEncodersABuildHas)
{
    // Each row names the configuration, the encoder asked for and whether has_encoder must report
    // it.
    const struct
    {
        const char* shows;
        std::string configuration;
        const char* encoder;
        bool has;
    } cases[] = {
        {"Debian's: every library it names", debian, "libx265", true},
        {"Debian's: the hyphen of the encoder's name", debian, "libvpx-vp9", true},
        {"Debian's: a built-in encoder", debian, "mpeg2video", true},
        {"Debian's: a library it does not name", debian, "libkvazaar", false},
        {"lean: a library encoder it lists", lean, "libx264", true},
        {"lean: listed as libvpx_vp9", lean, "libvpx-vp9", true},
        {"lean: a library it was built without", lean, "libx265", false},
        {"lean: a built-in encoder it lists", lean, "mpeg4", true},
        {"lean: a built-in encoder it leaves out", lean, "mpeg2video", false},
        {"lean: a decoder's name is no encoder", lean, "hevc", false},
        {"a listed encoder whose library is off", "--disable-everything --enable-encoder=libx265",
         "libx265", false},
        {"an encoder taken out by name", "--enable-libx265 --disable-encoder=libx265", "libx265",
         false},
        {"encoders turned on again after --disable-encoders",
         "--disable-encoders --enable-encoders", "mpeg2video", true},
        {"a banner that did not say: assumed there", "", "libx265", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(has_encoder(c.configuration, c.encoder), c.has);
    }
}

// The expected value is the text after a line that starts, past its indent, with configuration:,
// with the trailing blank and carriage return dropped. Output without such a line gives an empty
// string, and so does a metadata comment that holds configuration: only further along its line.
TEST(ConverterBuild, TheConfigurationComesFromTheBannerOnly)
{
    const struct
    {
        const char* shows;
        const char* output;
        const char* configuration;
    } cases[] = {
        {"the banner's line",
         "ffmpeg version 5.1.9 Copyright (c) 2000-2026 the FFmpeg developers\n"
         "  built with gcc 12 (GCC)\n"
         "  configuration: --enable-gpl --enable-libx264\n"
         "  libavutil      57. 28.100 / 57. 28.100\n",
         "--enable-gpl --enable-libx264"},
        {"Windows' line breaks", "ffmpeg version 5.1\r\n  configuration: --disable-everything \r\n",
         "--disable-everything"},
        {"no banner", "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from 'a.mp4':\n", ""},
        {"a file's tag that looks like one",
         "ffmpeg version 5.1\nInput #0, mov, from 'a.mov':\n  Metadata:\n"
         "    comment         : configuration: --enable-libx265\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(converter_configuration(c.output), c.configuration);
    }
}

} // namespace
} // namespace calm
