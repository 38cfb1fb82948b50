#include "base/participantnames.h"
#include "base/inputfile.h"
#include "base/nativepath.h"

#include <algorithm>

#include <QSettings>

namespace tarvelon {

namespace {
const QString SettingsKey = QStringLiteral("participants/names");
const QString TitleKey = QStringLiteral("participants/title");
}

QString ParticipantNames::shownAs(int number) const
{
    const QString name = nameOf(number);
    return name.isEmpty() ? QString::number(number) : name;
}

void ParticipantNames::setName(int number, const QString& name)
{
    if (number < 1)
        return;
    while (names_.size() < number)
        names_.append(QString());
    names_[number - 1] = name;
    while (!names_.isEmpty() && names_.constLast().isEmpty())
        names_.removeLast();
}

void ParticipantNames::setTitle(const QString& title)
{
    title_ = cleanName(title);
}

namespace {

constexpr char16_t ZeroWidthJoiner = 0x200D;

// Whether the character at `i` of `text` may stay in a name.
bool keptInName(const QString& text, qsizetype i)
{
    const QChar c = text[i];
    // A joiner between two visible characters makes one sign of them, as in
    // 👩‍👩‍👧; anywhere else it is an invisible leftover of a paste.
    if (c == ZeroWidthJoiner)
        return false;
    return c.category() != QChar::Other_Control && c.category() != QChar::Other_Format;
}

// Drops the joiners that join nothing visible on both sides.
void dropLooseJoiners(QString& name)
{
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] != ZeroWidthJoiner)
            continue;
        const bool joins = i > 0 && i + 1 < name.size() && name[i - 1] != ZeroWidthJoiner && !name[i - 1].isSpace()
                           && name[i + 1] != ZeroWidthJoiner && !name[i + 1].isSpace();
        if (!joins)
            name.remove(i, 1);
    }
}

} // namespace

QString cleanName(const QString& raw, bool* cut)
{
    QString name;
    name.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // Tabs and line breaks of a pasted cell become spaces; other controls go.
        if (c == u'\t' || c == u'\n' || c == u'\r')
            name += u' ';
        else if (c == ZeroWidthJoiner || keptInName(raw, i))
            name += c;
    }
    dropLooseJoiners(name);
    name = name.trimmed();
    const bool tooLong = name.size() > MaxNameLength;
    if (tooLong) {
        // Never split a surrogate pair.
        qsizetype length = MaxNameLength;
        if (name[length - 1].isHighSurrogate())
            --length;
        name.truncate(length);
        // What the cut left at the end goes too, so that the name read back
        // is the name kept: a blank, or a joiner that now joins nothing.
        dropLooseJoiners(name);
        name = name.trimmed();
    }
    if (cut)
        *cut = tooLong;
    return name;
}

NamesText readNamesText(const QString& text, int peoples, int firstNumber)
{
    NamesText read;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // A spreadsheet ends its copy with a line break: no further line.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    int next = firstNumber;
    for (const QString& line : lines) {
        int number = next;
        QString raw = line;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0) {
            bool isNumber = false;
            const int given = line.left(tab).trimmed().toInt(&isNumber);
            if (isNumber) {
                number = given;
                raw = line.mid(tab + 1);
            }
        }
        next = number + 1;
        if (number < 1 || number > peoples) {
            ++read.ignoredLines;
            continue;
        }
        bool cut = false;
        read.names.append({number, cleanName(raw, &cut)});
        read.cutNames += cut ? 1 : 0;
    }
    return read;
}

QString namesNotice(const NamesText& read)
{
    QStringList parts;
    if (read.cutNames > 0)
        parts << QStringLiteral("Имена длиннее %1 знаков обрезаны: %2.").arg(MaxNameLength).arg(read.cutNames);
    if (read.ignoredLines > 0)
        parts << QStringLiteral("Строки сверх числа участников пропущены: %1.").arg(read.ignoredLines);
    return parts.join(u' ');
}

Reading<NamesText> readNamesFile(const QString& path, int peoples)
{
    // A thousand names of a hundred characters take well under a megabyte.
    constexpr qint64 LargestNamesFile = qint64{16} * 1024 * 1024;
    InputReading bytes = readInputFile(
        path, LargestNamesFile,
        QStringLiteral("Файл имен %1 слишком велик: это не список участников.").arg(nativeFullPath(path)));
    if (auto* failure = std::get_if<UiError>(&bytes))
        return std::move(*failure);
    // Line i is participant i whatever it holds: no "number<Tab>" lines here.
    // Old editors end lines with CR alone, Windows with CR LF.
    QString text = decodedText(std::get<QByteArray>(bytes));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    NamesText read;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i >= peoples) {
            ++read.ignoredLines;
            continue;
        }
        bool cut = false;
        read.names.append({static_cast<int>(i + 1), cleanName(lines[i], &cut)});
        read.cutNames += cut ? 1 : 0;
    }
    return read;
}

ParticipantNames loadNames(QSettings& settings)
{
    QStringList names = settings.value(SettingsKey).toStringList();
    for (QString& name : names)
        name = cleanName(name);
    ParticipantNames loaded(names);
    loaded.setTitle(settings.value(TitleKey).toString());
    return loaded;
}

void storeNames(QSettings& settings, const ParticipantNames& names)
{
    settings.setValue(SettingsKey, names.all());
    settings.setValue(TitleKey, names.title());
    settings.sync();
}

ParticipantNames namesOfMeeting(const Meeting& meeting)
{
    QStringList names;
    for (const std::string& name : meeting.names)
        names << QString::fromStdString(name);
    return ParticipantNames(names, QString::fromStdString(meeting.title));
}

void putNames(Meeting& meeting, const ParticipantNames& names)
{
    meeting.names.clear();
    const int count = std::min<int>(meeting.peoples, static_cast<int>(names.all().size()));
    for (int i = 0; i < count; ++i)
        meeting.names.push_back(names.all()[i].toStdString());
    // Trailing empty names say nothing; the file stays short for a meeting without names.
    while (!meeting.names.empty() && meeting.names.back().empty())
        meeting.names.pop_back();
    meeting.title = names.title().toStdString();
}

} // namespace tarvelon
