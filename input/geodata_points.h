// The bed points of `geodata` as its description reads them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Reads the open bed-point file `fp` (`name` in messages) as its description
// says, handing each point's x, y and z, scaled and shifted by F 225, to
// `store`; the number of points. Damage, a value beyond the engine's range
// of coordinates or levels, or a file without a point is refused (-6),
// naming the line. The one reading of the file for every use of its points.
long ReadGeodataPoints(FILE* fp, const std::string& name, const std::function<void(const double*)>& store);
