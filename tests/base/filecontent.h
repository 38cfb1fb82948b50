#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace tarvelon::testing {

// The file's bytes. A file that cannot be read gives a note naming it, never
// bytes a file could hold, so two missing files never compare equal.
inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable: " + path.toUtf8() + ">";
    return file.readAll();
}

// Writes `bytes` as the file's whole content; failing to, fails the running test.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace tarvelon::testing
