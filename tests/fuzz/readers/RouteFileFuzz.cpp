// Fuzz target of the route file reader: the input is read as Rtn.csv (field binding by the
// field-ID file, route records, the group grid).
#include "FuzzSupport.h"
#include "TRouteTable.h"

namespace {
Fuzz::TableEnv* env = nullptr;
TRouteTable* table = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    env = new Fuzz::TableEnv;
    table = new TRouteTable(env->ctx);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    env->reset();
    table->RTN_LoadCsv(Fuzz::writeInput(QStringLiteral("Rtn.csv"), data, size));
    return 0;
}
