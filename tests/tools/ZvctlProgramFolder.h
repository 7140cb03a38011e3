#pragma once
// A program folder of zvctl's own for each test: the installed ini, Template and Data folders,
// with the sample library and a scratch area beside them.
#include "TestFiles.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class ZvctlProgramFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* sub : {"ini", "Template", "Data"})
            TestFiles::copyDir(QStringLiteral(ZV_SOURCE_DIR "/install/") + QLatin1String(sub),
                               program() + QLatin1String(sub));
    }

    QString program() const { return m_dir.path() + QStringLiteral("/program/"); }
    QString sample() const { return program() + QStringLiteral("Data/local_libA"); }
    QString tmp(const QString& rel) const { return m_dir.path() + QStringLiteral("/") + rel; }

    QTemporaryDir m_dir;
};
