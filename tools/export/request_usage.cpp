/*
 * Builds the usage text from the command table, one line a row, so it follows the table's order.
 */
#include "tools/export/commands.h"

std::string request_usage() {
    std::string usage = "usage:\n";
    for (const ExportCommand& row : export_commands())
        usage += std::string("  vantorel-export ") + row.name + " " + row.synopsis + "\n";
    return usage + "FILE may be - for standard output. Each command tells more with --help.\n";
}
