#pragma once
// The steady preview's two converter runs. The first decodes the loop's
// window of the source once, scales it down to the preview's size and
// analyses those small frames as it writes them out raw; the second runs
// the transform on them. Both passes see the same frames, so the transforms
// (in pixels of the analysed frames) fit, and both halves share one size.
//
//   client.exe -ss 00:00:03.00 -t 00:00:04.00 -i "<source>" -an -sn -dn
//       -frames:v 1006 -y -vf scale=214:120,format=yuv420p,vidstabdetect=...:result=calm.trf
//       -f rawvideo "<folder>before.yuv"
//   client.exe -f rawvideo -pix_fmt yuv420p -video_size 214x120 -i "<folder>before.yuv"
//       -y -vf vidstabtransform=input=calm.trf:smoothing=10,unsharp=5:5:1.0:5:5:0.0
//       -pix_fmt yuv420p -f rawvideo "<folder>after.yuv"
//
// The filters are the job's (vidstab_filters.h): the same even crop and
// planar conversion in front, the same parameters, zoom, borders, tripod and
// camera path; with the steady path, the path is planned between the runs.
// vid.stab keeps planar frames throughout; the view converts them itself.

#include "core/converter/command_line.h"
#include "core/media/media_info.h"
#include "core/settings/parameters.h"
#include "loop_plan.h"

#include <string>

namespace calm {

CommandLine loop_analysis_command(const std::string& program, const MediaInfo& media,
                                  const Parameters& parameters, const LoopWindow& window,
                                  const LoopSize& size, const std::string& before_file);

CommandLine loop_transform_command(const std::string& program, const Parameters& parameters,
                                   const LoopSize& size, const std::string& before_file,
                                   const std::string& after_file);

// The frame rate of the first video stream the converter wrote, from its
// description of the output, the last one it prints:
//   Output #0, rawvideo, to '/run/user/1000/calmora-1/before.yuv':
//     Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p(progressive),
//         214x120 [SAR 1:1 DAR 107:60], q=2-31, 9246 kb/s, 29.97 fps, 29.97 tbn
// Zero when the text holds no such rate.
double output_frame_rate(const std::string& text);

} // namespace calm
