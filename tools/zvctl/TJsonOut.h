#pragma once
// Results of zvctl on stdout: plain lines, or with --json one JSON object per line.
#include <QJsonObject>
#include <QString>

class TJsonOut {
public:
    explicit TJsonOut(bool json) : m_json(json) {}
    bool json() const { return m_json; }
    // A line of text in plain mode, the object in JSON mode.
    void put(const QString& text, const QJsonObject& object) const;
    void text(const QString& text) const;

private:
    bool m_json;
};
