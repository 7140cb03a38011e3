// Fuzz target of the port file reader: the input is read as TP.csv through the port table's load
// (header binding, the port file codec for every line, the grid fill).
#include "FuzzSupport.h"
#include "TPortTable.h"

namespace {
Fuzz::TableEnv* env = nullptr;
TPortTable* table = nullptr;
} // namespace

// The table is set up once before the first input, outside the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    env = new Fuzz::TableEnv;
    table = new TPortTable(env->ctx);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    env->reset();
    const QString path = Fuzz::writeInput(QStringLiteral("TP.csv"), data, size);
    table->TP_LoadCsv(path);
    Fuzz::check(table->grid().rowCount() == TPortTable::kPortCount + 1, "the port grid lost rows");
    return 0;
}
