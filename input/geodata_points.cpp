#include "input/geodata_points.h"

#include <cmath>
#include <cstdio>

#include "base/described_file.h"
#include "base/text_input.h"
#include "input/file_descriptions.h"
#include "state/globals.h"

long ReadGeodataPoints(FILE* fp, const std::string& name, const std::function<void(const double*)>& store) {
    FileDescription description = DescribeGeodata(name);
    DescribedReader reader(description, fp);
    const double limits[3] = {kCoordinateLimit, kCoordinateLimit, kLevelLimit};
    long points = 0;
    FileRecord record;
    while (reader.next(record)) {
        if (record.key() != 'E') continue;
        double v[3];
        for (size_t n = 0; n < 3; ++n) {
            v[n] = record.values[n] * GeodataScale + GeodataOffset;
            // The description bounds the value as written; what it becomes
            // is checked too (a scale of 0, the rounding at the bounds).
            if (!(std::fabs(v[n]) <= limits[n])) {
                char what[160];
                std::snprintf(what, sizeof what, "F 225 makes it %g m, beyond %g m", v[n], limits[n]);
                reader.refuseValue(record, n, what);
            }
        }
        store(v);
        ++points;
    }
    // A survey of no point would leave the bed, or the default water level,
    // to something else without a word.
    if (points == 0) reader.refuseAt(0, "it holds no bed point (no E line)");
    return points;
}
