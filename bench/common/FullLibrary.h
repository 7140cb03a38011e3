#pragma once
// The full library the benchmarks open: 3072 ports, 6000 abbreviated-dialling codes, 6000 portable
// passwords, 3072 routes in 64 groups and 32 service classes with 64 entries each; the other files
// are those of the sample library. Built once per process in a temporary program folder.
#include <QString>
#include <QTemporaryDir>

struct FullLibrary {
    QTemporaryDir dir;
    QString program; // a program folder with ini/, Template/ and Data/ (trailing "/")
    QString library; // the full library folder (trailing "/")
    FullLibrary();
};

FullLibrary& full();
double peakRssMb(); // peak resident memory of this process

// Wall-clock and CPU time of spans of work, summed. CPU time is this process's, or that of the
// child processes that ended in the span: on a machine busy with other work it is the figure that
// stays comparable between a benchmark and its floor.
class TSpanClock {
public:
    enum class Whose { Self, Children };
    explicit TSpanClock(Whose whose = Whose::Self);
    void start();
    void stop(); // adds the span since start() to the totals
    double wallMs() const { return m_wallMs; }
    double cpuMs() const { return m_cpuMs; }

private:
    double cpuNow() const;
    Whose m_whose;
    double m_wall0 = 0, m_cpu0 = 0;
    double m_wallMs = 0, m_cpuMs = 0;
};
