#include "app/export_tool.h"
#include "base/output_file.h"

int main(int argc, char** argv) {
    KeepStandardDescriptors();
    return RunExportTool(argc - 1, argv + 1);
}
