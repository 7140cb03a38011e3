// Fuzz target of the route file reader: the input is read as Rtn.csv (field binding by the
// field-ID file, route records, the group grid).
#include "FuzzSupport.h"
#include "TRouteTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::TableEnv env;
    static TRouteTable table(env.ctx);
    env.reset();
    table.RTN_LoadCsv(Fuzz::writeInput(QStringLiteral("Rtn.csv"), data, size));
    return 0;
}
