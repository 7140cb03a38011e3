#pragma once
// What a port's type decides: which fields are read-only, what a port of the type starts with,
// which editor and items each field offers, how the headers read, and how a typed value is checked.
// Fields are named by ID; the table turns them into its columns.
#include "IGridRules.h"
#include "TPortVocabulary.h"
#include "TTP_Port_Type.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

class TPortTypeRules {
public:
    // Read-only fields of a type beyond the two that every type locks (occupation count, PIN lock):
    // either exactly `fields`, or every field but `fields`.
    struct ReadOnlyRule {
        bool allExcept = false;
        QVector<int> fields;
    };

    // The outcome of checking a typed text; `message` is empty for a silent refusal.
    struct Check {
        bool accept = true;
        QString message;
    };

    explicit TPortTypeRules(const TPortVocabulary& vocabulary) : m_v(vocabulary) {}

    static ReadOnlyRule readOnlyRule(int typeCode);
    // The fields every type locks.
    static QVector<int> alwaysReadOnly();

    // The record a port of this type starts with (its type text included).
    TTP_Port_Type defaultRecord(int typeCode) const;

    EditorSpec editor(int fieldID, int typeCode) const;

    // Header texts to set (field ID, text) when the cursor reaches a row of this type.
    QList<QPair<int, QString>> headerLabels(int typeCode) const;

    // The length and content rules of a typed text (the number-clash rule is the table's).
    Check check(int fieldID, int typeCode, const QString& text) const;

private:
    const TPortVocabulary& m_v;
};
