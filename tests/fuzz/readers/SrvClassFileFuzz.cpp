// Fuzz target of the service-class file reader: the input is read as Srv.csv, with the route
// groups' names of the sample routes beside it.
#include "FuzzSupport.h"
#include "TRouteTable.h"
#include "TSrvClassTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fuzz::TableEnv env;
    static TRouteTable routes(env.ctx);
    static TSrvClassTable table(env.ctx, &routes);
    env.reset();
    table.SRV_LoadCsv(Fuzz::writeInput(QStringLiteral("Srv.csv"), data, size));
    return 0;
}
