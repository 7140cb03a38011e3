// The port table at full size: loading and saving a port file with all 3072 ports populated, and
// batch paste with automatic numbering over all 3072 ports. Peak memory is reported as a counter.
#include "TLanguage_Pack.h"
#include "TPortTable.h"
#include "TRecordingUi.h"
#include "TextFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const char* const kTypes[] = {"ALU", "DTEL_1", "SIPU", "LSTRUNK", "SIPT", "PRIB", "RADIOB", "RADIOM", "AMU"};

// A port file with every port set: numbers, names, stored passwords and most switches.
QStringList fullPortFile() {
    QStringList lines;
    QStringList head;
    for (int id : TPortFileCodec::kFileFieldIDs)
        head << QStringLiteral("字段_%1").arg(id, 3, 10, QLatin1Char('0'));
    lines << head.join(',');
    for (int p = 1; p <= TPortVocabulary::kPortCount; ++p) {
        TTP_Port_Type r;
        r.portID = QString::number(p);
        r.telNos = QString::number(100000 + p);
        r.userName = QStringLiteral("用户%1").arg(p);
        r.portType = QString::fromLatin1(kTypes[p % std::size(kTypes)]);
        r.serviceCalss = QStringLiteral("2");
        r.maxConTime = QStringLiteral("0");
        r.pwd = QStringLiteral("ZV1:c3RvcmVkcGFzc3dvcmQ=");
        r.oocupyTimeCount = QStringLiteral("0");
        r.outOfService = QStringLiteral("0");
        r.callMode = QStringLiteral("1");
        r.hotTelNos = QStringLiteral("8000");
        r.busyDivertTelNos = QStringLiteral("8001");
        r.auxDev = QStringLiteral("0");
        r.outDirect = QStringLiteral("1");
        r.insteadAnsGrp = QStringLiteral("3");
        r.insteadAnsPermit = QStringLiteral("1");
        r.trunkGrp = QStringLiteral("2");
        r.cashMode = QStringLiteral("1");
        r.busyDivertFlag = QStringLiteral("1");
        r.noAnswerFlag = QStringLiteral("2");
        r.grpRingProtectFlag = QStringLiteral("1");
        r.inGain = QStringLiteral("-1.5");
        r.outGain = QStringLiteral("2");
        r.TerminalFlag = QStringLiteral("1");
        r.RecordFlag = QStringLiteral("1");
        r.VPN_Telnos_Short = QString::number(600 + p);
        r.VPN_Telnos_Long = QString::number(6000000 + p);
        r.ForceInsert = QStringLiteral("1");
        r.ForceBreak = QStringLiteral("2");
        r.CallerID = QStringLiteral("1");
        r.SMSNotice_NUMs = QStringLiteral("13800000000");
        r.SMSNotice_Flag = QStringLiteral("1");
        r.PINCode_Flag = QStringLiteral("1");
        r.DirectOutTrunk = QStringLiteral("0");
        r.VOIPUsername = QString::number(500000 + p);
        r.VOIPPWD = QStringLiteral("ZV1:dm9pcHBhc3N3b3Jk");
        r.SIPType = QStringLiteral("3");
        r.PortIDRaw = QString::number(p);
        r.AgentSipUsername = QStringLiteral("agent%1").arg(p);
        r.AgentSipPWD = QStringLiteral("ZV1:YWdlbnRwYXNz");
        r.SubType = QStringLiteral("1");
        lines << TPortFileCodec::joinFields(r);
    }
    return lines;
}

struct Rig {
    Rig() : pack(QString(), &ui) {
        pack.load_LangFile(QStringLiteral(ZV_SOURCE_DIR "/install/ini/lang_Chinese.lan"));
        ctx.lang = &pack;
        ctx.ui = &ui;
        ctx.rights = &rights;
        ctx.version = &version;
        table = std::make_unique<TPortTable>(ctx);
        table->TPinit_ButtonClick();
        file = dir.filePath(QStringLiteral("TP.csv"));
        TextFile::writeLines(file, fullPortFile(), TextFile::libraryCodePage());
    }
    // Loads the full file and answers numbering values for all ports from the record of port 1,
    // skipping ahead over numbers in use.
    TPortNumberingValues numberingOfAllPorts() {
        table->TP_LoadCsv(file);
        table->grid().setCursor(1, 1);
        table->copyBuffer().TP_RecCopy_N1Click();
        TPortNumberingValues values = *table->copyBuffer().TP_RecVAutoNum_N9Click();
        values.PortStart = 1;
        values.PortEnd = TPortVocabulary::kPortCount;
        values.TelNoAutocode = true;
        values.RepeatAction = TPortNumberingValues::SkipAhead;
        return values;
    }

    QTemporaryDir dir;
    TRecordingUi ui;
    TLanguage_Pack pack;
    TEditRights rights;
    TVersionPair version;
    TTableContext ctx;
    std::unique_ptr<TPortTable> table;
    QString file;
};

void reportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_LoadFullPortFile(benchmark::State& state) {
    Rig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.table->TP_LoadCsv(rig.file));
    state.counters["ports"] = TPortVocabulary::kPortCount;
    reportPeakMemory(state);
}
BENCHMARK(BM_LoadFullPortFile)->Unit(benchmark::kMillisecond);

void BM_SaveFullPortFile(benchmark::State& state) {
    Rig rig;
    rig.table->TP_LoadCsv(rig.file);
    const QString out = rig.dir.filePath(QStringLiteral("out.csv"));
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.table->TP_Save2Csv(out));
    state.counters["lines"] = double(rig.table->TPCSV_Memo.size());
    reportPeakMemory(state);
}
BENCHMARK(BM_SaveFullPortFile)->Unit(benchmark::kMillisecond);

void BM_AutoNumberAllPorts(benchmark::State& state) {
    Rig rig;
    TPortNumberingValues values = rig.numberingOfAllPorts();
    qint64 run = 0;
    for (auto _ : state) {
        // Each run numbers from a fresh range of the same length, so every number is checked
        // against 3072 others without clashing.
        values.InitTelNos = QString::number(20000000 + run++ * 4000);
        rig.table->copyBuffer().Confirm_TeButtonClick(values);
    }
    if (!rig.ui.messages.isEmpty()) state.SkipWithError("numbering reported a clash");
    state.counters["ports"] = TPortVocabulary::kPortCount;
    reportPeakMemory(state);
}
BENCHMARK(BM_AutoNumberAllPorts)->Unit(benchmark::kMillisecond);

// Renumbering the ports over the numbers they already hold: the first port skips ahead past all
// 3072 of them (the target rows count in the clash check), the others follow without a clash.
void BM_AutoNumberSkippingAhead(benchmark::State& state) {
    Rig rig;
    TPortNumberingValues values = rig.numberingOfAllPorts();
    values.AddValue = 1;
    for (auto _ : state) {
        state.PauseTiming();
        rig.table->TP_LoadCsv(rig.file); // numbers 100001.. on every port
        state.ResumeTiming();
        values.InitTelNos = QStringLiteral("100001");
        rig.table->copyBuffer().Confirm_TeButtonClick(values);
    }
    reportPeakMemory(state);
}
BENCHMARK(BM_AutoNumberSkippingAhead)->Unit(benchmark::kMillisecond);

// The library check: every editable cell of a full table through its rule.
void BM_ValidateFullTable(benchmark::State& state) {
    Rig rig;
    rig.table->TP_LoadCsv(rig.file);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.table->validateAll());
    reportPeakMemory(state);
}
BENCHMARK(BM_ValidateFullTable)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
