#include "input/file_descriptions.h"

#include "state/globals.h"

// ---- timei ----
FileDescription DescribeTimei() { return Description("timei", -16, {}); }

// ---- inspace ----
FileDescription DescribeInspace() { return Description("inspace", -8, {}); }

// ---- cyclic ----
FileDescription DescribeCyclic() { return Description("cyclic", -8, {}); }

// ---- inflow ----
FileDescription DescribeInflow() { return Description("inflow", -8, {}); }

// ---- vegdata ----
FileDescription DescribeVegdata() { return Description("vegdata", -5, {}); }

// ---- geodata ----
FileDescription DescribeGeodata() { return Description("geodata", -6, {}); }

// ---- bedrough ----
FileDescription DescribeBedrough() { return Description("bedrough", -6, {}); }

// ---- interpol ----
FileDescription DescribeInterpol() { return Description("interpol", -6, {}); }

std::vector<FileDescription> AllInputDescriptions() {
    return {DescribeTimei(),   DescribeCyclic(),   DescribeInflow(),   DescribeInspace(),
            DescribeGeodata(), DescribeBedrough(), DescribeInterpol(), DescribeVegdata()};
}
