// Fuzz target of the service-class file reader: the input is read as Srv.csv, with the route
// groups' names of the sample routes beside it.
#include "FuzzSupport.h"
#include "TRouteTable.h"
#include "TSrvClassTable.h"

namespace {
Fuzz::TableEnv* env = nullptr;
TSrvClassTable* table = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    env = new Fuzz::TableEnv;
    table = new TSrvClassTable(env->ctx, new TRouteTable(env->ctx));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    env->reset();
    table->SRV_LoadCsv(Fuzz::writeInput(QStringLiteral("Srv.csv"), data, size));
    return 0;
}
