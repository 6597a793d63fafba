#pragma once
// The corrections as the transform pass reads them: vid.stab's older
// transforms format, one line per frame,
//
//   # frame x y alpha zoom extra
//   0 -3.141593 2.500000 0.001200000 6.500000 0
//
// applied as they stand when the pass runs with
// relative=0:smoothing=0:optzoom=0:zoom=0: output point p shows the source
// point c + z R(alpha) (p - c) - (x, y), c the frame's centre, z = 1 -
// zoom / 100. Line k is frame k's whatever its number; the last line serves
// any frames beyond. No line may be empty (the filter then fails to start).
// Numbers are written in the C locale's form whatever the user's.

#include "correction.h"

#include <string>
#include <vector>

namespace calm {

std::string format_transforms_file(const std::vector<Correction>& corrections);

} // namespace calm
