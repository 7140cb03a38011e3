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
